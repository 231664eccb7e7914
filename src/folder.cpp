// Folder: a figure opened by its path from elsewhere (a file manager starts
// programs in the home folder) is worked on in the folder that holds it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <strings.h>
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

// Moves into folder, if it holds a figure and is not the working folder
// already, saying so with name, the body image's name there.
static bool move_into(const std::string &folder, const char *name)
{
    // A path that ends in a folder names no image to find beside it.
    if (!*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    if (!holds_figure(folder) || same_folder(folder, ".") || chdir(folder.c_str()) != 0)
        return false;
    if (figure_file_in("."))
        fprintf(stderr, "Working in %s, where %s's %s is\n", folder.c_str(), name, figure_file);
    else
        fprintf(stderr, "Working in %s, where %s's %s/ is\n", folder.c_str(), name, seq_folder);
    return true;
}

// The path's folder, as given: "" for none, "/" for the root.
static std::string given_folder(const char *path, const char *slash)
{
    return slash == path ? "/" : std::string(path, slash);
}

// From a terminal the working folder wins, as it always has; from a desktop
// (a home folder that happens to hold a seq/) the body image's folder does.
// A body image reached through a link (a shortcut on the desktop) with no
// seq/ beside the link is looked for where the link leads.
const char *enter_figure_folder(const char *body)
{
    if (!(desktop || no_seq_here()))
        return body;
    const char *slash = strrchr(body, '/');
    if (slash && move_into(given_folder(body, slash), slash + 1))
        return slash + 1;
    struct stat st;
    char real[PATH_MAX];
    if (lstat(body, &st) != 0 || !S_ISLNK(st.st_mode) || !realpath(body, real))
        return body;
    static std::string target;  // the body image's path from here on
    target = real;
    const size_t cut = target.rfind('/');
    if (!move_into(cut == 0 ? "/" : target.substr(0, cut), target.c_str() + cut + 1))
        return body;
    return target.c_str() + cut + 1;
}

// The path with its links resolved, the file's own too where it exists;
// "" if its folder can't be found.
static std::string real_path(const char *path)
{
    char real[PATH_MAX];
    if (realpath(path, real))
        return real;
    const char *slash = strrchr(path, '/');
    const std::string given = !slash ? "." : given_folder(path, slash);
    if (!realpath(given.c_str(), real))
        return "";
    return std::string(real) + "/" + (slash ? slash + 1 : path);
}

// Whether a file's name is one of the image formats the program reads, and
// not one of the files an export of the figure of shape fig writes nor one
// of its frames.
static bool body_image_name(const char *name, const figure_shape &fig)
{
    static const char *const kinds[] = {"bmp", "gif", "jpg", "jpeg", "lbm", "iff", "pcx", "png", "pnm",
                                        "ppm", "pgm", "pbm", "tga", "tif", "tiff", "xpm", "xv"};
    const char *dot = strrchr(name, '.');
    if (!dot || strcmp(name, sheet_file) == 0 || strcmp(name, preview_file) == 0)
        return false;
    for (int i = 0; i < fig.frames; i++) {
        char frame[64];
        snprintf(frame, sizeof frame, out_pattern, i);
        if (strcmp(name, frame) == 0)
            return false;
        for (int part : fig.loads)
            if (frame_path(fig.parts[size_t(part)].pattern.c_str(), i) == name)
                return false;
    }
    for (const char *kind : kinds)
        if (strcasecmp(dot + 1, kind) == 0)
            return true;
    return false;
}

// The one image file in the folder of the figure of shape fig; "" if there are none or several.
static std::string lone_image(const std::string &folder, const figure_shape &fig)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return "";
    std::string found;
    int count = 0;
    while (const dirent *e = readdir(dir)) {
        struct stat st;
        if (body_image_name(e->d_name, fig) && stat((folder + "/" + e->d_name).c_str(), &st) == 0
            && S_ISREG(st.st_mode)) {
            found = e->d_name;
            count++;
        }
    }
    closedir(dir);
    return count == 1 ? found : "";
}

// The folder above real, a file's real path, whose figure file gives it as
// one of a part's frames, with that figure's shape; "" if there is none.
static std::string figure_file_above(const std::string &real, figure_shape &fig)
{
    for (size_t cut = real.rfind('/'); cut != std::string::npos && cut > 0; cut = real.rfind('/', cut - 1)) {
        const std::string folder = real.substr(0, cut);
        if (!shape_in(folder, fig))
            continue;
        for (int part : fig.loads)
            for (int i = 0; i < fig.frames; i++)
                if (real_path((folder + "/" + frame_path(fig.parts[size_t(part)].pattern.c_str(), i)).c_str())
                    == real)
                    return folder;
    }
    return "";
}

// The figure a frame belongs to: the folder above a seq/ that holds no seq/
// of its own, with the usual shape, or one whose figure file names it.
static std::string figure_of_frame(const std::string &real, figure_shape &fig)
{
    const size_t name = real.rfind('/');
    const size_t cut = name == std::string::npos || name == 0 ? std::string::npos : real.rfind('/', name - 1);
    if (cut != std::string::npos && real.compare(cut + 1, name - cut - 1, seq_folder) == 0
        && !holds_seq(real.substr(0, name))) {
        fig = default_shape();
        return cut == 0 ? "/" : real.substr(0, cut);
    }
    return figure_file_above(real, fig);
}

// A file manager's "Open with" on a frame: the body image given is one of
// the frames of a figure, and no figure is to be found from there.
std::string frame_opened(const char *body)
{
    const std::string real = real_path(body);
    figure_shape fig;
    const std::string figure = figure_of_frame(real, fig);
    if (figure.empty())
        return "";
    const std::string image = lone_image(figure, fig);
    const std::string frame = real.substr(figure.size() + (figure == "/" ? 0 : 1));
    return frame + " is one of the frames of the figure in " + figure + "; open its body image"
           + (image.empty() ? "" : ", " + image);
}

std::string no_figure(const char *body)
{
    const char *slash = strrchr(body, '/');
    char here[PATH_MAX];
    return std::string(slash ? slash + 1 : body) + " is not a figure's body image: no " + figure_file + " or "
           + seq_folder + "/ beside it or in " + (getcwd(here, sizeof here) ? here : ".");
}
