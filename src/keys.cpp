// Keys: a tuning key moves one part of the figure by one pixel, Tab chooses
// a part and Ctrl with an arrow moves it, Ctrl+Z undoes, + and - zoom the
// view, ] and [ time the frames, Print Screen or Ctrl+S exports, Space pauses.
#include <algorithm>
#include <cstdlib>

#include "config.h"

// An offset stays within what the placement file holds; a press beyond does nothing.
static void step_offset(int &offset, int step)
{
    if (std::abs(offset + step) <= placement_limit)
        offset += step;
}

// Shift comes from the event itself: asked for later, it may already be let go.
void tune_nana(tuning_value &t, SDLKey sym, SDLMod mod)
{
    if (sym == spread_key) {
        step_offset(t.offsets[offset_w], (mod & (KMOD_LSHIFT | KMOD_RSHIFT)) ? 1 : -1);
        return;
    }
    for (const tunekey &k : tunekeys)
        if (k.sym == sym)
            step_offset(t.offsets[k.offset], k.step);
}


// Ctrl with an arrow or keypad 4, 6, 8, 2 is a move of the chosen part,
// whether or not there is one to move: it never moves the body as well.
const movekey *move_key(SDLKey sym, SDLMod mod)
{
    if (mod & KMOD_CTRL)
        for (const movekey &k : movekeys)
            if (k.sym == sym)
                return &k;
    return nullptr;
}

// Paused, the chosen part in the frame on show; with Shift, or while
// playing (as a drag does), in every frame.
static void move_chosen(const movekey &k, SDLMod mod)
{
    begin_tuning();
    if ((mod & KMOD_SHIFT) || !paused())
        move_part(change_animation_tuning(), chosen_part(), -1, k.dx, k.dy);
    else if (paused() && frame_on_show() >= 0)
        move_part(change_animation_tuning(), chosen_part(), frame_on_show(), k.dx, k.dy);
    end_tuning();
}

// Ctrl+Z undoes (-1), Ctrl+Shift+Z and Ctrl+Y redo (+1), with either Ctrl,
// Num Lock and Caps Lock let be, as for Ctrl+S; 0 for any other key.
int history_key(SDLKey sym, SDLMod mod)
{
    if (!(mod & KMOD_CTRL) || (mod & (KMOD_ALT | KMOD_META | KMOD_MODE)))
        return 0;
    const bool shift = mod & KMOD_SHIFT;
    if (sym == undo_key)
        return shift ? +1 : -1;
    return sym == redo_key && !shift ? +1 : 0;
}

// A tuning key's change is one step of the undo history; one at its limit, none.
static void tune_offsets(const SDL_keysym &key)
{
    begin_tuning();
    tune_nana(change_tuning(), key.sym, key.mod);
    end_tuning();
}

int duration_step(SDLKey sym)
{
    for (const timekey &k : timekeys)
        if (k.sym == sym)
            return k.step;
    return 0;
}

// Paused, the frame on show; with Shift, every frame, playing or paused. The
// picture stays as it is: only the title shows a duration.
static void time_frames(int step, SDLMod mod)
{
    begin_tuning();
    if (mod & KMOD_SHIFT)
        retime(change_animation_tuning(), -1, step);
    else if (paused() && frame_on_show() >= 0)
        retime(change_animation_tuning(), frame_on_show(), step);
    end_tuning();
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
// playing, it shows on the next frame. A change of the tuning is seen by the
// loop, which redraws, titles and saves.
void press_key(const SDL_keysym &key)
{
    const Uint32 now = SDL_GetTicks();
    key_pressed(now);
    if (is_export(key.sym, key.mod))
        export_nana();
    else if (key.sym == reload_key) {
        reload_figure();
        picture_changed();
    } else if (key.sym == placement_key)
        load_placement();
    else if (const int way = history_key(key.sym, key.mod)) {
        if (way < 0)
            undo_change();
        else
            redo_change();
    } else if (key.sym == part_key) {
        choose_part(key.mod & KMOD_SHIFT ? -1 : +1);
        picture_changed();  // the outline moves to the part chosen
    } else if (const movekey *move = move_key(key.sym, key.mod))
        move_chosen(*move, key.mod);
    else if (key.sym == onion_key)
        toggle_onion();
    else if (key.sym == ground_key)
        cycle_ground();
    else if (key.sym == strip_key)
        toggle_strip();
    else if (key.sym == animation_key)
        step_animation(key.mod & KMOD_SHIFT ? -1 : +1);
    else if (const int step = zoom_step(key.sym))
        zoom_view(step);
    else if (const int ms = duration_step(key.sym))
        time_frames(ms, key.mod);
    else if (!play_key(key.sym, now))
        tune_offsets(key);
}

// Shift, Ctrl, Alt and the locks: half of a key the user is still to finish.
bool is_modifier(SDLKey sym)
{
    return sym >= SDLK_NUMLOCK && sym <= SDLK_COMPOSE;
}
