// Folder: a figure opened by its path from elsewhere (a file manager starts
// programs in the home folder) is worked on in the folder that holds it.
#include <cerrno>
#include <cstdio>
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

// Only when nothing at all is named seq here: a seq that is a file, or that
// can't be looked at, gives today's failure lines rather than a move.
static bool no_seq_here()
{
    struct stat st;
    return stat(seq_folder, &st) != 0 && errno == ENOENT;
}

const char *enter_figure_folder(const char *body)
{
    const char *slash = strrchr(body, '/');
    if (!slash || !no_seq_here())
        return body;
    const char *name = slash + 1;
    // A path that ends in a folder names no image to find beside it.
    if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return body;
    const std::string given(body, slash);
    const std::string folder = given.empty() ? "/" : given;
    if (!holds_seq(folder) || chdir(folder.c_str()) != 0)
        return body;
    fprintf(stderr, "Working in %s, where %s's %s/ is\n", folder.c_str(), name, seq_folder);
    return name;
}
