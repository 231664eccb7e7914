// Folder: a figure opened by its path from elsewhere (a file manager starts
// programs in the home folder) is worked on in the folder that holds it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "config.h"

static bool holds_seq(const std::string &folder)
{
    struct stat st;
    return stat((folder + "/" + seq_folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder holds a figure when it has a figure file or, without one, a seq/.
static bool holds_figure(const std::string &folder)
{
    return figure_file_in(folder) || holds_seq(folder);
}

// Only when nothing at all is named seq here, nor a figure file: a seq that
// is a file, or that can't be looked at, gives today's failure lines rather
// than a move.
static bool no_seq_here()
{
    struct stat st;
    return stat(seq_folder, &st) != 0 && errno == ENOENT && !figure_file_in(".");
}

static bool same_folder(const std::string &a, const char *b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// From a terminal the working folder wins, as it always has; from a desktop
// (a home folder that happens to hold a seq/) the body image's folder does.
const char *enter_figure_folder(const char *body)
{
    const char *slash = strrchr(body, '/');
    if (!slash || !(desktop || no_seq_here()))
        return body;
    const char *name = slash + 1;
    // A path that ends in a folder names no image to find beside it.
    if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return body;
    const std::string given(body, slash);
    const std::string folder = given.empty() ? "/" : given;
    if (!holds_figure(folder) || same_folder(folder, ".") || chdir(folder.c_str()) != 0)
        return body;
    if (figure_file_in("."))
        fprintf(stderr, "Working in %s, where %s's %s is\n", folder.c_str(), name, figure_file);
    else
        fprintf(stderr, "Working in %s, where %s's %s/ is\n", folder.c_str(), name, seq_folder);
    return name;
}

// The folder a path's file is in, links resolved; "" if it can't be found.
static std::string real_folder(const char *path)
{
    const char *slash = strrchr(path, '/');
    const std::string given = !slash ? "." : slash == path ? "/" : std::string(path, slash);
    char real[PATH_MAX];
    return realpath(given.c_str(), real) ? real : "";
}

// A file manager's "Open with" on a frame: the body image given is one of
// the frames in a figure's seq/, and no seq/ is to be found from there.
std::string frame_opened(const char *body)
{
    const std::string folder = real_folder(body);
    const size_t cut = folder.rfind('/');
    if (cut == std::string::npos || folder.compare(cut + 1, std::string::npos, seq_folder) != 0
        || holds_seq(folder))
        return "";
    const char *slash = strrchr(body, '/');
    const std::string figure = cut == 0 ? "/" : folder.substr(0, cut);
    return std::string(seq_folder) + "/" + (slash ? slash + 1 : body) + " is one of the frames of the figure in "
           + figure + "; open its body image";
}
