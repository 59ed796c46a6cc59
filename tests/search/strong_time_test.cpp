// How long the strong search may think about one move under a clock, and
// what the time pondered counts for after a ponderhit.

#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "platform/platform.h"
#include "search/strong_limits.h"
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

// Says "pondering" until a time has passed on the wall clock, then lets the
// search go on under its clock, counting the polls from then on.
class PonderFor : public StrongPoll {
  public:
    explicit PonderFor(uint32_t ms) : until_(clock_ms() + ms) {}
    PollAnswer poll() override {
        if (!hit_ && static_cast<int32_t>(clock_ms() - until_) < 0) return PollAnswer::PONDERING;
        hit_ = true;
        ++polls_after_hit;
        return PollAnswer::GO_ON;
    }
    int polls_after_hit = 0;

  private:
    uint32_t until_;
    bool hit_ = false;
};

// A long game where every move runs to its hard limit and loses the overhead
// on top never runs out of time: with an increment larger than the overhead the
// increment carries it, and before a control the overhead is kept aside for
// every move to go.
TEST(StrongTime, AGameAtTheHardLimitsNeverFlags) {
    struct Clock {
        int64_t start_ms, increment_ms;
        int32_t moves_to_go; // per control; 0 for the whole game
    };
    const Clock clocks[] = {{10000, 100, 0}, {1000, 20, 0},  {180000, 2000, 0}, {300, 50, 0},
                            {60000, 0, 40},  {10000, 0, 40}, {1000, 0, 40},     {500, 0, 10},
                            {60000, 0, 2},   {5000, 0, 1},   {10000, 100, 40}};
    for (const Clock &c : clocks) {
        SCOPED_TRACE(std::to_string(c.start_ms) + " + " + std::to_string(c.increment_ms) + " / " +
                     std::to_string(c.moves_to_go));
        int64_t clock = c.start_ms;
        for (int32_t move = 0; move < 300; ++move) {
            const int32_t to_go = c.moves_to_go > 0 ? c.moves_to_go - move % c.moves_to_go : 0;
            StrongLimits limits = clock_limits(clock, c.increment_ms, to_go);
            const TimePlan plan = plan_strong_time(limits);
            ASSERT_TRUE(plan.timed);
            ASSERT_LE(plan.min_ms, plan.soft_ms);
            ASSERT_LE(plan.soft_ms, plan.hard_ms);
            clock -= plan.hard_ms + limits.move_overhead_ms;
            ASSERT_GT(clock, 0) << "move " << move;
            clock += c.increment_ms;
            if (to_go == 1) clock += c.start_ms;
        }
    }
}

// The fewer moves to the control, the larger the share of the clock, up to
// the last move, which may take four fifths of it and, however settled, takes
// at least half: with 5 s left, between 2.5 and 4.9 s.
TEST(StrongTime, TheClockIsSpentTowardTheControl) {
    TimePlan later = plan_strong_time(clock_limits(60000, 0, 50));
    for (int32_t to_go = 49; to_go >= 1; --to_go) {
        SCOPED_TRACE(to_go);
        const TimePlan plan = plan_strong_time(clock_limits(60000, 0, to_go));
        EXPECT_GT(plan.soft_ms, later.soft_ms);
        EXPECT_GE(plan.hard_ms, later.hard_ms);
        // Only the last two moves keep a floor.
        EXPECT_EQ(plan.min_ms > 0, to_go <= 2);
        later = plan;
    }
    // Of two moves, the first leaves the last a quarter at least.
    const TimePlan two = plan_strong_time(clock_limits(60000, 0, 2));
    EXPECT_LE(two.hard_ms, 45000);
    EXPECT_GE(two.min_ms, 24000);

    const TimePlan last = plan_strong_time(clock_limits(5000, 0, 1));
    EXPECT_GE(last.min_ms, 2500);
    EXPECT_LE(last.hard_ms, 4900);
    IterationFigures settled;
    settled.depth = 20;
    settled.stable_iterations = 12;
    settled.best_move_nodes = 99;
    settled.nodes = 100;
    settled.elapsed_ms = 2400;
    EXPECT_FALSE(stop_after_iteration(last, settled));
    settled.elapsed_ms = last.min_ms;
    EXPECT_TRUE(stop_after_iteration(last, settled));

    // Without a control the clock is shared as if between 21 and 22 moves were
    // to go (with the same time left once the overhead of those moves is kept
    // aside), and no move keeps a floor.
    const TimePlan sudden = plan_strong_time(clock_limits(60000, 0, 0));
    const TimePlan to_go_21 = plan_strong_time(clock_limits(60000 - 10 + 21 * 11, 0, 21));
    const TimePlan to_go_22 = plan_strong_time(clock_limits(60000 - 10 + 22 * 11, 0, 22));
    EXPECT_EQ(sudden.min_ms, 0);
    EXPECT_LT(sudden.soft_ms, to_go_21.soft_ms);
    EXPECT_GT(sudden.soft_ms, to_go_22.soft_ms);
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

// The time pondered counts toward the soft limit: after 2.5 s on the
// opponent's clock, more than a 10 s clock gives any move however unsettled,
// the search plays at the hit instead of thinking on for a few hundred
// milliseconds (some hundreds of polls).
TEST(StrongTime, ALongPonderPlaysAtTheHit) {
    StrongEngine engine;
    Position position;
    load_fen(position, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    PonderFor poll(2500);
    StrongReporter reporter;
    const StrongResult r =
        strong_search(engine, position, {}, clock_limits(10000, 0, 0), reporter, poll);
    EXPECT_TRUE(r.has_best);
    EXPECT_GE(poll.polls_after_hit, 1);
    EXPECT_LE(poll.polls_after_hit, 3);
}

} // namespace
