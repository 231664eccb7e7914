// Video start: SDL's video on a display the user can see, whichever SDL 1.2
// runs underneath, classic SDL or sdl12-compat (SDL 1.2 on top of SDL2).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"

// sdl12-compat numbers its releases from 1.2.50 on.
bool classic_sdl()
{
    const SDL_version *v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch < 50;
}

static bool named(const char *var)
{
    const char *value = getenv(var);
    return value && *value;
}

// Drivers that draw where nobody looks; SDL2 falls back on them by itself.
static bool shows_nothing()
{
    char name[32] = "";
    SDL_VideoDriverName(name, sizeof name);
    for (const char *unseen : unseen_drivers)
        if (strcmp(name, unseen) == 0)
            return true;
    return false;
}

static void hint(const char *var, const char *value)
{
    if (!named(var))
        setenv(var, value, 1);
}

// What sdl12-compat does by default and the program does not want, unless
// the user says otherwise. It places its first window in the middle of the
// screen and keeps that corner as the window grows with the zoom, so a larger
// view hangs off the screen; at the top left corner, where classic SDL puts
// it, every zoom that fits the screen shows whole. And it shows each frame
// through OpenGL, which costs ten times what the frame does (a millisecond a
// frame where mesa draws it in software), where a plain copy to the window is
// all a view the program scales itself needs.
static void hint_sdl2()
{
    if (classic_sdl())
        return;
    if (!named("SDL_VIDEO_CENTERED"))
        hint("SDL_VIDEO_WINDOW_POS", window_corner);
    hint("SDL_FRAMEBUFFER_ACCELERATION", "0");
    hint("SDL_RENDER_DRIVER", "software");
}

// Without a display classic SDL would fall back to a text-mode driver that
// draws into the terminal (or, with TERM unset, end the process inside
// SDL_Init), and SDL2 to one that draws nowhere: naming X11 for classic SDL,
// and refusing an unseen driver that the user did not name, make a missing
// display a plain failure. SDL2 finds its own way to the desktop (X11 or
// Wayland).
int start_video(bool say_why)
{
    const bool chosen = named("SDL_VIDEODRIVER");
    const char *driver = getenv("SDL_VIDEODRIVER");
    const bool x11 = !chosen || strcmp(driver, "x11") == 0;
    if (!chosen && classic_sdl())
        setenv("SDL_VIDEODRIVER", "x11", 1);
    hint_sdl2();
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        if (chosen || !shows_nothing())
            return 0;
        SDL_Quit();
    } else if (!x11) {
        if (say_why)
            fprintf(stderr, "Couldn't start video: %s\n", SDL_GetError());
        return -1;
    }
    if (say_why)
        fprintf(stderr, "Couldn't start video: no display (set DISPLAY, or run under Xvfb)\n");
    return -1;
}
