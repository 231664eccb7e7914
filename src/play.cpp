// Play and pause: Space holds the frame on show, . and , step through the
// loop while it is held, and a held frame is redrawn as soon as what it shows
// changes.
#include "config.h"

static bool holding;  // paused
static int steps;     // frames stepped since the loop last asked, kept in 0 to N - 1
static bool dirty;    // the picture changed since the loop last asked

bool play_key(SDLKey sym, Uint32 now)
{
    if (sym == pause_key) {
        holding = !holding;
        steps = 0;
        if (holding)
            dirty = true;  // before the first frame there is none on show yet
        else
            restart_clock(now);
    } else if (sym == next_key || sym == back_key) {
        if (holding)
            steps = (steps + (sym == next_key ? 1 : animation_shown().frames - 1)) % animation_shown().frames;
    } else
        return false;
    return true;
}

bool paused()
{
    return holding;
}

// Paused, nothing is due until a key or a file changes what is held: a step
// or a change is drawn in the same pass of the loop as the key that made it.
Uint32 play_wait(Uint32 now)
{
    if (!holding)
        return clock_wait(now);
    return steps || dirty ? 0 : never_due;
}

int take_step()
{
    const int n = steps;
    steps = 0;
    return n;
}

void picture_changed()
{
    dirty = true;
}

bool take_redraw()
{
    const bool was = dirty;
    dirty = false;
    return was;
}
