// Frame clock: each frame stays on show for its own duration; the next is due
// once more than that has passed since the mark.
#include "config.h"

bool ticking;
Uint32 ticks;

static int timed;  // the frame whose duration runs from the mark

// Any frame number as one of the loop's, 0 to N - 1.
static int loop_frame(int frame)
{
    const int n = shape().frames;
    return (frame % n + n) % n;
}

static Uint32 duration(int frame)
{
    return Uint32(tuned_animation().durations[size_t(loop_frame(frame))]);
}

// The mark moves by exactly the duration of the frame that was on show, so
// frames missed during a stall are drawn back to back; unsigned arithmetic
// crosses the 2^32 ms wrap. A draw puts the next frame on show: its
// duration runs from the new mark.
frame_step tick_frame(Uint32 now, int frame)
{
    timed = loop_frame(frame);
    if (!ticking) {
        ticking = true;
        ticks = now;
        return frame_start;
    }
    if (Uint32(now - ticks) <= duration(frame))
        return frame_wait;
    ticks += duration(frame);
    timed = loop_frame(frame + 1);
    return frame_draw;
}

// After a pause the loop plays on from now: the time paused is not owed.
void restart_clock(Uint32 now)
{
    ticking = true;
    ticks = now;
}

// Across the wrap of SDL's 32-bit clock too.
Uint32 time_left(Uint32 now, Uint32 since, Uint32 period)
{
    const Uint32 passed = now - since;
    return passed >= period ? 0 : period - passed;
}

// A frame is due once more than its duration has passed since the mark;
// before the first, at once.
Uint32 clock_wait(Uint32 now)
{
    if (!ticking)
        return 0;
    return time_left(now, ticks, duration(timed) + 1);
}

static bool within(int ms)
{
    return ms >= duration_min && ms <= duration_max;
}

// A change of every frame is refused whole if any frame would leave the
// range, so the frames keep their proportions.
bool retime(animation_tuning &t, int frame, int step)
{
    const int first = frame < 0 ? 0 : loop_frame(frame);
    const int last = frame < 0 ? shape().frames - 1 : first;
    for (int i = first; i <= last; i++)
        if (!within(t.durations[size_t(i)] + step))
            return false;
    for (int i = first; i <= last; i++)
        t.durations[size_t(i)] += step;
    return true;
}
