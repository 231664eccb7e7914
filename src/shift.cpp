// Shifts: each part's own shift in each frame, on top of the five offsets,
// and the part that Tab has chosen for moving.
#include <algorithm>

#include "config.h"

static int chosen = -1;  // the part the move keys move; none at start

void choose_part(int step)
{
    const int nparts = int(shape().parts.size());
    if (chosen < 0)
        chosen = step > 0 ? 0 : nparts - 1;
    else
        chosen = (chosen + step % nparts + nparts) % nparts;
}

int chosen_part()
{
    return chosen;
}

void pick_part(int part)
{
    chosen = part >= 0 && part < int(shape().parts.size()) ? part : -1;
}

// How far each shift of frames first..last may move one way (d): as far as
// the nearest to placement_limit may go. Shifts stay within it, so no sum overflows.
static int allowed(const animation_tuning &t, int part, int first, int last, int d, int shift::*axis)
{
    int lo = -placement_limit, hi = placement_limit;
    for (int i = first; i <= last; i++) {
        const int v = t.shifts[size_t(i)][size_t(part)].*axis;
        lo = std::max(lo, -placement_limit - v);
        hi = std::min(hi, placement_limit - v);
    }
    return lo <= hi ? std::clamp(d, lo, hi) : 0;
}

// A move in every frame stops where the first frame reaches the limit, so
// the frames keep their spacing; a key's single step there moves nothing.
bool move_part(animation_tuning &t, int part, int frame, int dx, int dy)
{
    const int n = shape().frames;
    if (part < 0 || part >= int(shape().parts.size()))
        return false;
    const int first = frame < 0 ? 0 : (frame % n + n) % n;
    const int last = frame < 0 ? n - 1 : first;
    dx = allowed(t, part, first, last, dx, &shift::dx);
    dy = allowed(t, part, first, last, dy, &shift::dy);
    if (dx == 0 && dy == 0)
        return false;
    for (int i = first; i <= last; i++) {
        shift &s = t.shifts[size_t(i)][size_t(part)];
        s.dx += dx;
        s.dy += dy;
    }
    return true;
}
