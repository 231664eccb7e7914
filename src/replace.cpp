// Safe replace: a file's new contents go to a temporary file beside it and
// are renamed over it once on disk, keeping what a plain overwrite promised
// (links followed, the old file's mode, no write to a file the user may not).
#include <cerrno>
#include <climits>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config.h"

// Follows name's symbolic links to the file a plain overwrite would write;
// false, with errno saying why, if they cannot be followed (a loop, an
// unreadable folder).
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
        if (n <= 0) {
            errno = n == 0 ? ENOENT : errno;
            return false;
        }
        const size_t slash = path.rfind('/');
        const std::string dir = link[0] == '/' || slash == std::string::npos
                                    ? std::string() : path.substr(0, slash + 1);
        path = dir + std::string(link, size_t(n));
    }
    errno = ELOOP;
    return false;
}

// The mode the new file gets: the old file's, or 0666 less the umask for a
// new one; -1, with errno saying why, if a plain overwrite would fail (not
// writable, not a file).
static int target_mode(const std::string &target)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
        const mode_t mask = umask(0);
        umask(mask);
        return errno == ENOENT ? int(0666 & ~mask) : -1;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// The whole of data, in one write when it all fits; false with errno set
// (a short write is retried, so a full disk says so).
static bool write_all(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

int write_temp(const char *name, const void *data, size_t size, pending &p)
{
    p.target = name;
    const int mode = follow_links(p.target) ? target_mode(p.target) : -1;
    if (mode < 0)
        return -1;
    const size_t slash = p.target.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::string tmp = p.target.substr(0, base) + "." + p.target.substr(base) + ".XXXXXX";
    p.fd = mkstemp(tmp.data());
    if (p.fd < 0)
        return -1;
    // mkstemp's 0600 would hide the file from others
    if (fchmod(p.fd, mode_t(mode)) == 0 && write_all(p.fd, data, size)) {
        p.tmp = tmp;
        return 0;
    }
    const int err = errno;
    close(p.fd);
    p.fd = -1;
    remove(tmp.c_str());
    errno = err;
    return -1;
}

int replace_target(pending &p)
{
    int rc = fsync(p.fd);
    if (close(p.fd) != 0)
        rc = -1;
    p.fd = -1;
    if (rc == 0 && rename(p.tmp.c_str(), p.target.c_str()) == 0)
        return 0;
    const int err = errno;
    remove(p.tmp.c_str());
    errno = err;
    return -1;
}

int replace_file(const char *name, const void *data, size_t size)
{
    pending p;
    return write_temp(name, data, size, p) == 0 ? replace_target(p) : -1;
}

// A link into a folder that is gone (a drive not mounted) is named with where
// it leads: "no such folder" alone would name none the user can see.
void save_cause(const char *name, int err, char *buf, size_t size)
{
    char link[PATH_MAX];
    const ssize_t n = err == ENOENT || err == ENOTDIR ? readlink(name, link, sizeof link) : -1;
    if (n <= 0)
        cause_text(err, buf, size);
    else
        snprintf(buf, size, "a link to %.*s, whose folder is missing", int(n), link);
}
