// Overwrite: an export never writes over a file the figure reads (a --name
// that is the body image's, a frame named like a BMP the export writes, a
// link in --out's folder), so a run that would is refused before it starts.
#include <climits>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "config.h"

// What tells one file from another: its device and inode where it exists,
// else the path it would be made at, its folder's links resolved.
struct identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string real;
};

static identity identify(const std::string &path)
{
    identity id;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char real[PATH_MAX];
    if (realpath(folder.c_str(), real))
        id.real = std::string(real) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    return id;
}

static bool same_file(const identity &a, const identity &b)
{
    if (a.exists && b.exists)
        return a.dev == b.dev && a.ino == b.ino;
    return !a.real.empty() && a.real == b.real;
}

int refuse_overwrite(const char *body)
{
    const std::vector<std::string> read = figure_files(body);
    std::vector<identity> ids;
    for (const std::string &path : read)
        ids.push_back(identify(path));
    for (const std::string &out : export_files()) {
        const identity o = identify(out);
        for (size_t k = 0; k < ids.size(); k++)
            if (same_file(o, ids[k])) {
                tell("Won't export: %s would overwrite %s, %s\n", out.c_str(), read[k].c_str(),
                     k == 0 ? "the figure's body image" : "one of the figure's frames");
                return 4;
            }
    }
    return 0;
}
