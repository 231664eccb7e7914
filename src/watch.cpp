// File watcher: the body image and every part's frames reloaded while the
// figure plays, when they change on disk or all at once on request, the
// placement file handed to the placement module when it changes, and a change
// of the figure file told, as its shape is taken only at start. On Linux the
// kernel tells of changes (inotify, on the folders, so that a file renamed
// into place is seen); where it can't, the files are looked at twice a second.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#include <sys/vfs.h>
#endif

#include "config.h"

// What tells one state of a path from the next: a rewrite in place changes
// the size or the times, a rename the inode, a deletion the error.
struct filesig {
    int err;
    dev_t dev;
    ino_t ino;
    off_t size;
    mode_t mode;
    time_t msec, csec;   // modified and changed, to the nanosecond
    long mnsec, cnsec;
};

struct watched {
    const char *path;   // as the program opens it
    SDL_Surface **slot; // where its image lives; null for the placement file and the figure file
    filesig sig;        // as last seen
    const char *name;   // the last part of path, as the kernel names it
    int wd;             // the kernel's watch on its folder, or -1: looked at
    bool pending;       // changed, not yet reloaded
    bool settled;       // closed after writing, or renamed into place: whole
    bool attrsonly;     // only its attributes changed (maybe not at all)
    Uint32 changed;     // ticks of the last change told
};

static std::vector<watched> files;  // the body, the frames, the placement file, the figure file
static std::vector<std::string> seqpaths;  // the frames' paths, which files point into
static bool watching;
static Uint32 lastlook;  // ticks of the last look at the files
static int notify = -1;  // the inotify descriptor, -1 where the files are looked at
static bool told;        // the descriptor has news (seen by the loop's wait)
static int npending;     // files with pending set
static bool anylooked;   // a file with wd -1 beside a working inotify
static bool overflowed;  // the kernel dropped notices: every file is looked at

static filesig sig_of(const char *path)
{
    filesig s{};
    struct stat st;
    if (stat(path, &st) != 0) {
        s.err = errno;
        return s;
    }
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mode = st.st_mode;
    s.msec = st.st_mtim.tv_sec;
    s.mnsec = st.st_mtim.tv_nsec;
    s.csec = st.st_ctim.tv_sec;
    s.cnsec = st.st_ctim.tv_nsec;
    return s;
}

static bool same_sig(const filesig &a, const filesig &b)
{
    return a.err == b.err && a.dev == b.dev && a.ino == b.ino && a.size == b.size
           && a.mode == b.mode && a.msec == b.msec && a.mnsec == b.mnsec && a.csec == b.csec
           && a.cnsec == b.cnsec;
}

// Swaps the new image in only once it has loaded; the old art stays
// otherwise. Its warning line, if it has one, is added to warned.
static bool reload_file(watched &f, std::string &warned)
{
    if (!f.slot)
        return false;
    SDL_Surface *image = load_image(f.path);
    if (!image) {
        tell("Couldn't reload %s: %s\n", f.path, image_error());
        return false;
    }
    note_warning(warned, f.path);
    free_image(*f.slot);
    *f.slot = image;
    return true;
}

static void stop_notify()
{
    if (notify >= 0)
        close(notify);
    notify = -1;
    told = false;
    npending = 0;
    for (watched &f : files)
        f.pending = false;
}

#ifdef __linux__
// File systems whose changes made elsewhere the kernel never hears of:
// network shares, FUSE, and a virtual machine's shared folders.
static bool tells_of_changes(const char *folder)
{
    struct statfs fs;
    if (statfs(folder, &fs) != 0)
        return false;
    static const long untold[] = {
        0x6969,               // NFS
        0x517b,               // SMB
        long(0xff534d42),     // CIFS
        long(0xfe534d42),     // SMB2
        0x65735546,           // FUSE
        0x01021997,           // 9P
        0x00c36400,           // Ceph
    };
    for (long t : untold)
        if (long(fs.f_type) == t)
            return false;
    return true;
}

// Watches the folders of every file; false (looks instead) if any can't be.
static bool start_notify()
{
    notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify < 0)
        return false;
    const uint32_t mask = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE
                          | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                          | IN_ONLYDIR;
    anylooked = false;
    std::string last;  // the folder watched last, and its watch: the frames share one
    int lastwd = -1;
    for (watched &f : files) {
        const char *slash = strrchr(f.path, '/');
        const std::string folder = slash ? std::string(f.path, size_t(slash - f.path + 1)) : ".";
        f.name = slash ? slash + 1 : f.path;
        if (folder != last || lastwd < 0)
            lastwd = tells_of_changes(folder.c_str())
                         ? inotify_add_watch(notify, folder.c_str(), mask) : -1;
        last = folder;
        f.wd = lastwd;
        if (f.wd < 0) {
            stop_notify();
            return false;
        }
        // The kernel tells of changes to a link in the folder, not to the file it leads to.
        struct stat st;
        if (lstat(f.path, &st) == 0 && S_ISLNK(st.st_mode)) {
            f.wd = -1;
            anylooked = true;
        }
    }
    return true;
}

#else
static bool start_notify()
{
    return false;  // another system: the looks
}
#endif

void watch_figure(const char *body)
{
    const std::vector<sequence_ref> seqs = figure_sequences();
    seqpaths = figure_files(body);
    seqpaths.erase(seqpaths.begin());  // the frames alone, in the order of seqs
    files.clear();
    files.push_back({body, &bgnd, {}, body, -1, false, false, false, 0});
    size_t n = 0;
    for (const sequence_ref &seq : seqs)
        for (int i = 0; i < seq.frames; i++, n++) {
            const char *path = seqpaths[n].c_str();
            files.push_back({path, &(*seq.slots)[size_t(i)], {}, path, -1, false, false, false, 0});
        }
    files.push_back({placement_file, nullptr, {}, placement_file, -1, false, false, false, 0});
    files.push_back({figure_file, nullptr, {}, figure_file, -1, false, false, false, 0});
    // Seen before loading, so a change made while loading is caught.
    watching = getenv(nowatch_env) == nullptr;
    if (watching && getenv(noinotify_env) == nullptr)
        start_notify();
    for (watched &f : files)
        f.sig = sig_of(f.path);
}

void unwatch_figure()
{
    stop_notify();
    watching = false;
}

// Reloads the file and says so: one line per change, whether or not it loads.
// The placement file is the placement module's to take and to speak of.
static bool reload_changed(watched &f)
{
    f.sig = sig_of(f.path);
    if (!f.slot) {
        if (strcmp(f.path, figure_file) == 0)
            tell("%s changed; start tumblix again to take the new shape\n", figure_file);
        else
            placement_file_changed();
        return false;
    }
    std::string warned;
    if (!reload_file(f, warned))
        return false;
    tell("Reloaded %s\n%s", f.path, warned.c_str());
    return true;
}

// Reloads each file of the look whose state on disk is not the one last seen.
static bool look_at_files(Uint32 now, bool all)
{
    lastlook = now;
    bool any = false;
    for (watched &f : files) {
        if (!all && f.wd >= 0)
            continue;
        const filesig s = sig_of(f.path);
        if (same_sig(s, f.sig))
            continue;
        if (f.pending) {
            f.pending = false;
            npending--;
        }
        any |= reload_changed(f);
    }
    return any;
}

#ifdef __linux__
static void note_change(watched &f, uint32_t mask, Uint32 now)
{
    if (!f.pending) {
        f.pending = true;
        f.settled = false;
        f.attrsonly = true;
        npending++;
    }
    f.changed = now;
    f.attrsonly &= mask == IN_ATTRIB;
    // An empty file closed may be an editor's truncation before it writes.
    if (mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
        struct stat st;
        f.settled = stat(f.path, &st) != 0 || st.st_size > 0;
    } else
        f.settled = false;
}

// Takes in what the kernel has told; false if the watch has to give way to looks.
static bool read_notices(Uint32 now)
{
    alignas(struct inotify_event) char buf[4096];
    ssize_t got;
    while ((got = read(notify, buf, sizeof buf)) > 0) {
        for (char *p = buf; p < buf + got;) {
            const auto *ev = reinterpret_cast<const struct inotify_event *>(p);
            p += sizeof *ev + ev->len;
            if (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
                return false;  // a folder watched is gone
            if (ev->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            for (watched &f : files)
                if (f.wd == ev->wd && ev->len && strcmp(f.name, ev->name) == 0)
                    note_change(f, ev->mask, now);
        }
    }
    return got == 0 || errno == EAGAIN || errno == EINTR;
}

#else
static bool read_notices(Uint32)
{
    return false;
}
#endif

// A file is reloaded once whole: closed after writing, renamed into place, or
// quiet for a moment after its last change.
static bool reload_settled(Uint32 now)
{
    bool any = false;
    for (watched &f : files) {
        if (!f.pending || (!f.settled && Uint32(now - f.changed) < watch_quiet))
            continue;
        f.pending = false;
        npending--;
        if (f.attrsonly && same_sig(sig_of(f.path), f.sig))
            continue;
        any |= reload_changed(f);
    }
    return any;
}

bool check_figure(Uint32 now)
{
    if (!watching)
        return false;
    if (notify < 0)
        return Uint32(now - lastlook) >= watch_period && look_at_files(now, true);
    bool any = false;
    if (told) {
        told = false;
        if (!read_notices(now)) {
            stop_notify();  // the looks take over from here
            return look_at_files(now, true);
        }
    }
    if (overflowed) {
        overflowed = false;
        any |= look_at_files(now, true);
    }
    if (npending)
        any |= reload_settled(now);
    if (Uint32(now - lastlook) >= watch_period) {
        if (anylooked)
            any |= look_at_files(now, false);
        lastlook = now;
    }
    return any;
}

int watch_descriptor()
{
    return watching ? notify : -1;
}

void watch_told()
{
    told = true;
}

// The moments check_figure acts at: news told, a pending file whole or
// quiet long enough, and the next look.
Uint32 watch_wait(Uint32 now)
{
    if (!watching)
        return never_due;
    if (notify < 0)
        return time_left(now, lastlook, watch_period);
    if (told || overflowed)
        return 0;
    Uint32 ms = anylooked ? time_left(now, lastlook, watch_period) : never_due;
    if (npending)
        for (const watched &f : files)
            if (f.pending)
                ms = std::min(ms, f.settled ? 0 : time_left(now, f.changed, watch_quiet));
    return ms;
}

void reload_figure()
{
    int reloaded = 0;
    std::string warned;
    for (watched &f : files)
        if (f.slot) {
            f.sig = sig_of(f.path);
            reloaded += reload_file(f, warned);
        }
    tell("Reloaded %d file%s\n%s", reloaded, reloaded == 1 ? "" : "s", warned.c_str());
}
