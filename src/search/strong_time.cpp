#include "search/strong_time.h"

#include <algorithm>

#include "search/strong_search.h"

namespace {

// Moves still to play when no control is given: a share of what is left, so that
// the clock falls slowly and the increment carries the long games.
constexpr int64_t HORIZON_MOVES = 20;
constexpr int64_t MOST_MOVES_TO_GO = 50;
constexpr int64_t SPARE_MS = 100;

} // namespace

TimePlan plan_strong_time(const StrongLimits &limits) {
    TimePlan plan;
    const int64_t overhead = std::max<int64_t>(limits.move_overhead_ms, 0);
    if (limits.time_left_ms >= 0) {
        // A busy machine may hold the process back for a good part of a second:
        // a little of the clock is never planned for.
        const int64_t clock = std::max<int64_t>(limits.time_left_ms - overhead, 1);
        const int64_t left = clock - std::min(clock / 4, SPARE_MS);
        const bool last_move = limits.moves_to_go == 1;
        const int64_t moves = limits.moves_to_go > 0
                                  ? std::min<int64_t>(limits.moves_to_go, MOST_MOVES_TO_GO)
                                  : HORIZON_MOVES;
        const int64_t increment = std::max<int64_t>(limits.increment_ms, 0);
        const int64_t base = left / moves + increment * 2 / 3;
        plan.timed = true;
        // Before the control all of it may go, short of a margin for the moves in transit.
        plan.soft_ms = std::min(base, last_move ? left / 2 : left / 5);
        plan.hard_ms = std::min(base * 5, last_move ? left * 4 / 5 : left / 3);
    }
    if (limits.movetime_ms >= 0) {
        const int64_t movetime = std::max<int64_t>(limits.movetime_ms - overhead, 1);
        plan.soft_ms = plan.timed ? std::min(plan.soft_ms, movetime) : movetime;
        plan.hard_ms = plan.timed ? std::min(plan.hard_ms, movetime) : movetime;
        plan.timed = true;
        // A fixed time is used whole: no early stop.
        plan.soft_ms = plan.hard_ms;
    }
    plan.soft_ms = std::max<int64_t>(plan.soft_ms, 1);
    plan.hard_ms = std::max<int64_t>(plan.hard_ms, 1);
    return plan;
}

double time_scale(const SearchTrend &trend) {
    const int32_t stable = trend.stable_iterations;
    double scale = stable == 0   ? 1.6
                   : stable == 1 ? 1.2
                   : stable < 4  ? 1.0
                   : stable < 7  ? 0.8
                                 : 0.65;
    const int32_t drop = std::max(trend.score_drop_cp, trend.drop_over_four / 2);
    if (drop > 60)
        scale *= 1.8;
    else if (drop > 30)
        scale *= 1.4;
    else if (drop > 12)
        scale *= 1.15;
    // A move that takes most of the nodes is seldom overturned by more search.
    if (trend.share_known) scale *= std::clamp(1.6 - 1.1 * trend.best_move_share, 0.6, 1.4);
    return scale;
}

bool time_to_stop(const TimePlan &plan, const SearchTrend &trend, int64_t elapsed_ms) {
    const double target =
        std::min(static_cast<double>(plan.soft_ms) * time_scale(trend), 0.8 * plan.hard_ms);
    return static_cast<double>(elapsed_ms) >= 0.6 * target;
}
