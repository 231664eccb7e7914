// Keys: a tuning key moves one part of the figure by one pixel, + and - zoom
// the view, Print Screen or Ctrl+S exports, Space pauses.

#include "config.h"

// Shift comes from the event itself: asked for later, it may already be let go.
void tune_nana(SDLKey sym, SDLMod mod)
{
    if (sym == spread_key) {
        armw += (mod & (KMOD_LSHIFT | KMOD_RSHIFT)) ? 1 : -1;
        return;
    }
    for (const tunekey &k : tunekeys)
        if (k.sym == sym)
            *k.offset += k.step;
}

int zoom_step(SDLKey sym)
{
    for (const zoomkey &k : zoomkeys)
        if (k.sym == sym)
            return k.step;
    return 0;
}

// Ctrl+S with either Ctrl, Num Lock and Caps Lock let be; with Shift, Alt
// or Meta too it is some other command the artist had in mind.
bool is_export(SDLKey sym, SDLMod mod)
{
    if (sym == export_key)
        return true;
    return sym == export_ctrl_key && (mod & KMOD_CTRL)
           && !(mod & (KMOD_SHIFT | KMOD_ALT | KMOD_META | KMOD_MODE));
}

// While paused, whatever changes the picture redraws it at once; while
// playing, it shows on the next frame.
void press_key(const SDL_keysym &key)
{
    const Uint32 now = SDL_GetTicks();
    key_pressed(now);
    if (is_export(key.sym, key.mod)) {
        if (save_nana())
            save_placement();  // the placement those frames were made with
    } else if (key.sym == reload_key) {
        reload_figure();
        picture_changed();
    } else if (key.sym == placement_key) {
        load_placement();
        picture_changed();
    } else if (key.sym == onion_key)
        toggle_onion();
    else if (const int step = zoom_step(key.sym))
        zoom_view(step);
    else if (!play_key(key.sym, now)) {
        tune_nana(key.sym, key.mod);
        picture_changed();
        placement_changed(now);
    }
    show_title();  // the title follows at the press
}

// SDL 1.2 throws away the X events that arrive while it resizes the window,
// then reads afresh which keys are down and drops the next press of a key it
// finds down, taking it for a repeat: two quick presses of + would zoom one
// step. So a resize waits while key presses are queued, and afterwards the
// keys found down are marked up again (SDL's key state array is the only
// handle it offers), so that their next press comes through; modifiers stay
// as read.
bool keys_waiting()
{
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_KEYDOWNMASK) > 0;
}

void keys_after_resize()
{
    Uint8 *state = SDL_GetKeyState(nullptr);
    for (int k = 0; k < SDLK_LAST; k++)
        if (k < SDLK_NUMLOCK || k > SDLK_COMPOSE)
            state[k] = SDL_RELEASED;
}
