#include "search/think.h"

#include <algorithm>

#include "board/make_move.h"
#include "movegen/move_list.h"
#include "platform/platform.h"
#include "search/control.h"
#include "search/limits.h"
#include "search/search.h"

namespace {

int32_t elapsed_since(uint32_t start) {
    return static_cast<int32_t>(clock_ms() - start);
}

} // namespace

ReportedScore reported_score(int32_t score) {
    if (score >= MATE_SCORE - 100) return {true, (MATE_SCORE - score) / 2 + 1};
    if (score <= -(MATE_SCORE - 100)) return {true, -((score + MATE_SCORE) / 2 + 1)};
    return {false, score / 10};
}

namespace {

// One iteration over the root moves; false when no root move raised the score.
// limits: its "searchmoves"; nullptr: every root move.
bool iterate_root(int32_t depth, const SearchLimits *limits, ClassicHooks &hooks, Move &best) {
    const uint32_t start = clock_ms();
    bool found = false;
    node_count = 0;
    polled_at = 0;
    root_depth = depth;
    best_score = -MATE_SCORE;
    pv_table.length[0] = 0;
    pv_table.deepest_ply = 0;

    const MoveList moves = generate_legal_moves(position, &pv_table.moves[0][0]);
    int32_t number = 0;
    for (const Move &move : moves) {
        if (limits && !allows_root_move(*limits, move)) continue;
        ++number;
        hooks.poll();
        if (stop_flag) break;
        hooks.root_move_started(move, number);
        make_move(position, move);
        int32_t score;
        if (number == 1) {
            score = -alpha_beta(depth - 1, -MATE_SCORE, -best_score, hooks);
        } else {
            score = -alpha_beta(depth - 1, -best_score - 1, -best_score, hooks);
            // At the root the re-search window starts at the best score so far.
            if (score > best_score) score = -alpha_beta(depth - 1, -MATE_SCORE, -best_score, hooks);
        }
        unmake_move(position, move);
        hooks.root_move_searched({move, number, depth, node_count, start});
        // A move whose search was cut short has no score.
        if (!stop_flag && score > best_score) {
            best_score = score;
            best = move;
            found = true;
            store_pv(0, move);
        }
    }
    return found;
}

// Whether the score proves a mate in at most `moves` moves. Only a mate the
// full-width search saw has an exact distance: the capture search's are estimates.
bool proves_mate_within(int32_t score, int32_t depth, int32_t moves) {
    const int64_t ply = int64_t{MATE_SCORE} - score;
    return ply < depth && ply <= 2 * int64_t{moves} - 1;
}

std::vector<Move> root_pv() {
    return std::vector<Move>(pv_table.moves[0], pv_table.moves[0] + pv_table.length[0]);
}

} // namespace

bool search_root(int32_t depth, ClassicHooks &hooks, Move &best) {
    return iterate_root(depth, nullptr, hooks, best);
}

ClassicResult think(int32_t depth_limit, int32_t time_budget_ms, ClassicHooks &hooks) {
    ClassicResult result;
    clear_pv();
    // A budget of 0 or less has passed at the first poll; a deadline 2^31 ms away
    // would read as the future.
    deadline_ms = clock_ms() + static_cast<uint32_t>(std::max(time_budget_ms, 0));
    stop_flag = false;

    const int32_t last = std::min(depth_limit, MAX_SEARCH_DEPTH);
    for (int32_t depth = 1; depth <= last; ++depth) {
        const uint32_t t0 = clock_ms();
        Move best{};
        const bool found = iterate_root(depth, nullptr, hooks, best);
        const int32_t elapsed = elapsed_since(t0);
        // An interrupted iteration is dropped whole, even if it saw every root move.
        if (stop_flag) break;
        result = {true, found, best};
        hooks.iteration_done(
            {depth, pv_table.deepest_ply, best_score, node_count, elapsed, root_pv()});
    }
    return result;
}

SearchResult think_with_limits(const SearchLimits &limits, ClassicHooks &hooks) {
    clear_pv();
    SearchResult result;
    const int32_t last = std::min(limits.depth, MAX_SEARCH_DEPTH);
    for (int32_t depth = 1; depth <= last; ++depth) {
        if (depth > 1 && !hooks.iteration_may_start()) break;
        Move best{};
        const bool found = iterate_root(depth, &limits, hooks, best);
        if (stop_flag) {
            // Before the first iteration ends, the best root move searched so far.
            if (result.pv.empty() && found) result.pv = root_pv();
            break;
        }
        result.pv = root_pv();
        hooks.iteration_done({depth, pv_table.deepest_ply, best_score, node_count, 0, result.pv});
        if (limits.mate > 0 && proves_mate_within(best_score, depth, limits.mate)) break;
    }
    return result;
}
