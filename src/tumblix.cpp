// tumblix: plays an eight-frame figure composed from body parts, tunes and exports it.
#include <cstdio>

#include "config.h"

static SDL_Surface *screen;  // the window's surface, SDL's to free

// Everything between SDL_Init and the loop; 0, or the exit status of the step that failed.
static int start_nana(const char *body)
{
    screen = SDL_SetVideoMode(win_w, win_h, win_bpp, SDL_ANYFORMAT);
    if (!screen)
        return 1;
    SDL_WM_SetCaption(win_title, win_title);
    watch_figure(body);
    const int status = load_figure(body);
    if (status != 0)
        return status;
    fprintf(stderr, "Loaded nanananananana!\n");
    return 0;
}

// Handles the waiting events; false once the window has been asked to close.
static bool drain_events()
{
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            running = false;
        else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == export_key) {
            save_nana();
            save_placement();
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == reload_key)
            reload_figure();
        else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == placement_key)
            load_placement();
        else if (event.type == SDL_KEYDOWN)
            tune_nana(event.key.keysym.sym);
    }
    return running;
}

static void run_nana()
{
    int seq = 0;  // only the low three bits matter, so it is kept in 0..7
    bool running = true;
    while (running) {
        running = drain_events();
        show_placement();
        check_figure(SDL_GetTicks());
        switch (tick_frame(SDL_GetTicks())) {
        case frame_start:
            break;
        case frame_wait:
            SDL_Delay(poll_delay);
            break;
        case frame_draw:
            seq = (seq + 1) & 7;
            blit_nana(screen, seq);
            SDL_Flip(screen);
            break;
        }
    }
}

int main(int argc, char *argv[])
{
    if (argc != 2) {
        fprintf(stderr, "Syntax:  tumblix bgnd.bmp\n");
        return 4;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return -1;
    const int status = start_nana(argv[1]);
    if (status != 0) {
        SDL_Quit();
        return status;
    }
    run_nana();
    free_figure();
    SDL_Quit();
    return 0;
}
