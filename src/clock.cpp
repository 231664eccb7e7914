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

// The loop sleeps until the next frame is due rather than waking every few
// ms: each wake-up pumps SDL's events, which costs about 0.1 ms (more under
// sdl12-compat), a core's percent at a hundred a second.
Uint32 frame_wait_time(Uint32 now)
{
    const Uint32 since = now - ticks;
    if (!ticking || since > frame_period)
        return 0;
    return frame_period - since + 1;
}
