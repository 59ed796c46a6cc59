#include "search/think.h"

#include <algorithm>

#include "board/make_move.h"
#include "movegen/move_list.h"
#include "platform/platform.h"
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
bool iterate_root(SearchState &s, Position &pos, int32_t depth, const SearchLimits *limits,
                  ClassicHooks &hooks, Move &best) {
    const uint32_t start = clock_ms();
    bool found = false;
    s.node_count = 0;
    s.polled_at = 0;
    s.root_depth = depth;
    s.best_score = -MATE_SCORE;
    s.pv_table.length[0] = 0;
    s.pv_table.deepest_ply = 0;

    const MoveList moves = generate_legal_moves(s.move_store, pos, &s.pv_table.moves[0][0]);
    int32_t number = 0;
    for (const Move &move : moves) {
        if (limits && !allows_root_move(*limits, move)) continue;
        ++number;
        hooks.poll();
        if (s.stop_flag) break;
        hooks.root_move_started(move, number);
        make_move(pos, move);
        int32_t score;
        if (number == 1) {
            score = -alpha_beta(s, pos, depth - 1, -MATE_SCORE, -s.best_score, hooks);
        } else {
            score = -alpha_beta(s, pos, depth - 1, -s.best_score - 1, -s.best_score, hooks);
            // At the root the re-search window starts at the best score so far.
            if (score > s.best_score)
                score = -alpha_beta(s, pos, depth - 1, -MATE_SCORE, -s.best_score, hooks);
        }
        unmake_move(pos, move);
        hooks.root_move_searched({move, number, depth, s.node_count, start});
        // A move whose search was cut short has no score.
        if (!s.stop_flag && score > s.best_score) {
            s.best_score = score;
            best = move;
            found = true;
            store_pv(s.pv_table, 0, move);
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

std::vector<Move> root_pv(const PvTable &pv_table) {
    return std::vector<Move>(pv_table.moves[0], pv_table.moves[0] + pv_table.length[0]);
}

// The one iterative-deepening driver: iterations from depth 1 up to the limit
// until the search is stopped, the hooks refuse another iteration, or a mate
// search has proven its mate. limits: the standard dialect's (its "searchmoves"
// and "mate"); nullptr: every root move, no mate limit.
struct Deepening {
    bool completed = false; // at least one iteration completed
    bool found = false;     // the last completed iteration had a root move that raised the score
    Move best{};            // that move
    // The principal variation of the last completed iteration, or the best root
    // move searched so far when the first iteration was cut short.
    std::vector<Move> pv;
};

Deepening deepen(SearchState &s, Position &pos, int32_t depth_limit, const SearchLimits *limits,
                 ClassicHooks &hooks) {
    clear_pv(s.pv_table);
    Deepening result;
    const int32_t last = std::min(depth_limit, MAX_SEARCH_DEPTH);
    for (int32_t depth = 1; depth <= last; ++depth) {
        if (depth > 1 && !hooks.iteration_may_start()) break;
        const uint32_t t0 = clock_ms();
        Move best{};
        const bool found = iterate_root(s, pos, depth, limits, hooks, best);
        const int32_t elapsed = elapsed_since(t0);
        // An interrupted iteration is dropped whole, even if it saw every root move.
        if (s.stop_flag) {
            if (result.pv.empty() && found) result.pv = root_pv(s.pv_table);
            break;
        }
        result = {true, found, best, root_pv(s.pv_table)};
        hooks.iteration_done(
            {depth, s.pv_table.deepest_ply, s.best_score, s.node_count, elapsed, result.pv});
        if (limits && limits->mate > 0 && proves_mate_within(s.best_score, depth, limits->mate))
            break;
    }
    return result;
}

} // namespace

bool search_root(SearchState &s, Position &pos, int32_t depth, ClassicHooks &hooks, Move &best) {
    return iterate_root(s, pos, depth, nullptr, hooks, best);
}

ClassicResult think(SearchState &s, Position &pos, int32_t depth_limit, int32_t time_budget_ms,
                    ClassicHooks &hooks) {
    // A budget of 0 or less has passed at the first poll; a deadline 2^31 ms away
    // would read as the future.
    s.deadline_ms = clock_ms() + static_cast<uint32_t>(std::max(time_budget_ms, 0));
    s.stop_flag = false;
    const Deepening done = deepen(s, pos, depth_limit, nullptr, hooks);
    return {done.completed, done.found, done.best};
}

SearchResult think_with_limits(SearchState &s, Position &pos, const SearchLimits &limits,
                               ClassicHooks &hooks) {
    // The mated position of a mate in N moves lies 2N - 1 plies deep; one ply more
    // lets the full-width search see that it has no move.
    const int32_t depth =
        limits.mate > 0
            ? static_cast<int32_t>(std::min<int64_t>(limits.depth, 2 * int64_t{limits.mate}))
            : limits.depth;
    return {deepen(s, pos, depth, &limits, hooks).pv};
}
