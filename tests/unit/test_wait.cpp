// The loop's wait without an X connection (SDL's dummy driver): it still
// returns, in short slices, and SIGINT and SIGTERM still become SDL's quit
// event, as often as they come, with SDL's own handlers back after.
#include <csignal>

#include "config.h"
#include "support.h"

namespace {

class waiting : public display {};

struct sigaction handler_of(int sig)
{
    struct sigaction sa = {};
    sigaction(sig, nullptr, &sa);
    return sa;
}

int quit_events()
{
    int n = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        n += event.type == SDL_QUIT;
    return n;
}

TEST_F(waiting, WithoutAnXConnectionSleepsInSlices)
{
    EXPECT_FALSE(start_wait());
    // With nothing due the wait still ends: a dummy display wakes nobody.
    for (Uint32 ms : {Uint32(0), Uint32(1), poll_delay, Uint32(60000), never_due})
        wait_events(ms);
    stop_wait();
}

TEST_F(waiting, QuitSignalsBecomeSdlsQuitEvent)
{
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        const struct sigaction sdls = handler_of(sig);
        ASSERT_NE(sdls.sa_handler, SIG_DFL) << "SDL handles the signal";
        start_wait();
        // Twice: SDL's classic handler puts itself back in place of the one before.
        for (int k = 0; k < 2; k++) {
            raise(sig);
            wait_events(never_due);
            EXPECT_EQ(quit_events(), 1) << "signal " << k + 1;
            EXPECT_NE(handler_of(sig).sa_handler, sdls.sa_handler) << "the wait's handler is gone";
        }
        stop_wait();
        EXPECT_EQ(handler_of(sig).sa_handler, sdls.sa_handler);
    }
}

// A signal SDL does not handle keeps its own disposition: ignored stays ignored.
TEST_F(waiting, LeavesSignalsSdlDoesNotHandle)
{
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &ignore, &before);
    start_wait();
    EXPECT_EQ(handler_of(SIGTERM).sa_handler, SIG_IGN);
    raise(SIGTERM);
    wait_events(never_due);
    EXPECT_EQ(quit_events(), 0);
    stop_wait();
    EXPECT_EQ(handler_of(SIGTERM).sa_handler, SIG_IGN);
    sigaction(SIGTERM, &before, nullptr);
}

}  // namespace
