// Options: the command line read into the body path and the program-wide flags.
#include <cstdio>
#include <cstring>

#include "config.h"

bool usealpha;
bool checkonly;
bool desktop;
bool exportonly;
bool trimsheet;
const char *handname;

// Sets the flag an option names; false if it is not one, or was given before.
static bool take_flag(const char *arg, bool &ok)
{
    bool *flag = strcmp(arg, "--alpha") == 0     ? &usealpha
                 : strcmp(arg, "--check") == 0   ? &checkonly
                 : strcmp(arg, "--desktop") == 0 ? &desktop
                 : strcmp(arg, "--export") == 0  ? &exportonly
                 : strcmp(arg, "--trim") == 0    ? &trimsheet
                                                 : nullptr;
    if (!flag)
        return false;
    ok = ok && !*flag;
    *flag = true;
    return true;
}

// --name NAME or --name=NAME; false if arg is neither. A missing, repeated
// or badly formed name makes the command line wrong.
static bool take_name(int argc, char *argv[], int &i, bool &ok)
{
    const char *arg = argv[i];
    const size_t len = strlen(name_option);
    if (strncmp(arg, name_option, len) != 0 || (arg[len] != '\0' && arg[len] != '='))
        return false;
    const char *name = arg[len] == '=' ? arg + len + 1 : i + 1 < argc ? argv[++i] : nullptr;
    ok = ok && !handname && name && good_name(name);
    handname = name;
    return true;
}

// --help, -h and --version are answered alone (help.cpp); beside anything
// else they are a wrong command line, not a body image.
static bool help_word(const char *arg)
{
    return strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "--version") == 0;
}

const char *read_options(int argc, char *argv[])
{
    const char *body = nullptr;
    bool ok = true;
    for (int i = 1; i < argc; i++) {
        if (take_flag(argv[i], ok) || take_name(argc, argv, i, ok))
            continue;
        ok = ok && !body && !help_word(argv[i]);
        body = argv[i];
    }
    // --export opens no window: neither a check nor a desktop's window goes with it.
    ok = ok && !(exportonly && (checkonly || desktop));
    if (ok && body)
        return body;
    tell("Syntax:  tumblix bgnd.bmp\n");
    return nullptr;
}
