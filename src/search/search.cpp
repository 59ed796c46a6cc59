#include "search/search.h"

#include "board/make_move.h"
#include "eval/evaluate.h"
#include "movegen/move_list.h"

void clear_pv(PvTable &pv) {
    for (int32_t &length : pv.length)
        length = 0;
    // Only row 0 is read before the search writes it: it holds the preferred
    // moves. The other rows are read only where the same node's children have
    // just filled them, so what they held before never shows.
    // An a8-a8 move matches no legal move, so it prefers nothing.
    for (Move &move : pv.moves[0]) {
        move.from_file = move.from_rank = 0;
        move.to_file = move.to_rank = 0;
    }
}

namespace {

void count_node(SearchState &s) {
    s.node_count = wrapping_add(s.node_count, 1);
}

// Polls once poll_nodes nodes have passed since the last poll, however deep the
// capture search runs; a test on exact multiples could go unmet for seconds.
void poll_when_due(SearchState &s, SearchPoll &poll) {
    if (static_cast<uint32_t>(s.node_count) - static_cast<uint32_t>(s.polled_at) < s.poll_nodes)
        return;
    s.polled_at = s.node_count;
    poll.poll();
}

} // namespace

void store_pv(PvTable &pv, int32_t ply, const Move &move) {
    pv.moves[ply][ply] = move;
    for (int32_t j = ply + 1; j < pv.length[ply + 1]; ++j)
        pv.moves[ply][j] = pv.moves[ply + 1][j];
    pv.length[ply] = pv.length[ply + 1];
}

int32_t alpha_beta(SearchState &s, Position &pos, int32_t depth, int32_t alpha, int32_t beta,
                   SearchPoll &poll) {
    const int32_t ply = s.root_depth - depth;
    s.pv_table.length[ply] = ply;
    if (ply > s.pv_table.deepest_ply) s.pv_table.deepest_ply = ply;
    if (depth <= 0) {
        count_node(s);
        return quiescence(s, pos, alpha, beta, QUIESCENCE_EVASIONS, ply, poll);
    }

    PositionBits pb;
    analyse_position(pos, pb, false);
    const MoveList moves = generate_legal_moves(s.move_store, pos, pb, &s.pv_table.moves[0][ply]);
    bool first = true;
    for (const Move &move : moves) {
        poll_when_due(s, poll);
        if (s.stop_flag) break;
        make_move(pos, move);
        int32_t score;
        if (first) {
            score = -alpha_beta(s, pos, depth - 1, -beta, -alpha, poll);
            first = false;
        } else {
            score = -alpha_beta(s, pos, depth - 1, -alpha - 1, -alpha, poll);
            // The re-search window starts at the null-window score, which is a lower bound.
            if (score > alpha) score = -alpha_beta(s, pos, depth - 1, -beta, -score, poll);
        }
        unmake_move(pos, move);
        if (score > alpha) {
            alpha = score;
            store_pv(s.pv_table, ply, move);
        }
        if (alpha >= beta) return beta;
    }
    if (!moves.empty()) return alpha;
    return side_in_check(pos, pb) ? ply - MATE_SCORE : 0;
}

int32_t quiescence(SearchState &s, Position &pos, int32_t alpha, int32_t beta,
                   int32_t evasions_left, int32_t ply, SearchPoll &poll) {
    count_node(s);
    if (ply > s.pv_table.deepest_ply) s.pv_table.deepest_ply = ply;
    // The stand-pat cutoff below, when material alone settles it.
    if (evasions_left > 0 && material_reaches(pos, beta)) return beta;
    PositionBits pb;
    analyse_position(pos, pb);
    SideAttacks attacks[2];
    const Evaluation static_eval = evaluate(pos, pb, attacks);
    if (evasions_left <= 0) return static_eval.score;
    if (static_eval.score >= beta) return beta;
    if (static_eval.score > alpha) alpha = static_eval.score;

    // Out of check only captures are searched, so only they are generated.
    const bool checked = side_in_check(pos, pb);
    const MoveList moves = checked ? generate_legal_moves(s.move_store, pos, pb, nullptr)
                                   : generate_captures(s.move_store, pos, pb, attacks);
    for (const Move &move : moves) {
        // A stopped iteration is dropped whole, so its scores no longer matter.
        poll_when_due(s, poll);
        if (s.stop_flag) return alpha;
        // Captures keep the allowance; each quiet evasion uses one up.
        const int32_t left = move.captured ? evasions_left : evasions_left - 1;
        make_move(pos, move);
        // The child's score replaces alpha outright, even when it is lower.
        alpha = -quiescence(s, pos, -beta, -alpha, left, ply + 1, poll);
        unmake_move(pos, move);
        if (alpha >= beta) return alpha;
    }
    if (static_eval.moves_to_play > 0) return alpha;
    return checked ? s.root_depth + evasions_left - MATE_SCORE : 0;
}
