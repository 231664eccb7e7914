// Undo: the history of changes of the placement, kept small. Before a change
// the whole placement is copied once; after it only the values that differ
// are kept, each as its slot and how much it changed, so a one-pixel move
// costs 8 bytes and 10000 of them well under a megabyte.
#include <deque>
#include <vector>

#include "config.h"

// The placement as numbered slots: the five offsets, then dx and dy of each
// part in each frame, then each frame's duration.
static size_t nparts()
{
    return shape().parts.size();
}

static size_t nshown()  // the slots the picture shows
{
    return noffsets + size_t(animation(0).frames) * nparts() * 2;
}

static size_t nslots()
{
    return nshown() + size_t(animation(0).frames);
}

// Eight bytes a value: a figure of frames_max frames and parts_max parts
// has fewer than 2^31 slots.
struct delta {
    unsigned slot : 31;
    unsigned first : 1;  // the first value of its step
    int change;
};
static_assert(noffsets + (frames_max * parts_max * 2 + frames_max) < (1u << 31), "a slot must fit 31 bits");
static_assert(sizeof(delta) == 8, "a value of a step takes eight bytes");

static std::deque<delta> done;     // steps oldest first, each its values in order
static std::vector<delta> undone;  // steps undone, the last one undone at the back
static size_t steps;               // steps in done
static std::vector<int> before;  // the placement when the change began

static int &slot(size_t k)
{
    if (k < noffsets)
        return *tuneoffsets[k];
    if (k >= nshown())
        return durations[k - nshown()];
    k -= noffsets;
    shift &s = shifts[k / (nparts() * 2)][(k / 2) % nparts()];
    return k % 2 ? s.dy : s.dx;
}

void begin_change()
{
    before.resize(nslots());
    for (size_t k = 0; k < nslots(); k++)
        before[k] = slot(k);
}

static void drop_oldest()
{
    done.pop_front();
    while (!done.empty() && !done.front().first)
        done.pop_front();
    steps--;
}

// The placement changed as the history has it: saved in time, and shown
// unless only durations changed (the frame on show looks the same).
static void changed(Uint32 now, bool shown)
{
    if (shown)
        picture_changed();
    placement_changed(now);
}

bool end_change(Uint32 now)
{
    bool first = true, shown = false;
    const size_t n = nslots(), nshowing = nshown();
    for (size_t k = 0; k < n; k++) {
        const int v = slot(k);
        if (v == before[k])
            continue;
        if (first)
            std::vector<delta>().swap(undone);  // a new change: what was undone is gone
        done.push_back({unsigned(k), first, v - before[k]});
        first = false;
        shown = shown || k < nshowing;
    }
    if (first)
        return false;
    if (++steps > undo_limit)
        drop_oldest();
    changed(now, shown);
    return true;
}

bool undo_change(Uint32 now)
{
    if (done.empty())
        return false;
    delta d;
    bool shown = false;
    do {
        d = done.back();
        done.pop_back();
        slot(d.slot) -= d.change;
        undone.push_back(d);
        shown = shown || d.slot < nshown();
    } while (!d.first);
    steps--;
    changed(now, shown);
    return true;
}

bool redo_change(Uint32 now)
{
    if (undone.empty())
        return false;
    bool shown = false;
    do {
        const delta d = undone.back();
        undone.pop_back();
        slot(d.slot) += d.change;
        done.push_back(d);
        shown = shown || d.slot < nshown();
    } while (!undone.empty() && !undone.back().first);
    steps++;
    changed(now, shown);
    return true;
}

void forget_changes()
{
    std::deque<delta>().swap(done);
    std::vector<delta>().swap(undone);
    steps = 0;
}
