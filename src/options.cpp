// Options: the command line read into the body path and the program-wide
// flags; a wrong one is named, with a pointer to --help.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "config.h"

bool usealpha;
bool checkonly;
bool desktop;
bool exportonly;
bool trimsheet;
bool layersheets;
int sheetpadding, sheetextrude, sheetscale = 1;
const char *handname;
std::string outfolder;

// The first mistake found on the command line, said after the usage line; "" if none.
static std::string mistake;

static void wrong(const std::string &what)
{
    if (mistake.empty())
        mistake = what;
}

// Sets the flag an option names; false if it is not one.
static bool take_flag(const char *arg)
{
    bool *flag = strcmp(arg, "--alpha") == 0     ? &usealpha
                 : strcmp(arg, "--check") == 0   ? &checkonly
                 : strcmp(arg, "--desktop") == 0 ? &desktop
                 : strcmp(arg, "--export") == 0  ? &exportonly
                 : strcmp(arg, "--trim") == 0    ? &trimsheet
                 : strcmp(arg, "--layers") == 0  ? &layersheets
                                                 : nullptr;
    if (!flag)
        return false;
    if (*flag)
        wrong(std::string(arg) + " is given twice");
    *flag = true;
    return true;
}

// OPTION VALUE or OPTION=VALUE; false if arg is neither. value is null when
// the command line ends first.
static bool take_value(const char *option, int argc, char *argv[], int &i, const char *&value)
{
    const char *arg = argv[i];
    const size_t len = strlen(option);
    if (strncmp(arg, option, len) != 0 || (arg[len] != '\0' && arg[len] != '='))
        return false;
    value = arg[len] == '=' ? arg + len + 1 : i + 1 < argc ? argv[++i] : nullptr;
    if (!value)
        wrong(std::string(option) + " needs a value after it");
    return true;
}

// --name NAME or --name=NAME; false if arg is neither.
static bool take_name(int argc, char *argv[], int &i)
{
    const bool given = handname;
    const char *name;
    if (!take_value(name_option, argc, argv, i, name))
        return false;
    if (given)
        wrong(std::string(name_option) + " is given twice");
    else if (name && !good_name(name))
        wrong(std::string(name_option) + " " + name + ": a name is 1 to " + std::to_string(name_max)
              + " letters, digits, - or _");
    handname = name;
    return true;
}

// The sheet's number options, each with its range.
struct sheet_number {
    const char *option;
    int *value;
    int least, most;
};
static const sheet_number sheet_numbers[] = {
    {"--padding", &sheetpadding, 0, padding_max},
    {"--extrude", &sheetextrude, 0, extrude_max},
    {"--scale", &sheetscale, 1, scale_max},
};

// A number option of the sheet: --scale K or --scale=K, K within its range.
static bool take_number(const sheet_number &n, int argc, char *argv[], int &i, bool &given)
{
    const char *text;
    if (!take_value(n.option, argc, argv, i, text))
        return false;
    if (given)
        wrong(std::string(n.option) + " is given twice");
    given = true;
    if (text && !*text)
        wrong(std::string(n.option) + " needs a value after it");
    if (!text || !*text)
        return true;
    const size_t len = strlen(text);
    const bool digits = len > 0 && len <= 2 && strspn(text, "0123456789") == len;
    const int value = digits ? atoi(text) : -1;
    if (value < n.least || value > n.most)
        wrong(std::string(n.option) + " " + text + ": a whole number from " + std::to_string(n.least) + " to "
              + std::to_string(n.most));
    else
        *n.value = value;
    return true;
}

static bool take_numbers(int argc, char *argv[], int &i)
{
    static bool given[std::size(sheet_numbers)];
    for (size_t k = 0; k < std::size(sheet_numbers); k++)
        if (take_number(sheet_numbers[k], argc, argv, i, given[k]))
            return true;
    return false;
}

// --out DIR or --out=DIR: an existing folder, kept as its full path, since
// the run may move into the figure's folder before it exports.
static bool take_out(int argc, char *argv[], int &i)
{
    const bool given = !outfolder.empty();
    const char *dir;
    if (!take_value(out_option, argc, argv, i, dir))
        return false;
    if (given)
        wrong(std::string(out_option) + " is given twice");
    if (!dir || given)
        return true;
    const std::string head = std::string(out_option) + " " + dir + ": ";
    char real[PATH_MAX];
    struct stat st;
    if (!*dir || !realpath(dir, real))
        wrong(head + (*dir && errno == EACCES ? "permission denied" : "no such folder"));
    else if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode))
        wrong(head + "not a folder");
    else
        outfolder = real;
    return true;
}

// --help, -h and --version are answered alone (help.cpp); beside anything
// else they are a wrong command line, not a body image.
static bool help_word(const char *arg)
{
    return strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "--version") == 0;
}

// Anything else that starts with "--" is an option misspelt, not an image
// (./--name gives one that is).
static void take_word(const char *arg, const char *&body, bool &twobodies)
{
    if (help_word(arg))
        wrong(std::string(arg) + " goes alone");
    else if (strncmp(arg, "--", 2) == 0)
        wrong(std::string(arg) + " is no option");
    else if (body)
        twobodies = true;
    else
        body = arg;
}

// Options that open no window go with nothing that needs one, nor with each other.
static void check_together()
{
    if (exportonly && checkonly)
        wrong("--export and --check don't go together");
    else if (exportonly && desktop)
        wrong("--export and --desktop don't go together");
}

const char *read_options(int argc, char *argv[])
{
    const char *body = nullptr;
    bool twobodies = false;
    for (int i = 1; i < argc; i++)
        if (!take_flag(argv[i]) && !take_name(argc, argv, i) && !take_out(argc, argv, i)
            && !take_numbers(argc, argv, i))
            take_word(argv[i], body, twobodies);
    check_together();
    // --desktop alone is a menu that gave no file: as no argument at all.
    if (!body && argc > 1 + desktop)
        wrong("no body image given");
    if (body && mistake.empty() && !twobodies)
        return body;
    tell("Syntax:  tumblix bgnd.bmp\n");
    // No argument at all and two body images say all with the usage line.
    if (!mistake.empty())
        tell("%s (tumblix --help)\n", mistake.c_str());
    return nullptr;
}
