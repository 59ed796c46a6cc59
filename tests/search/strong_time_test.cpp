// How long the strong search may think about one move under a clock.

#include <gtest/gtest.h>

#include <string>

#include "search/strong_limits.h"
#include "search/strong_time.h"

namespace {

StrongLimits clock_limits(int64_t left_ms, int64_t increment_ms, int32_t moves_to_go) {
    StrongLimits limits;
    limits.time_left_ms = left_ms;
    limits.increment_ms = increment_ms;
    limits.moves_to_go = moves_to_go;
    return limits;
}

// A long game where every move takes its planned time and loses the overhead
// on top never runs out of time: with an increment larger than the overhead
// even a move that runs to its hard limit every time does not, and with a
// number of moves per control a move that takes its soft share.
TEST(StrongTime, AGameAtThePlannedTimesNeverFlags) {
    struct Clock {
        int64_t start_ms, increment_ms;
        int32_t moves_to_go; // per control; 0 for the whole game
    };
    const Clock clocks[] = {{10000, 100, 0}, {1000, 20, 0},  {180000, 2000, 0},
                            {300, 50, 0},    {60000, 0, 40}, {5000, 0, 1}};
    for (const Clock &c : clocks) {
        SCOPED_TRACE(std::to_string(c.start_ms) + " + " + std::to_string(c.increment_ms) + " / " +
                     std::to_string(c.moves_to_go));
        int64_t clock = c.start_ms;
        for (int32_t move = 0; move < 300; ++move) {
            const int32_t to_go = c.moves_to_go > 0 ? c.moves_to_go - move % c.moves_to_go : 0;
            StrongLimits limits = clock_limits(clock, c.increment_ms, to_go);
            const TimePlan plan = plan_strong_time(limits);
            ASSERT_TRUE(plan.timed);
            ASSERT_LE(plan.soft_ms, plan.hard_ms);
            clock -= (c.increment_ms > 0 ? plan.hard_ms : plan.soft_ms) + limits.move_overhead_ms;
            ASSERT_GT(clock, 0) << "move " << move;
            clock += c.increment_ms;
            if (to_go == 1) clock += c.start_ms;
        }
    }
}

TEST(StrongTime, LastMoveOfAControlAndFixedTimes) {
    // The last move before the control may use most of what is left; with
    // more moves to go it gets a fair share.
    const TimePlan last = plan_strong_time(clock_limits(6000, 0, 1));
    const TimePlan ten = plan_strong_time(clock_limits(6000, 0, 10));
    EXPECT_GT(last.hard_ms, 2 * ten.hard_ms);
    EXPECT_LT(last.hard_ms, 6000);

    // A fixed time is used whole, less the overhead, and caps a clock's plan.
    StrongLimits fixed;
    fixed.movetime_ms = 500;
    const TimePlan plan = plan_strong_time(fixed);
    EXPECT_TRUE(plan.timed);
    EXPECT_EQ(plan.soft_ms, 500 - fixed.move_overhead_ms);
    EXPECT_EQ(plan.hard_ms, plan.soft_ms);
    StrongLimits both = clock_limits(600, 0, 0);
    both.movetime_ms = 5000;
    EXPECT_LT(plan_strong_time(both).hard_ms, 600);

    // No clock and no fixed time: the search is not timed.
    EXPECT_FALSE(plan_strong_time(StrongLimits{}).timed);
}

} // namespace
