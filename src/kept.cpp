// Kept input: no key press, wheel click or button is lost or counted twice
// while SDL_SetVideoMode resizes the window.
#include <algorithm>

#include <SDL/SDL_syswm.h>

#include "config.h"

#include <X11/Xlibint.h>  // last: its min and max macros would spoil the C++ headers

// Classic SDL gives the resized window a new picture in shared memory and
// attaches it with XSync(display, True), which throws away every event in
// Xlib's queue: a key pressed, or a wheel turned, while the window resizes
// never reaches SDL. It also reads afresh which keys are down, and drops the
// next press of a key it finds down, taking it for a repeat. So the input
// events Xlib reads during a resize are kept as it reads them, those thrown
// away are put back in front of the queue, and SDL's key state goes back to
// what it was: the events given back take it on from there, and a key held
// down since before the resize stays down (its repeats still count for
// nothing). sdl12-compat (SDL2) throws nothing away: there a resize is left be.
using wire_to_event = Bool (*)(Display *, XEvent *, xEvent *);
constexpr int first_input = KeyPress, last_input = MotionNotify;  // key, button, motion

/* variables */
static Display *keeping;  // SDL's X connection while a resize is under way there, else null
static std::array<wire_to_event, last_input - first_input + 1> convert;  // Xlib's own
static std::array<XEvent, 256> kept;  // the input events read meanwhile, oldest first
static size_t kept_n, unkept;         // how many kept, how many more read past room for them
static std::array<Uint8, SDLK_LAST> down_before;  // SDL's key state as the resize began
static SDLMod mod_before;

static bool input_event(int type)
{
    return type >= first_input && type <= last_input;
}

// Called by Xlib, its display locked, for each input event it reads off the wire.
static Bool keep_event(Display *display, XEvent *event, xEvent *wire)
{
    const Bool made = convert[(wire->u.u.type & 0x7f) - first_input](display, event, wire);
    if (made && kept_n < kept.size())
        kept[kept_n++] = *event;
    else if (made)
        unkept++;
    return made;
}

static Bool count_input(Display *, XEvent *event, XPointer count)
{
    if (input_event(event->type))
        ++*reinterpret_cast<size_t *>(count);
    return False;  // leaves every event where it is
}

static Display *sdl_display()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

// A key press waiting, or a button press (the wheel zooms as + and - do):
// a resize now would be followed by another.
bool keys_waiting()
{
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_KEYDOWNMASK | SDL_MOUSEBUTTONDOWNMASK) > 0;
}

// With Xlib's queue emptied first, every event in it afterwards was read
// while the window resized.
void keys_before_resize()
{
    if (!classic_sdl() || !(keeping = sdl_display()))
        return;
    SDL_PumpEvents();
    const Uint8 *state = SDL_GetKeyState(nullptr);
    std::copy(state, state + SDLK_LAST, down_before.begin());
    mod_before = SDL_GetModState();
    kept_n = unkept = 0;
    for (int type = first_input; type <= last_input; type++)
        convert[type - first_input] = XESetWireToEvent(keeping, type, keep_event);
}

// Nothing in the queue is taken by SDL while it resizes, so the input events
// still queued are the newest of those read, and the ones before them were
// thrown away.
void keys_after_resize()
{
    if (!keeping)
        return;
    size_t queued = 0;
    XEvent none;
    XCheckIfEvent(keeping, &none, count_input, reinterpret_cast<XPointer>(&queued));
    for (int type = first_input; type <= last_input; type++)
        XESetWireToEvent(keeping, type, convert[type - first_input]);
    const size_t read = kept_n + unkept;
    const size_t lost = queued < read ? read - queued : 0;
    for (size_t k = lost < kept_n ? lost : kept_n; k-- > 0;)
        XPutBackEvent(keeping, &kept[k]);
    std::copy(down_before.begin(), down_before.end(), SDL_GetKeyState(nullptr));
    SDL_SetModState(mod_before);
    keeping = nullptr;
}
