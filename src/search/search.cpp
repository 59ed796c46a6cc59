#include "search/search.h"

#include "board/make_move.h"
#include "eval/evaluate.h"
#include "movegen/move_list.h"
#include "search/control.h"

PvTable pv_table;

void clear_pv() {
    for (int32_t &length : pv_table.length)
        length = 0;
    // Only row 0 is read before the search writes it: it holds the preferred
    // moves. The other rows are read only where the same node's children have
    // just filled them, so what they held before never shows.
    // An a8-a8 move matches no legal move, so it prefers nothing.
    for (Move &move : pv_table.moves[0]) {
        move.from_file = move.from_rank = 0;
        move.to_file = move.to_rank = 0;
    }
}

namespace {

void count_node() {
    node_count = wrapping_add(node_count, 1);
}

// Polls once poll_nodes nodes have passed since the last poll, however deep the
// capture search runs; a test on exact multiples could go unmet for seconds.
void poll_when_due(SearchPoll &poll) {
    if (static_cast<uint32_t>(node_count) - static_cast<uint32_t>(polled_at) < poll_nodes) return;
    polled_at = node_count;
    poll.poll();
}

} // namespace

void store_pv(int32_t ply, const Move &move) {
    pv_table.moves[ply][ply] = move;
    for (int32_t j = ply + 1; j < pv_table.length[ply + 1]; ++j)
        pv_table.moves[ply][j] = pv_table.moves[ply + 1][j];
    pv_table.length[ply] = pv_table.length[ply + 1];
}

int32_t alpha_beta(int32_t depth, int32_t alpha, int32_t beta, SearchPoll &poll) {
    const int32_t ply = root_depth - depth;
    pv_table.length[ply] = ply;
    if (ply > pv_table.deepest_ply) pv_table.deepest_ply = ply;
    if (depth <= 0) {
        count_node();
        return quiescence(alpha, beta, QUIESCENCE_EVASIONS, ply, poll);
    }

    PositionBits pb;
    analyse_position(position, pb, false);
    const MoveList moves = generate_legal_moves(position, pb, &pv_table.moves[0][ply]);
    bool first = true;
    for (const Move &move : moves) {
        poll_when_due(poll);
        if (stop_flag) break;
        make_move(position, move);
        int32_t score;
        if (first) {
            score = -alpha_beta(depth - 1, -beta, -alpha, poll);
            first = false;
        } else {
            score = -alpha_beta(depth - 1, -alpha - 1, -alpha, poll);
            // The re-search window starts at the null-window score, which is a lower bound.
            if (score > alpha) score = -alpha_beta(depth - 1, -beta, -score, poll);
        }
        unmake_move(position, move);
        if (score > alpha) {
            alpha = score;
            store_pv(ply, move);
        }
        if (alpha >= beta) return beta;
    }
    if (!moves.empty()) return alpha;
    return side_in_check(position, pb) ? ply - MATE_SCORE : 0;
}

int32_t quiescence(int32_t alpha, int32_t beta, int32_t evasions_left, int32_t ply,
                   SearchPoll &poll) {
    count_node();
    if (ply > pv_table.deepest_ply) pv_table.deepest_ply = ply;
    // The stand-pat cutoff below, when material alone settles it.
    if (evasions_left > 0 && material_reaches(position, beta)) return beta;
    PositionBits pb;
    analyse_position(position, pb);
    SideAttacks attacks[2];
    const Evaluation static_eval = evaluate(position, pb, attacks);
    if (evasions_left <= 0) return static_eval.score;
    if (static_eval.score >= beta) return beta;
    if (static_eval.score > alpha) alpha = static_eval.score;

    // Out of check only captures are searched, so only they are generated.
    const bool checked = side_in_check(position, pb);
    const MoveList moves = checked ? generate_legal_moves(position, pb, nullptr)
                                   : generate_captures(position, pb, attacks);
    for (const Move &move : moves) {
        // A stopped iteration is dropped whole, so its scores no longer matter.
        poll_when_due(poll);
        if (stop_flag) return alpha;
        // Captures keep the allowance; each quiet evasion uses one up.
        const int32_t left = move.captured ? evasions_left : evasions_left - 1;
        make_move(position, move);
        // The child's score replaces alpha outright, even when it is lower.
        alpha = -quiescence(-beta, -alpha, left, ply + 1, poll);
        unmake_move(position, move);
        if (alpha >= beta) return alpha;
    }
    if (static_eval.moves_to_play > 0) return alpha;
    return checked ? root_depth + evasions_left - MATE_SCORE : 0;
}
