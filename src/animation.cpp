// Animation: which of the figure's animations the window shows, and which one
// the tuning keys, the pointer and the clock act in; A goes to the next,
// Shift+A to the one before, each from its frame 0.
#include "config.h"

static int on_show;         // the first at start
static bool switched;       // since the loop last asked
static bool from_start;     // and the new one starts at its frame 0

int animation_on_show()
{
    return on_show;
}

const animation_shape &animation_shown()
{
    return animation(on_show);
}

void show_animation(int a)
{
    if (a == on_show || a < 0 || a >= animation_count() || a >= int(tuned().animations.size()))
        return;
    on_show = a;
    switched = true;
    forget_absent_part();  // the loop draws the new animation at once (take_switch)
}

bool step_animation(int step)
{
    const int n = animation_count();
    if (n < 2)
        return false;  // a figure of one animation: nothing to go to
    show_animation((on_show + step % n + n) % n);
    from_start = true;
    return true;
}

int take_switch(int seq)
{
    if (!switched)
        return -1;
    const int frame = from_start ? 0 : seq % animation_shown().frames;
    switched = from_start = false;
    return frame;
}

// "  idle" when the figure has several animations; "" for one.
std::string animation_title()
{
    return animation_count() > 1 ? "  " + animation_shown().name : "";
}
