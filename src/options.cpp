// Options: the command line read into the body path and the program-wide flags.
#include <cstdio>
#include <cstring>

#include "config.h"

bool usealpha;
bool checkonly;
bool desktop;

// Sets the flag an option names; false if it is not one, or was given before.
static bool take_flag(const char *arg, bool &ok)
{
    bool *flag = strcmp(arg, "--alpha") == 0     ? &usealpha
                 : strcmp(arg, "--check") == 0   ? &checkonly
                 : strcmp(arg, "--desktop") == 0 ? &desktop
                                                 : nullptr;
    if (!flag)
        return false;
    ok = ok && !*flag;
    *flag = true;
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
        if (take_flag(argv[i], ok))
            continue;
        ok = ok && !body && !help_word(argv[i]);
        body = argv[i];
    }
    if (ok && body)
        return body;
    tell("Syntax:  tumblix bgnd.bmp\n");
    return nullptr;
}
