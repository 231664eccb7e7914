// Frame clock: a frame is due each time more than one period has passed since the mark.
#include "config.h"

bool ticking;
Uint32 ticks;

// The mark moves by exactly one period per frame, so frames missed during a
// stall are drawn back to back; unsigned arithmetic crosses the 2^32 ms wrap.
frame_step tick_frame(Uint32 now)
{
    if (!ticking) {
        ticking = true;
        ticks = now;
        return frame_start;
    }
    if (Uint32(now - ticks) <= frame_period)
        return frame_wait;
    ticks += frame_period;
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

// A frame is due once more than a period has passed since the mark; before
// the first, at once.
Uint32 clock_wait(Uint32 now)
{
    if (!ticking)
        return 0;
    return time_left(now, ticks, frame_period + 1);
}
