// File watcher: the body image and the forty frames reloaded while the figure
// plays, when they change on disk or all at once on request.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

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
    SDL_Surface **slot; // where its image lives
    filesig sig;        // as last seen
};

static std::array<watched, 1 + 5 * nframes> files;
static char seqpaths[5 * nframes][64];
static bool watching;
static Uint32 lastlook;  // ticks of the last look at the files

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
    SDL_Surface *image = load_image(f.path);
    if (!image) {
        fprintf(stderr, "Couldn't reload %s: %s\n", f.path, image_error());
        return false;
    }
    note_warning(warned, f.path);
    SDL_FreeSurface(*f.slot);
    *f.slot = image;
    return true;
}

void watch_figure(const char *body)
{
    files[0] = {body, &bgnd, {}};
    size_t n = 1;
    for (const seqload &s : seqloads)
        for (int i = 0; i < nframes; i++, n++) {
            char *path = seqpaths[n - 1];
            snprintf(path, sizeof seqpaths[0], s.pattern, i);
            files[n] = {path, &(*s.seqs)[i], {}};
        }
    // Seen before loading, so a change made while loading is caught.
    for (watched &f : files)
        f.sig = sig_of(f.path);
    watching = getenv(nowatch_env) == nullptr;
}

void check_figure(Uint32 now)
{
    if (!watching || Uint32(now - lastlook) < watch_period)
        return;
    lastlook = now;
    for (watched &f : files) {
        const filesig s = sig_of(f.path);
        if (same_sig(s, f.sig))
            continue;
        f.sig = s;  // one line per change, whether or not it loads
        std::string warned;
        if (reload_file(f, warned))
            fprintf(stderr, "Reloaded %s\n%s", f.path, warned.c_str());
    }
}

void reload_figure()
{
    int reloaded = 0;
    std::string warned;
    for (watched &f : files) {
        f.sig = sig_of(f.path);
        reloaded += reload_file(f, warned);
    }
    fprintf(stderr, "Reloaded %d file%s\n%s", reloaded, reloaded == 1 ? "" : "s", warned.c_str());
}
