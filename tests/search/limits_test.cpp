// The time one move may take under a clock.

#include <gtest/gtest.h>

#include "search/limits.h"

namespace {

int32_t more(int32_t ms) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{ms} * 3 / 2, INT32_MAX));
}

TEST(PlanMoveTime, StaysInsideTheClockAndGrowsWithEveryGivenTime) {
    struct Clock {
        int32_t own, increment, moves_to_go;
    };
    const Clock clocks[] = {
        {1000, 10, 0},    {60, 10, 0},       {20, 0, 0},   {1, 1000, 0},
        {300000, 0, 40},  {300000, 2000, 0}, {5000, 0, 1}, {INT32_MAX, INT32_MAX, 0},
        {100000, 0, 1000}};
    for (const Clock &c : clocks) {
        SCOPED_TRACE(std::to_string(c.own) + " + " + std::to_string(c.increment) + " / " +
                     std::to_string(c.moves_to_go));
        const MoveTime time = plan_move_time(c.own, c.increment, c.moves_to_go);
        EXPECT_GE(time.start_before_ms, 0);
        EXPECT_LE(time.start_before_ms, time.hard_ms);
        // Half the clock stays, whatever the increment promises.
        EXPECT_LE(time.hard_ms, c.own / 2);

        EXPECT_GE(plan_move_time(more(c.own), c.increment, c.moves_to_go).hard_ms, time.hard_ms);
        EXPECT_GE(plan_move_time(c.own, more(c.increment), c.moves_to_go).hard_ms, time.hard_ms);
        if (c.moves_to_go > 0) {
            EXPECT_LE(plan_move_time(c.own, c.increment, c.moves_to_go + 10).hard_ms, time.hard_ms);
        }
    }
}

TEST(PlanMoveTime, SpendsAFairShareOfAGame) {
    // A minute for the whole game: a move takes a little over a second to start
    // its last iteration, never most of the clock.
    const MoveTime minute = plan_move_time(60000, 0, 0);
    EXPECT_GT(minute.start_before_ms, 500);
    EXPECT_LT(minute.hard_ms, 10000);
    // The last move before the time control may use more.
    EXPECT_GT(plan_move_time(60000, 0, 1).hard_ms, minute.hard_ms * 3);
    // A clock already run out, or given as negative, plans no time at all.
    for (const int32_t own : {0, -5, INT32_MIN}) {
        const MoveTime none = plan_move_time(own, 0, 0);
        EXPECT_EQ(none.hard_ms, 0);
        EXPECT_EQ(none.start_before_ms, 0);
    }
}

TEST(PlanMoveTime, MoveOverheadStaysOnTheClock) {
    // Whatever the plan, a move that takes its hard time plus the overhead in transit
    // leaves the fixed reserve, as long as the clock holds twice both.
    for (const int32_t own : {1000, 5000, 60000})
        for (const int32_t overhead : {0, 10, 200, 450}) {
            SCOPED_TRACE(std::to_string(own) + " ms, overhead " + std::to_string(overhead));
            const MoveTime time = plan_move_time(own, 0, 1, overhead);
            EXPECT_GE(own - time.hard_ms - overhead, 50);
            if (overhead > 0) {
                EXPECT_LT(time.hard_ms, plan_move_time(own, 0, 1, 0).hard_ms);
            }
        }
}

} // namespace
