// The undo history of the placement, the moves of a chosen part in one frame
// or in all, and the keys that choose, move, undo and redo.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"
#include "support.h"

namespace {

// The placement as a line: each offset and each shift that is not zero,
// "bgoffx -1  3.legs +1 +0", or "zero".
std::string placement()
{
    const char *names[5] = {"bgoffx", "bgoffy", "armoffy", "faceoffy", "armw"};
    const std::array<int, noffsets> &values = tuned().offsets;
    const animation_tuning &t = tuned_animation();
    std::string s;
    char text[64];
    for (int k = 0; k < 5; k++)
        if (values[size_t(k)]) {
            snprintf(text, sizeof text, "%s%s %+d", s.empty() ? "" : "  ", names[k], values[size_t(k)]);
            s += text;
        }
    for (int i = 0; i < shape().frames; i++)
        for (int p = 0; p < int(shape().parts.size()); p++)
            if (t.shifts[i][p].dx || t.shifts[i][p].dy) {
                snprintf(text, sizeof text, "%s%d.%s %+d %+d", s.empty() ? "" : "  ", i,
                         shape().parts[size_t(p)].name.c_str(), t.shifts[i][p].dx, t.shifts[i][p].dy);
                s += text;
            }
    for (int i = 0; i < shape().frames; i++)
        if (t.durations[i] != 100) {
            snprintf(text, sizeof text, "%s%d.ms %d", s.empty() ? "" : "  ", i, t.durations[i]);
            s += text;
        }
    return s.empty() ? "zero" : s;
}

void reset()
{
    show_animation(0);
    retune([](tuning_value &t) { t = usual_tuning(); });
    forget_changes();
}

// One thing done to the placement: a tuning key, a move, a change of
// duration, an undo, a redo, or (as L does) several values set at once.
enum kind { tune, move, time, undo, redo, load };
struct action {
    kind what;
    int a = 0, b = 0, c = 0, d = 0;  // tune: key; move: part, frame, dx, dy; time: frame, ms;
                                     // load: bgoffx, armw, face dx in frame 2
};

// Does it as the keys do, between begin_tuning and end_tuning; whether the
// placement changed (for undo and redo, whether there was a step).
bool apply(const action &x)
{
    switch (x.what) {
    case undo: return undo_change();
    case redo: return redo_change();
    default: break;
    }
    begin_tuning();
    tuning_value &t = change_tuning();
    animation_tuning &on_show = t.animations[size_t(animation_on_show())];
    if (x.what == tune)
        tune_nana(t, SDLKey(x.a), KMOD_NONE);
    else if (x.what == move)
        move_part(on_show, x.a, x.b, x.c, x.d);
    else if (x.what == time)
        retime(on_show, x.a, x.b);
    else {
        t.offsets[offset_bodyx] = x.a;
        t.offsets[offset_w] = x.b;
        on_show.shifts[2][part_face].dx = x.c;
    }
    return end_tuning();
}

TEST(undo, HistoryOfMixedChanges)
{
    const action kp4{tune, SDLK_KP4}, kp9{tune, SDLK_KP9}, w{tune, SDLK_w}, esc{tune, SDLK_ESCAPE};
    const action legs3{move, part_legs, 3, 1, 0}, armr_all{move, part_armr, -1, 0, -1};
    const action none{move, -1, 3, 1, 0};
    const action l{load, 5, -2, 7}, u{undo}, r{redo};
    const action longer3{time, 3, 10}, shorter3{time, 3, -10}, longer_all{time, -1, 10};
    const action too_short{time, 3, -90};
    const char *all110 = "0.ms 110  1.ms 110  2.ms 110  3.ms 110  4.ms 110  5.ms 110  6.ms 110  7.ms 110";
    struct {
        const char *name;
        std::vector<action> actions;
        std::vector<bool> did;  // what each action answers
        const char *want;
    } cases[] = {
        {"nothing to undo or redo", {u, r, u}, {false, false, false}, "zero"},
        {"a key that changes nothing is no step", {esc, u}, {false, false}, "zero"},
        {"no part chosen is no step", {none, u}, {false, false}, "zero"},
        {"a tuning key undone", {kp4, kp4, u}, {true, true, true}, "bgoffx -1"},
        {"a move in one frame undone and redone", {legs3, u, r}, {true, true, true}, "3.legs +1 +0"},
        {"a move in every frame is one step", {armr_all, kp9, u, u}, {true, true, true, true}, "zero"},
        {"a move in every frame redone",
         {armr_all, u, r},
         {true, true, true},
         "0.arm-r +0 -1  1.arm-r +0 -1  2.arm-r +0 -1  3.arm-r +0 -1  4.arm-r +0 -1  5.arm-r +0 -1  "
         "6.arm-r +0 -1  7.arm-r +0 -1"},
        {"L's placement is one step, back to what was before it",
         {w, l, u},
         {true, true, true},
         "armw -1"},
        {"L's placement redone whole", {w, l, u, r}, {true, true, true, true}, "bgoffx +5  armw -2  2.face +7 +0"},
        {"L taking the placement there already is no step", {l, l, u}, {true, false, true}, "zero"},
        {"undone in reverse order, redone in order",
         {kp4, legs3, w, u, u, u, r, r},
         {true, true, true, true, true, true, true, true},
         "bgoffx -1  3.legs +1 +0"},
        {"a new change drops the redo",
         {kp4, legs3, u, kp9, r, u, u, u},
         {true, true, true, true, false, true, true, false},
         "zero"},
        {"redo after undoing everything, then one step back",
         {legs3, l, u, u, r, r, u},
         {true, true, true, true, true, true, true},
         "3.legs +1 +0"},
        {"a frame's duration undone and redone", {longer3, longer3, u, r, u}, {true, true, true, true, true},
         "3.ms 110"},
        {"every frame's duration is one step", {longer_all, kp4, u, u, r}, {true, true, true, true, true}, all110},
        {"a duration out of range is no step", {shorter3, too_short, u}, {true, false, true}, "zero"},
        {"durations among the other changes",
         {kp4, longer3, legs3, shorter3, u, u, u},
         {true, true, true, true, true, true, true},
         "bgoffx -1"},
        {"a change of duration drops the redo", {kp4, u, longer_all, r}, {true, true, true, false}, all110},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        ASSERT_EQ(c.actions.size(), c.did.size());
        for (size_t n = 0; n < c.actions.size(); n++)
            EXPECT_EQ(apply(c.actions[n]), c.did[n]) << "action " << n;
        EXPECT_EQ(placement(), c.want);
    }
    reset();
}

// Every real change, done, undone or redone, is a new revision; a change
// that changes nothing is none. The frame on show looks the same whatever
// its duration: durations alone are no new picture.
TEST(undo, RevisionsFollowRealChangesOnly)
{
    struct {
        const char *name;
        std::vector<action> actions;  // the last one is looked at
        bool changed, pictured;
    } cases[] = {
        {"a key that changes nothing", {{tune, SDLK_ESCAPE}}, false, false},
        {"a move of no part", {{move, -1, 3, 1, 0}}, false, false},
        {"a duration out of range", {{time, 3, -90}}, false, false},
        {"nothing to undo", {{undo}}, false, false},
        {"a tuning key", {{tune, SDLK_KP4}}, true, true},
        {"a move", {{move, part_face, 2, 1, 0}}, true, true},
        {"a duration", {{time, 2, 10}}, true, false},
        {"a duration undone", {{time, 2, 10}, {undo}}, true, false},
        {"a move undone", {{move, part_face, 2, 1, 0}, {undo}}, true, true},
        {"a move redone", {{move, part_face, 2, 1, 0}, {undo}, {redo}}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        for (size_t n = 0; n + 1 < c.actions.size(); n++)
            apply(c.actions[n]);
        const unsigned revision = tuning_revision(), pictured = picture_revision();
        EXPECT_EQ(apply(c.actions.back()), c.changed);
        EXPECT_EQ(tuning_revision() != revision, c.changed);
        EXPECT_EQ(picture_revision() != pictured, c.pictured);
    }
    reset();
}

// A step remembers the animation it was made in: undo and redo show it
// again, whichever is on show.
TEST(undo, UndoShowsTheAnimationOfItsStep)
{
    reset();
    retune([](tuning_value &t) { t.animations.resize(2, t.animations[0]); });
    show_animation(1);
    EXPECT_TRUE(apply({move, part_face, 2, 1, 0}));
    EXPECT_EQ(tuned().animations[1].shifts[2][part_face].dx, 1);
    EXPECT_EQ(tuned().animations[0].shifts[2][part_face].dx, 0);
    show_animation(0);
    EXPECT_TRUE(apply({tune, SDLK_KP4}));  // a figure's offset, made in animation 0
    show_animation(1);
    EXPECT_TRUE(undo_change());
    EXPECT_EQ(animation_on_show(), 0);
    EXPECT_EQ(tuned().offsets[offset_bodyx], 0);
    EXPECT_TRUE(undo_change());
    EXPECT_EQ(animation_on_show(), 1);
    EXPECT_EQ(tuned().animations[1].shifts[2][part_face].dx, 0);
    show_animation(0);
    EXPECT_TRUE(redo_change());
    EXPECT_EQ(animation_on_show(), 1);
    EXPECT_EQ(tuned().animations[1].shifts[2][part_face].dx, 1);
    EXPECT_EQ(tuned().animations[0].shifts[2][part_face].dx, 0);
    reset();
}

TEST(undo, KeepsTheLastTenThousandSteps)
{
    reset();
    const int n = int(undo_limit) + 5;
    for (int k = 0; k < n; k++)
        apply({move, part_face, k % 2 ? -1 : 4, 0, 1});  // frame 4 or every frame, one down
    int undone = 0;
    while (undo_change())
        undone++;
    EXPECT_EQ(undone, int(undo_limit));
    // The five oldest steps stay done: three in frame 4, two in every frame.
    EXPECT_EQ(tuned_animation().shifts[4][part_face].dy, 5);
    EXPECT_EQ(tuned_animation().shifts[0][part_face].dy, 2);
    int redone = 0;
    while (redo_change())
        redone++;
    EXPECT_EQ(redone, int(undo_limit));
    EXPECT_EQ(tuned_animation().shifts[4][part_face].dy, n);
    reset();
}

TEST(undo, MovesStopAtThePlacementLimit)
{
    constexpr int L = placement_limit;
    struct {
        const char *name;
        int start;      // face dx in frame 5, the one the move is checked in
        int frame;      // the frame moved, -1 for every frame
        int dx;
        int ends;       // face dx in frame 5 after the move
    } cases[] = {
        {"up to the limit", L - 1, 5, 1, L},
        {"not past it", L, 5, 1, L},
        {"nor past it the other way", -L, 5, -1, -L},
        {"back from it", L, 5, -1, L - 1},
        {"every frame: refused whole if one frame would pass", L, -1, 1, L},
        {"every frame: moves when none would", L - 1, -1, 1, L},
        // A drag's step of many pixels goes as far as the limit lets it.
        {"a long step, within", 5, 5, 300, 305},
        {"a long step stops at the limit", L - 3, 5, 300, L},
        {"and the other way", -L + 2, 5, -L, -L},
        {"every frame: stops where the first frame reaches it", L - 2, -1, 9, L},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        animation_tuning t = usual_tuning().animations[0];
        t.shifts[5][part_face].dx = c.start;
        EXPECT_EQ(move_part(t, part_face, c.frame, c.dx, 0), c.ends != c.start);
        EXPECT_EQ(t.shifts[5][part_face].dx, c.ends);
        EXPECT_EQ(t.shifts[0][part_face].dx, c.frame < 0 ? c.ends - c.start : 0);
    }
    // The tuning keys stop there too.
    tuning_value t = usual_tuning();
    t.offsets[offset_bodyx] = -placement_limit;
    tune_nana(t, SDLK_KP4, KMOD_NONE);
    EXPECT_EQ(t.offsets[offset_bodyx], -placement_limit);
}

TEST(undo, TabChoosesEachPartInDrawingOrder)
{
    // From none: Tab gives legs, Shift+Tab feet; then round and round.
    std::string order;
    for (int k = 0; k < 8; k++) {
        choose_part(+1);
        order += std::string(shape().parts[size_t(chosen_part())].name) + " ";
    }
    EXPECT_EQ(order, "legs arm-l arm-r body face feet legs arm-l ");
    order.clear();
    for (int k = 0; k < 4; k++) {
        choose_part(-1);
        order += std::string(shape().parts[size_t(chosen_part())].name) + " ";
    }
    EXPECT_EQ(order, "legs feet face body ");
}

TEST(undo, CtrlKeysUndoRedoAndMove)
{
    struct {
        SDLKey sym;
        int mods;
        int history;  // -1 undo, +1 redo, 0 neither
        bool move;
    } cases[] = {
        {SDLK_z, KMOD_LCTRL, -1, false},
        {SDLK_z, KMOD_RCTRL, -1, false},
        {SDLK_z, KMOD_LCTRL | KMOD_NUM, -1, false},
        {SDLK_z, KMOD_RCTRL | KMOD_CAPS | KMOD_NUM, -1, false},
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, +1, false},
        {SDLK_z, KMOD_RCTRL | KMOD_RSHIFT | KMOD_CAPS, +1, false},
        {SDLK_y, KMOD_LCTRL, +1, false},
        {SDLK_y, KMOD_RCTRL | KMOD_NUM, +1, false},
        {SDLK_y, KMOD_LCTRL | KMOD_LSHIFT, 0, false},
        {SDLK_z, KMOD_NONE, 0, false},
        {SDLK_z, KMOD_CAPS, 0, false},
        {SDLK_z, KMOD_LSHIFT, 0, false},
        {SDLK_z, KMOD_LCTRL | KMOD_LALT, 0, false},
        {SDLK_z, KMOD_LCTRL | KMOD_LMETA, 0, false},
        {SDLK_LCTRL, KMOD_LCTRL, 0, false},  // Ctrl's own press
        {SDLK_RCTRL, KMOD_RCTRL, 0, false},
        {SDLK_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT, 0, false},
        {SDLK_LEFT, KMOD_LCTRL, 0, true},
        {SDLK_RIGHT, KMOD_RCTRL | KMOD_NUM, 0, true},
        {SDLK_UP, KMOD_LCTRL | KMOD_LSHIFT, 0, true},
        {SDLK_DOWN, KMOD_RCTRL, 0, true},
        {SDLK_KP4, KMOD_LCTRL | KMOD_NUM, 0, true},
        {SDLK_KP6, KMOD_LCTRL, 0, true},
        {SDLK_KP8, KMOD_RCTRL | KMOD_RSHIFT, 0, true},
        {SDLK_KP2, KMOD_LCTRL | KMOD_CAPS, 0, true},
        {SDLK_LEFT, KMOD_NONE, 0, false},  // the body, as always
        {SDLK_KP4, KMOD_LSHIFT, 0, false},
        {SDLK_KP9, KMOD_LCTRL, 0, false},  // the arms, as always
        {SDLK_HOME, KMOD_LCTRL, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.sym << " mods " << c.mods);
        EXPECT_EQ(history_key(c.sym, SDLMod(c.mods)), c.history);
        EXPECT_EQ(move_key(c.sym, SDLMod(c.mods)) != nullptr, c.move);
    }
}

}  // namespace
