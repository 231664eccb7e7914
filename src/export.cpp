// Frame export: the eight frames, composed with the current placement, as BMP files.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config.h"

// One frame on its way to its file: written to a temporary file beside the
// file its name leads to, renamed over that file once on disk.
struct pending {
    std::string target;  // the name, or the file its symbolic links lead to
    std::string tmp;     // the temporary file; empty if nothing was written
    int fd = -1;
};

// A 24-bit BMP of a whole frame with its headers, with room to spare.
static char bmp_buf[win_w * win_h * 4 + 1024];

// Follows name's symbolic links to the file a plain overwrite would write;
// false if they cannot be followed (a loop, an unreadable folder).
static bool follow_links(std::string &path)
{
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return errno == ENOENT;  // a new file, or a link to one
        if (!S_ISLNK(st.st_mode))
            return true;
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0)
            return false;
        const size_t slash = path.rfind('/');
        const std::string dir = link[0] == '/' || slash == std::string::npos
                                    ? std::string() : path.substr(0, slash + 1);
        path = dir + std::string(link, n);
    }
    return false;
}

// The mode the new file gets: the old file's, or 0666 less the umask for a
// new one; -1 if a plain overwrite would fail (not writable, not a file).
static int target_mode(const std::string &target)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
        const mode_t mask = umask(0);
        umask(mask);
        return errno == ENOENT ? int(0666 & ~mask) : -1;
    }
    if (!S_ISREG(st.st_mode) || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// The frame as BMP bytes in bmp_buf; their count, or -1.
static long encode_bmp(SDL_Surface *frame)
{
    SDL_RWops *rw = SDL_RWFromMem(bmp_buf, sizeof bmp_buf);
    if (!rw)
        return -1;
    long size = SDL_SaveBMP_RW(frame, rw, 0) == 0 ? SDL_RWtell(rw) : -1;
    SDL_RWclose(rw);
    return size;
}

// Writes the frame to a temporary file beside its target, a whole frame in
// one write; 0, or -1 with nothing left behind.
static int write_temp(SDL_Surface *frame, const char *name, pending &p)
{
    p.target = name;
    const int mode = follow_links(p.target) ? target_mode(p.target) : -1;
    const long size = encode_bmp(frame);
    if (mode < 0 || size < 0)
        return -1;
    const size_t slash = p.target.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::string tmp = p.target.substr(0, base) + "." + p.target.substr(base) + ".XXXXXX";
    p.fd = mkstemp(tmp.data());
    if (p.fd < 0)
        return -1;
    // mkstemp's 0600 would hide the frames from others
    if (fchmod(p.fd, mode_t(mode)) == 0 && write(p.fd, bmp_buf, size_t(size)) == size) {
        p.tmp = tmp;
        return 0;
    }
    close(p.fd);
    p.fd = -1;
    remove(tmp.c_str());
    return -1;
}

// Puts the frame's data on disk, then the frame in its target's place.
static int replace_target(pending &p)
{
    int rc = fsync(p.fd);
    if (close(p.fd) != 0)
        rc = -1;
    p.fd = -1;
    if (rc == 0 && rename(p.tmp.c_str(), p.target.c_str()) == 0)
        return 0;
    remove(p.tmp.c_str());
    return -1;
}

void save_nana()
{
    SDL_Surface *scratch = new_frame();
    if (!scratch) {
        fprintf(stderr, "Couldn't export frames\n");
        return;
    }
    // All eight are written before any is synced, so the disk flushes them together.
    pending frames[nframes];
    int written[nframes];
    char names[nframes][64];
    for (int i = 0; i < nframes; i++) {
        blit_nana(scratch, i);
        snprintf(names[i], sizeof names[i], out_pattern, nframes - 1 - i);
        written[i] = write_temp(scratch, names[i], frames[i]);
    }
    SDL_FreeSurface(scratch);
    for (int i = 0; i < nframes; i++) {
        fprintf(stderr, "Saving %s\n", names[i]);
        if (written[i] != 0 || replace_target(frames[i]) != 0)
            fprintf(stderr, "Couldn't save %s\n", names[i]);
    }
}
