// Unsaved: while the placement file does not read, nothing is saved into it;
// a close then keeps the placement in a file of its own beside it, never
// over the refused file, and says where. With --desktop the first close only
// says so, in the window too, and a second ends the run.
#include <cerrno>
#include <string>

#include "config.h"

static bool refused;     // as last asked: the placement file does not read
static bool held;        // with --desktop, a close was held to say where the placement is kept
static std::string kept; // the placement last kept and said, "" for none

bool saving_changed()
{
    const bool now = placement_refused();
    const bool changed = now != refused;
    refused = now;
    return changed;
}

void keep_unsaved()
{
    if (!placement_refused())
        return;
    const std::string text = placement_lines();
    if (text == kept)
        return;
    const std::string why = placement_why();
    if (replace_file(unsaved_placement_file, text.data(), text.size()) == 0) {
        kept = text;
        tell("%s can't be read (%s); the placement is kept in %s\n", placement_file, why.c_str(),
             unsaved_placement_file);
        return;
    }
    char cause[160];
    cause_text(errno, cause, sizeof cause);
    tell("%s can't be read (%s); couldn't keep the placement in %s: %s\n", placement_file, why.c_str(),
         unsaved_placement_file, cause);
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
