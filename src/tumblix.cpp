// tumblix: plays an eight-frame figure composed from body parts, tunes and exports it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config.h"

// Everything between SDL_Init and the loop; 0, or the exit status of the step that failed.
static int start_nana(const char *body)
{
    if (open_view() != 0) {
        fprintf(stderr, "Couldn't open the window: %s\n", view_error());
        return 1;
    }
    watch_figure(body);
    const int status = load_figure(body);
    if (status != 0)
        return status;
    fputs(figure_warnings(), stderr);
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
        else if (event.type == SDL_KEYDOWN)
            press_key(event.key.keysym);
    }
    return running;
}

static void run_nana()
{
    int seq = 0;  // only the low three bits matter, so it is kept in 0..7
    bool running = true;
    while (running) {
        running = drain_events();
        const Uint32 now = SDL_GetTicks();
        check_figure(now);
        settle_view(now);
        switch (tick_frame(now)) {
        case frame_start:
            break;
        case frame_wait:
            SDL_Delay(std::min(frame_wait_time(now), view_wait_time(now)));
            break;
        case frame_draw:
            seq = (seq + 1) & 7;
            show_frame(seq);
            break;
        }
    }
}

int main(int argc, char *argv[])
{
    if (answer_help(argc, argv))
        return 0;
    if (argc != 2) {
        fprintf(stderr, "Syntax:  tumblix bgnd.bmp\n");
        return 4;
    }
    if (start_video() != 0)
        return -1;
    const int status = start_nana(argv[1]);
    if (status != 0) {
        close_view();
        SDL_Quit();
        return status;
    }
    run_nana();
    free_figure();
    close_view();
    SDL_Quit();
    return 0;
}
