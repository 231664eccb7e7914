// Frame clock: when a frame is due, how the mark moves, and the 2^31 and 2^32 ms boundaries.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "support.h"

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
            EXPECT_EQ(tick_frame(s.now, 0), s.want) << "step " << k << " at " << s.now;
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
            switch (tick_frame(now, 0)) {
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
            const frame_step step = tick_frame(now, 0);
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

// Each frame waits its own duration, more than it strictly, from the mark;
// the mark moves by the duration of the frame that was on show, so a stall
// is caught up frame by frame at their own lengths.
TEST(clock, EachFrameWaitsItsOwnDuration)
{
    struct {
        const char *name;
        std::array<int, 8> ms;
        std::vector<step> steps;  // frame k of the loop is the one on show at step k's frame
    } cases[] = {
        {"150, 40, then 100 ms: due just past each",
         {150, 40, 100, 100, 100, 100, 100, 100},
         {{1000, frame_start, 1000}, {1150, frame_wait, 1000}, {1151, frame_draw, 1150},
          {1190, frame_wait, 1150}, {1191, frame_draw, 1190}, {1290, frame_wait, 1190},
          {1291, frame_draw, 1290}}},
        {"the shortest and the longest",
         {20, 2000, 100, 100, 100, 100, 100, 100},
         {{0, frame_start, 0}, {21, frame_draw, 20}, {2020, frame_wait, 20},
          {2021, frame_draw, 2020}}},
        {"a stall draws the frames owed, each moving the mark by its own",
         {150, 40, 300, 100, 100, 100, 100, 100},
         {{1000, frame_start, 1000}, {1600, frame_draw, 1150}, {1600, frame_draw, 1190},
          {1600, frame_draw, 1490}, {1600, frame_draw, 1590}, {1600, frame_wait, 1590}}},
        {"across the 2^32 wrap",
         {250, 30, 100, 100, 100, 100, 100, 100},
         {{0xffffff80u, frame_start, 0xffffff80u}, {0x7a, frame_wait, 0xffffff80u},
          {0x7b, frame_draw, 0x7a}, {0x98, frame_wait, 0x7a}, {0x99, frame_draw, 0x98}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        retune([&c](tuning_value &t) { std::copy(c.ms.begin(), c.ms.end(), t.animations[0].durations.begin()); });
        ticking = false;
        int frame = 0;
        for (size_t k = 0; k < c.steps.size(); k++) {
            const step &s = c.steps[k];
            const frame_step got = tick_frame(s.now, frame);
            EXPECT_EQ(got, s.want) << "step " << k << " at " << s.now;
            EXPECT_EQ(ticks, s.mark) << "step " << k << " at " << s.now;
            if (got == frame_draw)
                frame = (frame + 1) & 7;
        }
    }
    retune([](tuning_value &t) { t.animations[0].durations.fill(100); });
}

// The wait is for the duration of the frame last given to tick_frame.
TEST(clock, SaysHowLongTheFrameOnShowHasLeft)
{
    struct {
        int frame, ms;
        Uint32 now, want;
    } cases[] = {
        {3, 150, 5000, 151}, {3, 150, 5150, 1}, {3, 150, 5151, 0},
        {6, 40, 5000, 41},   {6, 40, 5040, 1},  {6, 40, 5041, 0},
        {2, 2000, 5500, 1501},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "frame " << c.frame << " of " << c.ms << " ms, now " << c.now);
        retune([&c](tuning_value &t) {
            t.animations[0].durations.fill(100);
            t.animations[0].durations[size_t(c.frame)] = c.ms;
        });
        ticking = true;
        ticks = 5000;
        ASSERT_EQ(tick_frame(5000, c.frame), frame_wait);
        EXPECT_EQ(clock_wait(c.now), c.want);
    }
    retune([](tuning_value &t) { t.animations[0].durations.fill(100); });
}

// A loop that sleeps exactly as long as the clock says draws each frame the
// duration of the one before it after that one, round the loop, and after a
// stall catches up the frames owed at their own lengths.
TEST(clock, WaitingAsToldGivesEachFrameItsDuration)
{
    retune([](tuning_value &t) { t.animations[0].durations = {100, 150, 400, 20, 100, 2000, 40, 100}; });
    const std::array<int, frames_max> &durations = tuned_animation().durations;
    for (Uint32 from : {Uint32(5000), Uint32(0u - 1000u)}) {
        SCOPED_TRACE(::testing::Message() << "from " << from);
        ticking = false;
        int frame = 0;
        std::vector<Uint32> draws;
        std::vector<int> shown;
        Uint32 now = from;
        for (int passes = 0; draws.size() < 24; passes++) {
            ASSERT_LT(passes, 1000) << "the loop spins";
            const frame_step step = tick_frame(now, frame);
            EXPECT_NE(step, frame_wait) << "woken early at " << now;
            if (step == frame_draw) {
                frame = (frame + 1) & 7;
                draws.push_back(now);
                shown.push_back(frame);
            }
            if (draws.size() == 10 && now == draws.back())
                now += 700;  // a stall while frame 2 is on show, the second time round
            else
                now += clock_wait(now);
        }
        EXPECT_EQ(Uint32(draws.front() - from), 101u);  // frame 0's 100 ms, then frame 1
        ASSERT_EQ(shown[9], 2);
        for (size_t k = 1; k < draws.size(); k++) {
            // The stall ends past the times of frames 3, 4 and 5: they are
            // drawn at once, and frame 6 when it was due, 2520 ms after 2.
            const Uint32 want = k == 10 ? 700 : k == 11 || k == 12 ? 0 : k == 13 ? 2520 - 700
                                : Uint32(durations[size_t(shown[k - 1])]);
            EXPECT_EQ(draws[k] - draws[k - 1], want) << "before frame " << shown[k];
        }
    }
    retune([](tuning_value &t) { t.animations[0].durations.fill(100); });
}

// ] and [ stop at 20 and 2000 ms; every frame at once is refused whole when
// any one would leave the range.
TEST(clock, DurationsStayWithinTheirRange)
{
    struct {
        const char *name;
        int start;  // frame 5's duration; the others 100
        int frame;  // -1 for every frame
        int step;
        bool changes;
    } cases[] = {
        {"longer", 100, 5, +10, true},
        {"shorter", 100, 5, -10, true},
        {"up to 2000", 1990, 5, +10, true},
        {"not past 2000", 2000, 5, +10, false},
        {"down to 20", 30, 5, -10, true},
        {"not below 20", 20, 5, -10, false},
        {"another frame is not held back", 2000, 4, +10, true},
        {"every frame", 100, -1, +10, true},
        {"every frame: refused whole if one would pass 2000", 2000, -1, +10, false},
        {"every frame: refused whole if one would fall below 20", 20, -1, -10, false},
        {"every frame: away from the edge", 20, -1, +10, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        animation_tuning t = usual_tuning().animations[0];
        std::array<int, frames_max> &durations = t.durations;
        durations[5] = c.start;
        EXPECT_EQ(retime(t, c.frame, c.step), c.changes);
        EXPECT_EQ(durations[5], c.changes && c.frame != 4 ? c.start + c.step : c.start);
        EXPECT_EQ(durations[0], c.changes && c.frame < 0 ? 100 + c.step : 100);
        EXPECT_EQ(durations[4], c.changes && c.frame != 5 ? 100 + c.step : 100);
    }
}

}  // namespace
