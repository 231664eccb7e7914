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

// Sleeps as long as frame_wait_time says, as the loop does: one sleep per
// frame, each frame 1 ms after it is due, a frame every 100 ms; across both
// boundaries, and after a stall.
TEST(clock, SleepsUntilTheNextFrame)
{
    for (Uint32 from : {Uint32(5000), half - 5000, Uint32(0u - 5000u)}) {
        SCOPED_TRACE(::testing::Message() << "from " << from);
        ticking = false;
        EXPECT_EQ(frame_wait_time(from), 0u) << "before the start";
        std::vector<Uint32> draws;
        Uint32 now = from, sleeps = 0;
        while (Uint32(now - from) <= 10000) {
            switch (tick_frame(now)) {
            case frame_start:
                break;
            case frame_wait: {
                const Uint32 wait = frame_wait_time(now);
                ASSERT_GT(wait, 0u);
                ASSERT_LE(wait, 101u);
                now += wait;
                sleeps++;
                break;
            }
            case frame_draw:
                draws.push_back(now);
                break;
            }
        }
        ASSERT_EQ(draws.size(), 99u);
        EXPECT_EQ(sleeps, 100u);
        for (size_t k = 0; k < draws.size(); k++)
            EXPECT_EQ(Uint32(draws[k] - from), 101u + 100u * k) << "frame " << k;
        // 250 ms late, frames are due at once, then the wait is the rest of a period.
        now += 250;
        EXPECT_EQ(frame_wait_time(now), 0u);
        while (tick_frame(now) == frame_draw) {
        }
        EXPECT_EQ(frame_wait_time(now), Uint32(ticks + 101 - now));
    }
}

}  // namespace
