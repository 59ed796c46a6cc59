// How long the strong search may think about one move under a clock.

#include <gtest/gtest.h>

#include <string>

#include "search/strong_search.h"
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

// The share of the clock: the usual time is a share of what is left plus most of
// the increment, with room for a few times more; a sure move stops sooner than
// an unsettled one.
TEST(StrongTime, UsesAShareOfTheClockAndMoreWhenTheSearchIsUnsettled) {
    const TimePlan plan = plan_strong_time(clock_limits(10000, 100, 0));
    EXPECT_GT(plan.soft_ms, 10000 / 30 + 50);
    EXPECT_LT(plan.soft_ms, 10000 / 10);
    EXPECT_GE(plan.hard_ms, 3 * plan.soft_ms);
    EXPECT_LE(plan.hard_ms, 10000 / 3);

    SearchTrend sure;
    sure.stable_iterations = 8;
    sure.share_known = true;
    sure.best_move_share = 0.95;
    SearchTrend settled;
    settled.stable_iterations = 3;
    SearchTrend changed;
    SearchTrend falling = settled;
    falling.score_drop_cp = 80;
    SearchTrend shared = settled;
    shared.share_known = true;
    shared.best_move_share = 0.2;
    EXPECT_LT(time_scale(sure), time_scale(settled));
    for (const SearchTrend &more : {changed, falling, shared})
        EXPECT_GT(time_scale(more), time_scale(settled));

    // After an iteration: stop past a part of the scaled usual time, never past the hard limit.
    EXPECT_FALSE(time_to_stop(plan, settled, 0));
    EXPECT_TRUE(time_to_stop(plan, settled, plan.soft_ms));
    const int64_t sure_stop = plan.soft_ms * 2 / 5;
    EXPECT_TRUE(time_to_stop(plan, sure, sure_stop));
    EXPECT_FALSE(time_to_stop(plan, falling, sure_stop));
    SearchTrend lost = changed;
    lost.score_drop_cp = 500;
    lost.share_known = true;
    lost.best_move_share = 0.0;
    EXPECT_TRUE(time_to_stop(plan, lost, plan.hard_ms));
}

} // namespace
