// Undo: the history of changes of the tuning, kept small: only the values a
// change made differ are kept, each as its slot and how much it changed, so a
// one-pixel move costs 8 bytes and 10000 of them well under a megabyte.
#include <cstring>
#include <deque>
#include <vector>

#include "config.h"

// The tuning as numbered slots: the five offsets, then each animation's dx
// and dy of each part in each frame and each frame's duration, at the same
// places whatever the figure's shape.
constexpr size_t shift_slots = size_t(frames_max) * parts_max * 2;
constexpr size_t animation_slots = shift_slots + frames_max;

// Eight bytes a value, the animation its step was made in among them.
struct delta {
    unsigned slot : 26;
    unsigned animation : 5;
    unsigned first : 1;  // the first value of its step
    int change;
};
static_assert(noffsets + animations_max * animation_slots < (1u << 26), "a slot must fit 26 bits");
static_assert(animations_max <= 32, "an animation must fit 5 bits");
static_assert(sizeof(delta) == 8, "a value of a step takes eight bytes");

static std::deque<delta> done;     // steps oldest first, each its values in order
static std::vector<delta> undone;  // steps undone, the last one undone at the back
static size_t steps;               // steps in done

static int &slot(tuning_value &t, size_t k)
{
    if (k < noffsets)
        return t.offsets[k];
    k -= noffsets;
    animation_tuning &a = t.animations[k / animation_slots];
    k %= animation_slots;
    if (k >= shift_slots)
        return a.durations[k - shift_slots];
    shift &s = a.shifts[k / (parts_max * 2)][(k / 2) % parts_max];
    return k % 2 ? s.dy : s.dx;
}

static void drop_oldest()
{
    done.pop_front();
    while (!done.empty() && !done.front().first)
        done.pop_front();
    steps--;
}

// Only the animations that changed are looked through, value by value.
void record_step(const tuning_value &before, const tuning_value &after, int animation)
{
    const size_t begun = done.size();
    auto compare = [&](size_t k, int was, int is) {
        if (was != is)
            done.push_back({unsigned(k), unsigned(animation), 0, is - was});
    };
    for (size_t k = 0; k < noffsets; k++)
        compare(k, before.offsets[k], after.offsets[k]);
    for (size_t a = 0; a < after.animations.size() && a < before.animations.size(); a++) {
        const animation_tuning &was = before.animations[a], &is = after.animations[a];
        if (memcmp(&was, &is, sizeof was) == 0)
            continue;
        const size_t base = noffsets + a * animation_slots;
        for (size_t f = 0; f < size_t(frames_max); f++)
            for (size_t p = 0; p < size_t(parts_max); p++) {
                compare(base + (f * parts_max + p) * 2, was.shifts[f][p].dx, is.shifts[f][p].dx);
                compare(base + (f * parts_max + p) * 2 + 1, was.shifts[f][p].dy, is.shifts[f][p].dy);
            }
        for (size_t f = 0; f < size_t(frames_max); f++)
            compare(base + shift_slots + f, was.durations[f], is.durations[f]);
    }
    if (done.size() == begun)
        return;
    done[begun].first = 1;
    std::vector<delta>().swap(undone);  // a new change: what was undone is gone
    if (++steps > undo_limit)
        drop_oldest();
}

// Undo and redo move the tuning without a step of their own, and show the
// animation the step was made in.
static void replay(const delta &d, int way)
{
    slot(change_tuning(), d.slot) += way * d.change;
}

bool undo_change()
{
    if (done.empty())
        return false;
    begin_tuning();
    delta d;
    do {
        d = done.back();
        done.pop_back();
        replay(d, -1);
        undone.push_back(d);
    } while (!d.first);
    steps--;
    show_animation(int(d.animation));
    end_tuning(false);
    return true;
}

bool redo_change()
{
    if (undone.empty())
        return false;
    begin_tuning();
    const int animation = int(undone.back().animation);
    do {
        const delta d = undone.back();
        undone.pop_back();
        replay(d, +1);
        done.push_back(d);
    } while (!undone.empty() && !undone.back().first);
    steps++;
    show_animation(animation);
    end_tuning(false);
    return true;
}

void forget_changes()
{
    std::deque<delta>().swap(done);
    std::vector<delta>().swap(undone);
    steps = 0;
}
