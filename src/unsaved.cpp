// Unsaved: while the placement file does not read, nothing is saved into it;
// a close then keeps the placement in a file of its own beside it, never
// over the refused file, nor over what another window kept there, and says
// where. With --desktop the first close only says so, in the window too, and
// a second ends the run.
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "config.h"

static bool held;        // with --desktop, a close was held to say where the placement is kept
static std::string kept; // the placement last kept and said, "" for none

// Whether the file at name is missing or holds text.
static bool holds(const std::string &name, const std::string &text)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return true;
    const std::string there((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return there == text;
}

// out-placement-unsaved.txt, unless it holds a placement another run kept
// there (a second window on the figure, closed first): then the first of
// out-placement-unsaved-2.txt, -3 ... that is free or this run's own.
static std::string unsaved_name()
{
    const std::string name = unsaved_placement_file;
    for (int n = 1; n <= unsaved_files_max; n++) {
        const std::string numbered = n == 1 ? name : with_suffix(name, std::to_string(n));
        if (holds(numbered, kept))
            return numbered;
    }
    return name;
}

void keep_unsaved()
{
    if (!placement_refused())
        return;
    const std::string text = placement_lines();
    if (text == kept)
        return;
    const std::string why = placement_why();
    const std::string name = unsaved_name();
    if (replace_file(name.c_str(), text.data(), text.size()) == 0) {
        kept = text;
        tell("%s can't be read (%s); the placement is kept in %s\n", placement_file, why.c_str(), name.c_str());
        return;
    }
    char cause[160];
    cause_text(errno, cause, sizeof cause);
    tell("%s can't be read (%s); couldn't keep the placement in %s: %s\n", placement_file, why.c_str(),
         name.c_str(), cause);
}

// A signal ends the run at once: only a close by the artist is held.
bool close_held()
{
    if (!desktop || held || !placement_refused() || quit_signalled())
        return false;
    held = true;
    keep_unsaved();
    return true;
}
