// Tuning keys: which key moves which offset, by how much, and what Shift does to W.
#include <vector>

#include <gtest/gtest.h>

#include "tumblix.h"

namespace {

// The fields stand in the order of the offsets array in tuning_value, so an expected value can be
// written as five numbers: body x, body y, arms, face, width. Up and left are negative.
struct offsets {
    int bgoffx, bgoffy, armoffy, faceoffy, armw;
    // EXPECT_EQ compares two of these with it, so a field added to the struct has to be added here
    // too, or a difference in it would go unseen.
    bool operator==(const offsets &o) const
    {
        return bgoffx == o.bgoffx && bgoffy == o.bgoffy && armoffy == o.armoffy &&
               faceoffy == o.faceoffy && armw == o.armw;
    }
};

// GoogleTest prints a failed comparison through this operator, so the message names each offset
// instead of showing raw bytes.
std::ostream &operator<<(std::ostream &os, const offsets &o)
{
    return os << "bgoffx " << o.bgoffx << ", bgoffy " << o.bgoffy << ", armoffy " << o.armoffy
              << ", faceoffy " << o.faceoffy << ", armw " << o.armw;
}

std::vector<SDLKey> times(int n, SDLKey k) { return std::vector<SDLKey>(size_t(n), k); }

TEST(keys, MoveTheirOwnOffsetByOnePixel)
{
    // Each case starts from the usual tuning, whose offsets are 0, so the expected values are the
    // sums of its presses. In the session, keypad 8 twice and 2 once give y -1, keypad 3 three
    // times and 9 once give arms +2, and two W give width -2. Shift is found by its bits, either
    // side being enough, so lock keys held along with it change nothing.
    struct {
        const char *name;
        int mods;
        std::vector<SDLKey> keys;
        offsets want;
    } cases[] = {
        {"keypad 4: body left", KMOD_NONE, {SDLK_KP4}, {-1, 0, 0, 0, 0}},
        {"keypad 6: body right", KMOD_NONE, {SDLK_KP6}, {1, 0, 0, 0, 0}},
        {"keypad 8: body up", KMOD_NONE, {SDLK_KP8}, {0, -1, 0, 0, 0}},
        {"keypad 2: body down", KMOD_NONE, {SDLK_KP2}, {0, 1, 0, 0, 0}},
        {"keypad 9: arms up", KMOD_NONE, {SDLK_KP9}, {0, 0, -1, 0, 0}},
        {"keypad 3: arms down", KMOD_NONE, {SDLK_KP3}, {0, 0, 1, 0, 0}},
        {"keypad 7: face up", KMOD_NONE, {SDLK_KP7}, {0, 0, 0, -1, 0}},
        {"keypad 1: face down", KMOD_NONE, {SDLK_KP1}, {0, 0, 0, 1, 0}},
        {"three keypad 4 then keypad 6", KMOD_NONE, {SDLK_KP4, SDLK_KP4, SDLK_KP4, SDLK_KP6}, {-2, 0, 0, 0, 0}},
        {"five W", KMOD_NONE, times(5, SDLK_w), {0, 0, 0, 0, -5}},
        {"Shift+W with the left Shift", KMOD_LSHIFT, {SDLK_w}, {0, 0, 0, 0, 1}},
        {"Shift+W with the right Shift", KMOD_RSHIFT, {SDLK_w}, {0, 0, 0, 0, 1}},
        {"Shift+W with both", KMOD_SHIFT, {SDLK_w}, {0, 0, 0, 0, 1}},
        {"Shift+W with Caps Lock on too", KMOD_LSHIFT | KMOD_CAPS, {SDLK_w}, {0, 0, 0, 0, 1}},
        {"Caps Lock alone is not Shift", KMOD_CAPS, {SDLK_w}, {0, 0, 0, 0, -1}},
        {"Num Lock alone is not Shift", KMOD_NUM, {SDLK_w}, {0, 0, 0, 0, -1}},
        {"Control alone is not Shift", KMOD_CTRL, {SDLK_w}, {0, 0, 0, 0, -1}},
        {"Alt alone is not Shift", KMOD_ALT, {SDLK_w}, {0, 0, 0, 0, -1}},
        {"Shift leaves the keypad as it is", KMOD_LSHIFT | KMOD_NUM, {SDLK_KP4, SDLK_KP9, SDLK_KP1}, {-1, 0, -1, 1, 0}},
        {"Left, Right, Up, Down move the body as keypad 4, 6, 8, 2", KMOD_NONE,
         {SDLK_LEFT, SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_DOWN}, {-1, -2, 0, 0, 0}},
        {"Page Up, Page Down move the arms as keypad 9, 3", KMOD_NONE,
         {SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_PAGEDOWN}, {0, 0, 1, 0, 0}},
        {"Home, End move the face as keypad 7, 1", KMOD_NONE, {SDLK_HOME, SDLK_HOME, SDLK_END},
         {0, 0, 0, -1, 0}},
        {"unbound keys do nothing", KMOD_NONE,
         {SDLK_KP5, SDLK_KP0, SDLK_KP_ENTER, SDLK_KP_PERIOD, SDLK_INSERT, SDLK_DELETE,
          SDLK_ESCAPE, SDLK_a, SDLK_q, SDLK_4, SDLK_6, SDLK_8, SDLK_2, SDLK_PRINT, SDLK_LSHIFT, SDLK_CAPSLOCK},
         {0, 0, 0, 0, 0}},
        {"a session of presses adds up", KMOD_NONE,
         {SDLK_KP8, SDLK_KP8, SDLK_KP6, SDLK_KP3, SDLK_KP3, SDLK_KP3, SDLK_KP9, SDLK_KP7, SDLK_w, SDLK_w,
          SDLK_KP2, SDLK_KP1, SDLK_KP1},
         {1, -1, 2, 1, -2}},
        {"offsets have no bound", KMOD_NONE, times(1000, SDLK_KP8), {0, -1000, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tuning_value t = usual_tuning();
        for (SDLKey k : c.keys)
            tune_nana(t, k, SDLMod(c.mods));
        // Matched by position, so a change in the order of the offsets has to be made in the
        // struct above as well.
        const std::array<int, noffsets> &o = t.offsets;
        // The outer parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        EXPECT_EQ((offsets{o[0], o[1], o[2], o[3], o[4]}), c.want);
    }
}

// Shift is the key event's own: by the time the event is handled it may
// already be let go (or pressed), and SDL's present state would say otherwise.
TEST(keys, ShiftComesFromTheEventNotFromTheStateNow)
{
    tuning_value t = usual_tuning();
    // SDL's state and the event's modifiers disagree on purpose in both halves. The first W counts
    // as plain and gives -1; the two that follow carry Shift in the event alone and bring it to -1
    // + 1 + 1 = 1. Clearing the state in between also leaves none behind for other tests.
    SDL_SetModState(KMOD_LSHIFT);
    tune_nana(t, SDLK_w, KMOD_NONE);
    EXPECT_EQ(t.offsets[offset_w], -1);
    SDL_SetModState(KMOD_NONE);
    tune_nana(t, SDLK_w, KMOD_RSHIFT);
    tune_nana(t, SDLK_w, KMOD_LSHIFT);
    EXPECT_EQ(t.offsets[offset_w], 1);
}

TEST(keys, PlusAndMinusZoomOneStep)
{
    // The equals key counts as plus, since on many layouts plus is Shift with that key, and
    // zoom_step is given no modifiers to tell the two apart.
    for (SDLKey k : {SDLK_EQUALS, SDLK_PLUS, SDLK_KP_PLUS})
        EXPECT_EQ(zoom_step(k), 1) << k;
    for (SDLKey k : {SDLK_MINUS, SDLK_KP_MINUS})
        EXPECT_EQ(zoom_step(k), -1) << k;
    for (SDLKey k : {SDLK_w, SDLK_KP4, SDLK_LEFT, SDLK_PRINT, SDLK_UNDERSCORE, SDLK_0, SDLK_ESCAPE})
        EXPECT_EQ(zoom_step(k), 0) << k;
}

// ] and [ name the same keys whatever Shift does to what the layout prints.
TEST(keys, BracketsTimeTenMillisecondsAStep)
{
    // The result is in milliseconds, with the sign giving the direction, and 0 means that the key
    // is not one for durations.
    EXPECT_EQ(duration_step(SDLK_RIGHTBRACKET), 10);
    EXPECT_EQ(duration_step(SDLK_LEFTBRACKET), -10);
    for (SDLKey k : {SDLK_EQUALS, SDLK_MINUS, SDLK_PERIOD, SDLK_COMMA, SDLK_BACKSLASH, SDLK_w, SDLK_KP4})
        EXPECT_EQ(duration_step(k), 0) << k;
}

TEST(keys, PrintScreenOrCtrlSExports)
{
    // Print Screen exports whatever is held with it. S needs a Ctrl, left, right or both; Num Lock
    // and Caps Lock are ignored, but Shift, Alt, Meta or Mode held as well makes it another
    // shortcut.
    struct {
        SDLKey sym;
        int mods;
        bool exports;
    } cases[] = {
        {SDLK_PRINT, KMOD_NONE, true},
        {SDLK_PRINT, KMOD_LCTRL | KMOD_NUM, true},
        {SDLK_s, KMOD_LCTRL, true},
        {SDLK_s, KMOD_RCTRL, true},
        {SDLK_s, KMOD_LCTRL | KMOD_RCTRL, true},
        {SDLK_s, KMOD_LCTRL | KMOD_NUM, true},
        {SDLK_s, KMOD_RCTRL | KMOD_CAPS, true},
        {SDLK_s, KMOD_LCTRL | KMOD_NUM | KMOD_CAPS, true},
        {SDLK_s, KMOD_NONE, false},
        {SDLK_s, KMOD_CAPS, false},
        {SDLK_s, KMOD_NUM, false},
        {SDLK_s, KMOD_LSHIFT, false},
        {SDLK_s, KMOD_RALT, false},
        {SDLK_s, KMOD_LCTRL | KMOD_LSHIFT, false},
        {SDLK_s, KMOD_LCTRL | KMOD_LALT, false},
        {SDLK_s, KMOD_RCTRL | KMOD_LMETA, false},
        {SDLK_s, KMOD_LCTRL | KMOD_MODE, false},
        {SDLK_w, KMOD_LCTRL, false},
        {SDLK_KP5, KMOD_LCTRL, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_export(c.sym, SDLMod(c.mods)), c.exports)
            << "key " << c.sym << " with modifiers " << c.mods;
}

// Space pauses and resumes; . and , step only while paused, round the loop.
TEST(keys, SpacePausesAndThePeriodAndCommaStep)
{
    // Space toggles a state shared by the whole program, so the test is only meaningful if it
    // begins while playing.
    ASSERT_FALSE(paused());
    EXPECT_FALSE(play_key(SDLK_KP5, 0));
    // The result says whether the key belongs to playback, not whether it did something: a period
    // while playing is taken, yet leaves no step to collect.
    EXPECT_TRUE(play_key(SDLK_PERIOD, 0));  // playing: taken, and does nothing
    EXPECT_EQ(take_step(), 0);
    EXPECT_TRUE(play_key(SDLK_SPACE, 1000));
    EXPECT_TRUE(paused());
    // Asking for the redraw also clears it, so one pause gives one redraw.
    EXPECT_TRUE(take_redraw());  // what is on show is drawn at the pause
    EXPECT_FALSE(take_redraw());
    // Steps are summed round a loop of 8 frames and come out as 0 to 7: one comma is -1, which is
    // 7; 19 commas are -19 + 24 = 5; 1001 periods are 125 rounds and 1.
    struct {
        std::vector<SDLKey> keys;
        int step;
    } cases[] = {
        {{SDLK_PERIOD}, 1},
        {{SDLK_COMMA}, 7},
        {{SDLK_PERIOD, SDLK_PERIOD, SDLK_COMMA}, 1},
        {times(8, SDLK_PERIOD), 0},
        {times(19, SDLK_COMMA), 5},
        {times(1001, SDLK_PERIOD), 1},
    };
    for (const auto &c : cases) {
        for (SDLKey k : c.keys)
            EXPECT_TRUE(play_key(k, 1000));
        EXPECT_EQ(take_step(), c.step) << c.keys.size() << " presses of " << c.keys[0];
        // Taking the steps clears them, which also lets the next case start from 0.
        EXPECT_EQ(take_step(), 0);
    }
    // Resuming plays on from the moment of the resume: the pause is not owed.
    ticking = true;
    // The mark is set far behind the resume at 4321. If it were kept, 3821 ms would be owed and 38
    // frames would be drawn in a burst. The resume moves it to 4321 instead, so at 4421 exactly
    // 100 ms have passed, which is still a wait, and 4422 draws one frame.
    ticks = 500;
    EXPECT_TRUE(play_key(SDLK_SPACE, 4321));
    EXPECT_FALSE(paused());
    EXPECT_EQ(ticks, 4321u);
    EXPECT_EQ(tick_frame(4421, 0), frame_wait);
    EXPECT_EQ(tick_frame(4422, 0), frame_draw);
    // The draw moved the mark to 4421, only 1 ms back, so nothing more is due.
    EXPECT_EQ(tick_frame(4422, 0), frame_wait);
}

}  // namespace
