#include "search/think.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "board/make_move.h"
#include "movegen/move_list.h"
#include "platform/platform.h"
#include "protocol/dialect.h"
#include "protocol/io.h"
#include "protocol/poll.h"
#include "protocol/standard_search.h"
#include "search/control.h"
#include "search/limits.h"
#include "search/search.h"

namespace {

int32_t elapsed_since(uint32_t start) {
    return static_cast<int32_t>(clock_ms() - start);
}

// Nodes per second, 0 when no time has passed, held inside 32 bits.
int32_t nodes_per_second(int32_t nodes, int32_t elapsed) {
    if (elapsed == 0) return 0;
    double rate = std::trunc(static_cast<double>(nodes) * 1000.0 / elapsed);
    rate = std::clamp(rate, static_cast<double>(std::numeric_limits<int32_t>::min()),
                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(rate);
}

std::string pv_text() {
    std::string text;
    for (int32_t j = 0; j < pv_table.length[0]; ++j)
        text += " " + dialect().move_text(pv_table.moves[0][j]);
    return text;
}

} // namespace

ReportedScore reported_score(int32_t score) {
    if (score >= MATE_SCORE - 100) return {true, (MATE_SCORE - score) / 2 + 1};
    if (score <= -(MATE_SCORE - 100)) return {true, -((score + MATE_SCORE) / 2 + 1)};
    return {false, score / 10};
}

std::string score_to_text(int32_t score) {
    const ReportedScore reported = reported_score(score);
    return (reported.mate ? "mate " : "cp ") + std::to_string(reported.value);
}

namespace {

// What one iteration over the root moves tells as it goes.
struct RootHooks {
    const SearchLimits *limits = nullptr; // its "searchmoves"; nullptr: every root move
    std::function<void(const Move &, int32_t number)> before; // each root move, before its search
    std::function<void(const Move &, int32_t number)> after;  // and after it
};

// One iteration over the root moves; false when no root move raised the score.
bool iterate_root(int32_t depth, const RootHooks &hooks, Move &best) {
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
        if (hooks.limits && !allows_root_move(*hooks.limits, move)) continue;
        ++number;
        poll_stop();
        if (stop_flag) break;
        if (hooks.before) hooks.before(move, number);
        make_move(position, move);
        int32_t score;
        if (number == 1) {
            score = -alpha_beta(depth - 1, -MATE_SCORE, -best_score);
        } else {
            score = -alpha_beta(depth - 1, -best_score - 1, -best_score);
            // At the root the re-search window starts at the best score so far.
            if (score > best_score) score = -alpha_beta(depth - 1, -MATE_SCORE, -best_score);
        }
        unmake_move(position, move);
        if (hooks.after) hooks.after(move, number);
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

std::string search_root(int32_t depth) {
    const uint32_t start = clock_ms();
    RootHooks hooks;
    hooks.after = [depth, start](const Move &move, int32_t number) {
        if (depth < 4) return;
        const int32_t nps = nodes_per_second(node_count, elapsed_since(start));
        send_line("info currmove " + dialect().move_text(move) + " currmovenumber " +
                  std::to_string(number));
        send_line("info nps " + std::to_string(nps));
    };
    Move best{};
    return iterate_root(depth, hooks, best) ? dialect().move_text(best) : "ERROR";
}

std::string think(int32_t depth_limit, int32_t time_budget_ms) {
    std::string result;
    clear_pv();
    // A budget of 0 or less has passed at the first poll; a deadline 2^31 ms away
    // would read as the future.
    deadline_ms = clock_ms() + static_cast<uint32_t>(std::max(time_budget_ms, 0));
    stop_flag = false;

    const int32_t last = std::min(depth_limit, MAX_SEARCH_DEPTH);
    for (int32_t depth = 1; depth <= last; ++depth) {
        const uint32_t t0 = clock_ms();
        std::string text = search_root(depth);
        const int32_t elapsed = elapsed_since(t0);
        // An interrupted iteration is dropped whole, even if it saw every root move.
        if (stop_flag) break;
        result = text;
        send_line("info depth " + std::to_string(depth) + " score " + score_to_text(best_score) +
                  " nodes " + std::to_string(node_count) + " time " + std::to_string(elapsed) +
                  " nps " + std::to_string(nodes_per_second(node_count, elapsed)) + " pv " +
                  pv_text());
    }
    send_line("bestmove " + result);
    return result;
}

SearchResult think_with_limits(const SearchLimits &limits) {
    clear_pv();
    SearchResult result;
    RootHooks hooks;
    hooks.limits = &limits;
    hooks.before = report_root_move;
    const int32_t last = std::min(limits.depth, MAX_SEARCH_DEPTH);
    for (int32_t depth = 1; depth <= last; ++depth) {
        if (depth > 1 && !iteration_may_start()) break;
        Move best{};
        const bool found = iterate_root(depth, hooks, best);
        if (stop_flag) {
            // Before the first iteration ends, the best root move searched so far.
            if (result.pv.empty() && found) result.pv = root_pv();
            break;
        }
        result.pv = root_pv();
        standard_search.nodes_done += static_cast<uint32_t>(node_count);
        report_iteration({depth, pv_table.deepest_ply, reported_score(best_score),
                          standard_search.nodes_done, 0, -1, result.pv});
        if (limits.mate > 0 && proves_mate_within(best_score, depth, limits.mate)) break;
    }
    return result;
}
