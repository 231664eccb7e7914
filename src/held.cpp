// Held keys: a key held down counts as one press, however long it is held.
#include <SDL/SDL_syswm.h>
#include <X11/XKBlib.h>

#include "config.h"

// X repeats a held key as a release and a press, and classic SDL takes the
// pair for a repeat only when both are already in Xlib's queue as it reads
// the release: a loop that wakes on the release alone sees a new press.
// With XKB's detectable auto-repeat the server sends the repeated presses
// alone, on this connection only, and SDL drops a press of a key it holds
// down. SDL2 asks for the same on its own connection and marks such presses
// as repeats, which sdl12-compat drops. A server without XKB keeps the pairs.
void count_held_keys_once()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(info.info.x11.display, True, &supported);
}
