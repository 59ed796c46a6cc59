#include "search/limits.h"

#include <algorithm>

namespace {

constexpr int64_t RESERVE_MS = 50;     // for the pipes, the program on the other side and the poll
constexpr int64_t MOVES_ESTIMATE = 30; // moves still to play when no one says
constexpr int64_t MOST_MOVES_TO_GO = 50;

} // namespace

bool allows_root_move(const SearchLimits &limits, const Move &move) {
    if (limits.searchmoves.empty()) return true;
    for (const Move &listed : limits.searchmoves)
        if (listed.from_file == move.from_file && listed.from_rank == move.from_rank &&
            listed.to_file == move.to_file && listed.to_rank == move.to_rank &&
            listed.is_promotion == move.is_promotion &&
            (!move.is_promotion || listed.promotion == move.promotion))
            return true;
    return false;
}

DeadlinePlan plan_deadline(const SearchLimits &limits) {
    DeadlinePlan plan;
    if (limits.clock) {
        const MoveTime planned = plan_move_time(limits.own_ms, limits.increment_ms,
                                                limits.moves_to_go, limits.move_overhead_ms);
        plan = {true, planned.hard_ms, planned.start_before_ms};
    }
    if (limits.movetime_ms >= 0) {
        plan.hard_ms = plan.timed ? std::min(plan.hard_ms, limits.movetime_ms) : limits.movetime_ms;
        plan.start_before_ms =
            plan.timed ? std::min(plan.start_before_ms, limits.movetime_ms) : limits.movetime_ms;
        plan.timed = true;
    }
    return plan;
}

MoveTime plan_move_time(int32_t own_ms, int32_t increment_ms, int32_t moves_to_go,
                        int32_t overhead_ms) {
    const int64_t own = std::max<int64_t>(own_ms, 0);
    const int64_t increment = std::max<int64_t>(increment_ms, 0);
    const int64_t reserve = RESERVE_MS + std::max<int64_t>(overhead_ms, 0);
    const int64_t usable = own - std::min(reserve, own / 2);
    const int64_t moves =
        moves_to_go > 0 ? std::min<int64_t>(moves_to_go, MOST_MOVES_TO_GO) : MOVES_ESTIMATE;
    // The increment comes back after the move, so most of it may be spent now, but
    // never more than a quarter of what is left.
    const int64_t budget = std::min(usable / moves + increment * 3 / 4, usable / 4);
    // An iteration takes several times longer than the one before, so none starts
    // after half the budget; a running one is cut at three budgets, and never
    // later than half of what is left.
    const int64_t hard = std::min(budget * 3, usable / 2);
    return {static_cast<int32_t>(budget / 2), static_cast<int32_t>(hard)};
}
