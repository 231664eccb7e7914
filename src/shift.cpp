// Shifts: each part's own shift in each frame, on top of the five offsets,
// and the part that Tab has chosen for moving.
#include <cstdlib>

#include "config.h"

std::array<std::array<shift, parts_max>, frames_max> shifts;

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

static bool within(const shift &s, int dx, int dy)
{
    return std::abs(s.dx + dx) <= placement_limit && std::abs(s.dy + dy) <= placement_limit;
}

// dx and dy are single steps, so a shift never passes the limit by more than
// one and the sums cannot overflow. A move in every frame is refused whole
// if any frame would pass it, so the frames keep their spacing.
bool move_part(int part, int frame, int dx, int dy)
{
    const int n = shape().frames;
    if (part < 0 || part >= int(shape().parts.size()))
        return false;
    const int first = frame < 0 ? 0 : (frame % n + n) % n;
    const int last = frame < 0 ? n - 1 : first;
    for (int i = first; i <= last; i++)
        if (!within(shifts[size_t(i)][size_t(part)], dx, dy))
            return false;
    for (int i = first; i <= last; i++) {
        shift &s = shifts[size_t(i)][size_t(part)];
        s.dx += dx;
        s.dy += dy;
    }
    return true;
}
