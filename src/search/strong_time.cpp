#include "search/strong_time.h"

#include <algorithm>

#include "search/strong_limits.h"

namespace {

// How much of the soft limit to use, from how the last iterations went.
double soft_scale(int32_t stable_iterations, int32_t score_drop_cp) {
    double scale = stable_iterations >= 6 ? 0.6 : stable_iterations >= 3 ? 0.8 : 1.0;
    if (stable_iterations == 0) scale = 1.5;
    if (score_drop_cp > 50)
        scale *= 1.8;
    else if (score_drop_cp > 20)
        scale *= 1.3;
    return scale;
}

// The same from the share of the search's nodes the best move took.
double effort_scale(double best_move_share) {
    return std::clamp(1.5 - best_move_share, 0.6, 1.3);
}

} // namespace

TimePlan plan_strong_time(const StrongLimits &limits) {
    TimePlan plan;
    const int64_t overhead = std::max<int64_t>(limits.move_overhead_ms, 0);
    if (limits.time_left_ms >= 0) {
        const int64_t left = std::max<int64_t>(limits.time_left_ms - overhead, 1);
        // Without a control the clock is spent as if 14 moves were left: most games
        // are decided in the middlegame, and the increment carries the long endings.
        const int64_t moves = limits.moves_to_go > 0 ? std::min(limits.moves_to_go, 50) : 14;
        const int64_t increment = std::max<int64_t>(limits.increment_ms, 0);
        const int64_t base = left / moves + increment * 3 / 4;
        plan.timed = true;
        plan.soft_ms = std::min(base, left / 3);
        // With only one move left before the control the whole share may go.
        const int64_t cap = limits.moves_to_go == 1 ? left * 3 / 4 : left / 3;
        plan.hard_ms = std::min(base * 4, cap);
    }
    if (limits.movetime_ms >= 0) {
        const int64_t movetime = std::max<int64_t>(limits.movetime_ms - overhead, 1);
        plan.soft_ms = plan.timed ? std::min(plan.soft_ms, movetime) : movetime;
        plan.hard_ms = plan.timed ? std::min(plan.hard_ms, movetime) : movetime;
        plan.timed = true;
        // A fixed time is used whole: no early stop.
        plan.soft_ms = plan.hard_ms;
    }
    plan.ends_early = plan.timed && limits.movetime_ms < 0 && !limits.infinite;
    plan.soft_ms = std::max<int64_t>(plan.soft_ms, 1);
    plan.hard_ms = std::max<int64_t>(plan.hard_ms, 1);
    return plan;
}

bool stop_after_iteration(const TimePlan &plan, const IterationFigures &figures) {
    if (figures.pondering || !plan.ends_early) return false;
    // The share of the nodes says little in the first few iterations.
    const double share = static_cast<double>(figures.best_move_nodes) /
                         static_cast<double>(std::max<uint64_t>(figures.nodes, 1));
    const double effort = figures.depth >= 8 ? effort_scale(share) : 1.0;
    const double target = static_cast<double>(plan.soft_ms) *
                          soft_scale(figures.stable_iterations, figures.score_drop_cp) * effort;
    return static_cast<double>(figures.elapsed_ms) >= target * 0.75;
}
