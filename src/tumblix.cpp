// tumblix: plays a looping figure composed from body parts, tunes and exports it.
#include <algorithm>
#include <cstdio>

#include "config.h"

// Everything between SDL_Init and the loop; 0, or the exit status of the step that failed.
static int start_nana(const char *body)
{
    if (open_view() != 0) {
        tell("Couldn't open the window: %s\n", view_error());
        return 1;
    }
    count_held_keys_once();
    watch_figure(body);
    const int status = start_figure(body);
    if (status != 0)
        return status;
    fprintf(stderr, "Loaded nanananananana!\n");
    post_warnings(figure_warnings(), SDL_GetTicks());
    show_title();
    start_wait();
    return 0;
}

// Handles the waiting events; false once the window has been asked to close.
// Pointer motions are followed once, for the last of them: they never queue
// behind drawing.
static bool drain_events()
{
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        pointer_event(event);
        if (event.type == SDL_QUIT)
            running = close_held();
        else if (event.type == SDL_KEYDOWN)
            press_key(event.key.keysym);
    }
    follow_pointer();
    return running;
}

// A message comes or goes: in the title and, with --desktop, over the frame
// on show, drawn again at once, playing or paused.
static void show_message()
{
    show_title();
    if (frame_on_show() >= 0)
        show_frame(frame_on_show());
}

// Paused: the frame on show stays until a step or a change of what it shows,
// and is then redrawn at once.
static void hold_frame(int &seq)
{
    const int step = take_step();
    seq = (seq + step) % shape().frames;
    if (take_redraw() || step) {
        show_frame(seq);
        show_title();  // the title names the frame held
    }
}

static void play_frame(int &seq, Uint32 now)
{
    switch (tick_frame(now, seq)) {
    case frame_start:
    case frame_wait:
        break;
    case frame_draw:
        seq = (seq + 1) % shape().frames;
        show_frame(seq);
        break;
    }
}

// Everything with work at a later time: the loop sleeps until the earliest.
constexpr std::array<Uint32 (*)(Uint32), 5> due_moments = {play_wait, watch_wait, view_wait,
                                                             placement_wait, message_wait};

static Uint32 next_due(Uint32 now)
{
    Uint32 ms = never_due;
    for (auto due_in : due_moments)
        ms = std::min(ms, due_in(now));
    return ms;
}

static void run_nana()
{
    int seq = 0;  // the frame on show, kept in 0 to N - 1
    bool running = true;
    while (running) {
        running = drain_events();
        const Uint32 now = SDL_GetTicks();
        if (check_figure(now))
            picture_changed();
        if (follow_messages(now))
            show_message();
        settle_view(now);
        autosave_placement(now);
        if (saving_changed())
            show_title();  // "(not saved)" while the placement file does not read
        if (paused())
            hold_frame(seq);
        else
            play_frame(seq, now);
        update_strip();
        if (running)
            wait_events(next_due(SDL_GetTicks()));
    }
}

// A wrong command line or figure file ends the run before SDL starts; with
// --desktop (a menu that gave no file, say) it is shown too, if a display can
// be had.
static int refuse_start(int status)
{
    if (desktop && start_video(false) == 0) {
        show_notice();
        SDL_Quit();
    }
    return status;
}

int main(int argc, char *argv[])
{
    guard_streams();
    if (answer_help(argc, argv))
        return 0;
    const char *body = read_options(argc, argv);
    if (!body)
        return refuse_start(4);
    body = enter_figure_folder(body);
    const int shaped = take_shape();
    if (shaped != 0)
        return checkonly || exportonly ? shaped : refuse_start(shaped);
    if (checkonly)
        return check_nana(body);
    if (refuse_overwrite(body) != 0)
        return refuse_start(4);
    if (exportonly)
        return export_batch(body);
    if (start_video() != 0)
        return -1;
    const int status = start_nana(body);
    if (status != 0) {
        unwatch_figure();
        if (desktop)
            show_notice();
        close_view();
        SDL_Quit();
        return status;
    }
    run_nana();
    flush_placement();  // a change not yet saved, on a close or SIGINT or SIGTERM
    keep_unsaved();
    stop_wait();
    unwatch_figure();
    free_figure();
    close_strip();
    close_banner();
    close_view();
    SDL_Quit();
    return 0;
}
