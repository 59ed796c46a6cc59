/*
 * Walks the legal move tree depth first on one position, taking each move back before the next is
 * made, so pos ends as it began.
 */
#include "movegen/perft.h"

#include "board/make_move.h"
#include "movegen/move_count.h"
#include "movegen/move_list.h"

uint64_t perft(MoveStore &store, Position &pos, int32_t depth) {
    if (depth <= 0) return 1;
    PositionBits pb;
    analyse_position(pos, pb, false);
    // The last ply needs only the number of moves, not the moves.
    if (depth == 1) {
        if (pos.side_to_move != WHITE && pos.side_to_move != BLACK) return 0;
        return static_cast<uint64_t>(count_side_moves(pos, pb, side_index(pos.side_to_move)));
    }
    uint64_t sum = 0;
    // This list stays open while deeper plies open and release theirs above it.
    const MoveList moves = generate_unordered_moves(store, pos, pb);
    for (const Move &move : moves) {
        make_move(pos, move);
        sum += perft(store, pos, depth - 1);
        unmake_move(pos, move);
    }
    return sum;
}
