// Frame clock: when a frame is due, how the mark moves, and the 2^31 and 2^32 ms boundaries.
#include <vector>

#include <gtest/gtest.h>

#include "tumblix.h"

namespace {

struct step {
    Uint32 now;
    frame_step want;
    Uint32 mark;  // ticks after the call
};

const Uint32 half = 0x80000000u;  // 2^31 ms, where ticks turns negative read as signed

TEST(clock, StartsWaitsDrawsAndCatchesUp)
{
    struct {
        const char *name;
        std::vector<step> steps;
    } cases[] = {
        {"100 ms waits, 101 draws, the mark moves by 100",
         {{5000, frame_start, 5000}, {5000, frame_wait, 5000}, {5100, frame_wait, 5000},
          {5101, frame_draw, 5100}, {5101, frame_wait, 5100}, {5200, frame_wait, 5100},
          {5230, frame_draw, 5200}, {5230, frame_wait, 5200}, {5301, frame_draw, 5300}}},
        {"a start at 0 is a start like any other",
         {{0, frame_start, 0}, {100, frame_wait, 0}, {101, frame_draw, 100}}},
        {"a start at 2^32 - 1, the old not-started mark",
         {{0xffffffffu, frame_start, 0xffffffffu}, {0xffffffffu, frame_wait, 0xffffffffu},
          {99, frame_wait, 0xffffffffu}, {100, frame_draw, 99}, {100, frame_wait, 99}}},
        {"a 450 ms stall draws four frames back to back",
         {{1000, frame_start, 1000}, {1450, frame_draw, 1100}, {1450, frame_draw, 1200},
          {1450, frame_draw, 1300}, {1450, frame_draw, 1400}, {1450, frame_wait, 1400},
          {1500, frame_wait, 1400}, {1501, frame_draw, 1500}}},
        {"a stall of exactly 400 ms draws three",
         {{1000, frame_start, 1000}, {1400, frame_draw, 1100}, {1400, frame_draw, 1200},
          {1400, frame_draw, 1300}, {1400, frame_wait, 1300}}},
        {"across 2^31 the clock keeps drawing",
         {{half - 150, frame_start, half - 150}, {half - 49, frame_draw, half - 50},
          {half + 51, frame_draw, half + 50}, {half + 100, frame_wait, half + 50},
          {half + 151, frame_draw, half + 150}, {half + 151, frame_wait, half + 150}}},
        {"a start just past 2^31",
         {{half + 1, frame_start, half + 1}, {half + 50, frame_wait, half + 1},
          {half + 102, frame_draw, half + 101}}},
        {"across the 2^32 wrap, no burst and no freeze",
         {{0xffffff88u, frame_start, 0xffffff88u}, {0xffffffecu, frame_wait, 0xffffff88u},
          {0xffffffedu, frame_draw, 0xffffffecu}, {0x50, frame_wait, 0xffffffecu},
          {0x51, frame_draw, 0x50}, {0x51, frame_wait, 0x50}, {0xb5, frame_draw, 0xb4}}},
        {"a stall across the wrap catches up and stops",
         {{0xffffff00u, frame_start, 0xffffff00u}, {0x30, frame_draw, 0xffffff64u},
          {0x30, frame_draw, 0xffffffc8u}, {0x30, frame_draw, 0x2c}, {0x30, frame_wait, 0x2c}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ticking = false;
        for (size_t k = 0; k < c.steps.size(); k++) {
            const step &s = c.steps[k];
            EXPECT_EQ(tick_frame(s.now), s.want) << "step " << k << " at " << s.now;
            EXPECT_EQ(ticks, s.mark) << "step " << k << " at " << s.now;
        }
    }
}

// Polls every 10 ms as the loop does, without a pause after a frame, for
// ten seconds around each boundary: a frame every 100 ms of simulated time.
TEST(clock, KeepsItsPaceAcrossBothBoundaries)
{
    for (Uint32 from : {half - 5000, Uint32(0u - 5000u)}) {
        SCOPED_TRACE(::testing::Message() << "from " << from);
        ticking = false;
        std::vector<Uint32> draws;
        Uint32 now = from;
        for (Uint32 passes = 0; Uint32(now - from) <= 10000; passes++) {
            ASSERT_LT(passes, 100000u) << "the loop never sleeps";
            switch (tick_frame(now)) {
            case frame_start:
                ASSERT_EQ(now, from) << "restarted";
                break;
            case frame_wait:
                now += 10;
                break;
            case frame_draw:
                ASSERT_TRUE(draws.empty() || draws.back() != now) << "two frames at " << now;
                draws.push_back(now);
                break;
            }
        }
        ASSERT_EQ(draws.size(), 99u);
        EXPECT_EQ(Uint32(draws.front() - from), 110u);
        for (size_t k = 1; k < draws.size(); k++) {
            const Uint32 gap = draws[k] - draws[k - 1];
            EXPECT_TRUE(gap == 100 || gap == 110) << gap << " ms before the frame at " << draws[k];
        }
    }
}

TEST(clock, SaysHowLongUntilTheNextFrame)
{
    struct {
        bool ticking;
        Uint32 mark, now, want;
    } cases[] = {
        {false, 0, 5000, 0},                 // not started: at once
        {true, 5000, 5000, 101},             // a frame is due once more than 100 ms passed
        {true, 5000, 5050, 51},
        {true, 5000, 5100, 1},
        {true, 5000, 5101, 0},
        {true, 5000, 5450, 0},               // behind after a stall: at once, to catch up
        {true, half - 30, half + 20, 51},    // across 2^31
        {true, 0xffffffecu, 0x10, 65},       // across the 2^32 wrap
        {true, 0xffffffecu, 0x51, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "mark " << c.mark << ", now " << c.now);
        ticking = c.ticking;
        ticks = c.mark;
        EXPECT_EQ(clock_wait(c.now), c.want);
    }
}

// A loop that sleeps exactly as long as the clock says, across both
// boundaries, draws every frame 100 ms after the last and none between; after
// a 450 ms stall (an export, say) it draws the four frames owed at once and
// the next on the old pace, 100 ms after the last frame's mark.
TEST(clock, WaitingAsToldKeepsThePaceAndCatchesUp)
{
    for (Uint32 from : {half - 5000, Uint32(0u - 5000u)}) {
        SCOPED_TRACE(::testing::Message() << "from " << from);
        ticking = false;
        std::vector<Uint32> draws;
        Uint32 now = from;
        bool stalled = false;
        for (int passes = 0; Uint32(now - from) <= 10000; passes++) {
            ASSERT_LT(passes, 1000) << "the loop spins";
            const frame_step step = tick_frame(now);
            EXPECT_NE(step, frame_wait) << "woken early at " << now;
            if (step == frame_draw)
                draws.push_back(now);
            if (draws.size() == 50 && !stalled) {
                stalled = true;
                now += 450;
            }
            now += clock_wait(now);
        }
        ASSERT_EQ(draws.size(), 99u);
        EXPECT_EQ(Uint32(draws.front() - from), 101u);
        for (size_t k = 1; k < draws.size(); k++) {
            const Uint32 gap = draws[k] - draws[k - 1];
            const Uint32 want = k == 50 ? 450 : k > 50 && k < 54 ? 0 : k == 54 ? 50 : 100;
            EXPECT_EQ(gap, want) << "before frame " << k;
        }
    }
}

}  // namespace
