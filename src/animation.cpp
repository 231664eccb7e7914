// Animation: which of the figure's animations the window shows.
#include "config.h"

static int on_show;  // the first at start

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
    on_show = a;
}
