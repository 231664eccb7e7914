// Animation: which of the figure's animations the window shows; A goes to the
// next, Shift+A to the one before, each starting at its frame 0.
#include "config.h"

static int on_show;     // the first at start
static bool switched;  // since the loop last asked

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
    switched = switched || a != on_show;
    on_show = a;
}

bool step_animation(int step)
{
    const int n = animation_count();
    if (n < 2)
        return false;  // a figure of one animation: nothing to go to
    show_animation((on_show + step % n + n) % n);
    return true;
}

bool take_switch()
{
    const bool was = switched;
    switched = false;
    return was;
}

// "  idle" when the figure has several animations; "" for one.
std::string animation_title()
{
    return animation_count() > 1 ? "  " + animation_shown().name : "";
}
