#include "search/strong_time.h"

#include <algorithm>

#include "search/strong_limits.h"

namespace {

constexpr double MOVES_WITHOUT_CONTROL = 21.7;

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
        const int32_t to_go = limits.moves_to_go > 0 ? std::min(limits.moves_to_go, 50) : 0;
        // The moves this clock must last: those to the control, or without one
        // about as many as a game still has ahead of it most of the time (the
        // increment carries the long endings).
        const double moves = to_go > 0 ? to_go : MOVES_WITHOUT_CONTROL;
        // Before a control each move to go takes a millisecond at least and
        // loses the overhead: kept aside, a move that runs to its hard limit
        // leaves the next one time of its own.
        const int64_t reserve = to_go > 0 ? (overhead + 1) * to_go : overhead;
        const double left =
            static_cast<double>(std::max<int64_t>(limits.time_left_ms - reserve, 1));
        const double increment = static_cast<double>(std::max<int64_t>(limits.increment_ms, 0));
        // A search in a game stops on average near 0.6 of its soft limit, so
        // the limit is 1.6 times the clock's even share: the moves are given
        // about even shares, and the last ones before a control what is left.
        // Of the increment three quarters: spending more of it while the clock
        // was large measured no stronger, at 10 s + 0.1 s or at 60 s + 0.6 s.
        const double soft = left * 1.6 / (moves + 0.6) + increment * 3 / 4;
        // The hard limit leaves the moves after this one their time: the last
        // move before a control may take most of what is left, but keeps a
        // fifth of it for the moves after the control.
        const double cap = left * std::max(1.0 / 3, std::min(0.8, 1.4 / moves));
        plan.timed = true;
        plan.hard_ms = static_cast<int64_t>(std::min(soft * 4, cap));
        plan.soft_ms = std::min(static_cast<int64_t>(soft), plan.hard_ms);
        // The last two moves before a control: what is left has no better use.
        if (to_go > 0 && to_go <= 2) plan.min_ms = plan.soft_ms * 3 / 4;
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
    plan.min_ms = std::min(plan.min_ms, plan.hard_ms);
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
    return static_cast<double>(figures.elapsed_ms) >=
           std::max(target * 0.75, static_cast<double>(plan.min_ms));
}
