// Waiting: the loop sleeps in one poll() on the X connection, the watcher's
// descriptor and a pipe its signal handler writes to, until the earliest
// moment something is due; without an X connection, in short slices as before.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <SDL/SDL_syswm.h>

#include "config.h"

static Display *display;     // the X connection events come on, or null: slices
static Display *gfxdisplay;  // the one classic SDL draws on (the same on sdl12-compat)
static int wake[2] = {-1, -1};  // the self-pipe: a signal handled writes a byte
static std::array<struct sigaction, 2> chained;  // SDL's handlers, called after ours
static volatile sig_atomic_t signalled;  // SIGINT or SIGTERM came
constexpr std::array<int, 2> quit_signals = {SIGINT, SIGTERM};  // SDL makes these its quit event

static struct sigaction *chained_for(int sig)
{
    for (size_t k = 0; k < quit_signals.size(); k++)
        if (quit_signals[k] == sig)
            return &chained[k];
    return nullptr;
}

static bool handled(const struct sigaction &sa)
{
    if (sa.sa_flags & SA_SIGINFO)
        return sa.sa_sigaction != nullptr;
    return sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN;
}

static void woken(int sig, siginfo_t *info, void *context);

// Ours in place of old, restarting the calls it interrupts as old did.
static void install(int sig, const struct sigaction &old)
{
    struct sigaction ours = {};
    ours.sa_sigaction = woken;
    ours.sa_flags = SA_SIGINFO | (old.sa_flags & SA_RESTART);
    sigemptyset(&ours.sa_mask);
    sigaction(sig, &ours, nullptr);
}

// SDL's handler queues (or, on SDL2, marks for the next pump) the quit event;
// the byte written after it ends a poll() that the signal would otherwise
// have missed, coming just before it, and is written after it so that the
// quit is there to be found when the poll ends on another thread's signal.
// SDL's classic handler puts itself back with signal(): ours goes back after.
static void woken(int sig, siginfo_t *info, void *context)
{
    const int saved = errno;
    signalled = 1;
    const struct sigaction *old = chained_for(sig);
    const bool chaining = old && handled(*old);  // false once stop_wait gave SDL its own back
    if (chaining) {
        if (old->sa_flags & SA_SIGINFO)
            old->sa_sigaction(sig, info, context);
        else
            old->sa_handler(sig);
    }
    const char byte = 0;
    if (write(wake[1], &byte, 1) < 0) {
        // full: a byte already waits, which is all it takes
    }
    if (chaining)
        install(sig, *old);
    errno = saved;
}

// Only where SDL handles the signal: otherwise it ends the process as it always did.
static void chain_signals()
{
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        wake[0] = wake[1] = -1;
        return;
    }
    for (size_t k = 0; k < quit_signals.size(); k++) {
        if (sigaction(quit_signals[k], nullptr, &chained[k]) == 0 && handled(chained[k]))
            install(quit_signals[k], chained[k]);
    }
}

bool quit_signalled()
{
    return signalled != 0;
}

bool start_wait()
{
    chain_signals();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    display = info.info.x11.display;
    gfxdisplay = info.info.x11.gfxdisplay;
    return true;
}

void stop_wait()
{
    for (size_t k = 0; k < quit_signals.size(); k++)
        if (handled(chained[k]))
            sigaction(quit_signals[k], &chained[k], nullptr);
    chained = {};
    for (int &fd : wake) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    display = gfxdisplay = nullptr;
}

// Whether something is already here that poll() would not see: an event in
// SDL's queue, or one a flip read into Xlib's while waiting for its reply.
static bool events_waiting()
{
    if (display) {
        if (gfxdisplay && gfxdisplay != display)
            XFlush(gfxdisplay);
        XFlush(display);
    }
    SDL_PumpEvents();
    SDL_Event event;
    if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0)
        return true;
    return display && XEventsQueued(display, QueuedAfterFlush) > 0;
}

static void drain_wake()
{
    char buf[64];
    while (read(wake[0], buf, sizeof buf) > 0) {
    }
}

void wait_events(Uint32 ms)
{
    if (ms == 0 || events_waiting())
        return;
    if (!display && ms > poll_delay)
        ms = poll_delay;  // no X connection to wake on: look for events this often
    std::array<struct pollfd, 3> fds{};
    nfds_t n = 0;
    const int watched = watch_descriptor();
    for (int fd : {wake[0], watched, display ? ConnectionNumber(display) : -1})
        if (fd >= 0)
            fds[n++] = {fd, POLLIN, 0};
    const int timeout = ms == never_due ? -1 : int(std::min<Uint32>(ms, INT_MAX));
    if (poll(fds.data(), n, timeout) <= 0)
        return;
    for (nfds_t k = 0; k < n; k++) {
        if (!fds[k].revents)
            continue;
        if (fds[k].fd == wake[0])
            drain_wake();
        else if (fds[k].fd == watched)
            watch_told();
    }
}
