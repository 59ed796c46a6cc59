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

// The soft limit of 1000 ms, scaled: by 1.5 just after the best move changed,
// 0.8 after three iterations without a change and 0.6 after six; by 1.3 or 1.8
// more for a score fallen by over 20 or 50; from depth 8 by 1.5 less the best
// move's share of the nodes, within [0.6, 1.3]. An iteration ends the search
// past three quarters of that.
TEST(StrongTime, StopsBetweenIterationsPastTheScaledSoftLimit) {
    struct Case {
        int64_t elapsed_ms;
        int32_t depth, stable, drop;
        uint64_t best_move_nodes, nodes;
        bool stops;
    };
    const Case cases[] = {
        {1100, 5, 0, 0, 50, 100, false}, // a new best move: 1125 ms
        {1130, 5, 0, 0, 50, 100, true},
        {740, 5, 1, 0, 50, 100, false}, // 750 ms
        {760, 5, 1, 0, 50, 100, true},
        {590, 5, 3, 0, 50, 100, false}, // a steady move: 600 ms
        {610, 5, 3, 0, 50, 100, true},
        {460, 5, 6, 0, 50, 100, true},   // 450 ms
        {460, 5, 6, 21, 50, 100, false}, // the score fell: 585 ms
        {590, 5, 6, 21, 50, 100, true},
        {800, 5, 6, 51, 50, 100, false}, // fell far: 810 ms
        {820, 5, 6, 51, 50, 100, true},
        {300, 7, 6, 0, 95, 100, false}, // the share counts from depth 8
        {300, 8, 6, 0, 95, 100, true},  // most nodes on the best move: 270 ms
        {900, 8, 1, 0, 10, 100, false}, // few: at most 1.3 times, 975 ms
        {980, 8, 1, 0, 10, 100, true},
        {980, 8, 1, 0, 0, 0, true}, // no nodes counted: no share, and no division by zero
    };
    StrongLimits limits = clock_limits(100000, 0, 0);
    TimePlan plan = plan_strong_time(limits);
    ASSERT_TRUE(plan.ends_early);
    plan.soft_ms = 1000;
    for (const Case &c : cases) {
        IterationFigures f;
        f.elapsed_ms = c.elapsed_ms;
        f.depth = c.depth;
        f.stable_iterations = c.stable;
        f.score_drop_cp = c.drop;
        f.best_move_nodes = c.best_move_nodes;
        f.nodes = c.nodes;
        EXPECT_EQ(stop_after_iteration(plan, f), c.stops)
            << c.elapsed_ms << " ms, depth " << c.depth << ", stable " << c.stable << ", drop "
            << c.drop << ", nodes " << c.best_move_nodes << "/" << c.nodes;
        // Pondering, no search ends early.
        f.pondering = true;
        EXPECT_FALSE(stop_after_iteration(plan, f));
    }

    // A fixed time is used whole, and an endless search or one with no clock
    // never ends early.
    IterationFigures late;
    late.elapsed_ms = 1000000;
    StrongLimits fixed = limits;
    fixed.movetime_ms = 500;
    StrongLimits endless = limits;
    endless.infinite = true;
    for (const StrongLimits &l : {fixed, endless, StrongLimits{}})
        EXPECT_FALSE(stop_after_iteration(plan_strong_time(l), late));
    EXPECT_TRUE(stop_after_iteration(plan_strong_time(limits), late));
}

} // namespace
