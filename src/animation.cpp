// Animation: which of the figure's animations the window shows, and which one
// the tuning keys, the pointer and the clock act in.
#include "config.h"

static int on_show;

int animation_on_show()
{
    return on_show;
}

void show_animation(int a)
{
    if (a == on_show || a < 0 || a >= int(tuned().animations.size()))
        return;
    on_show = a;
    picture_changed();
}
