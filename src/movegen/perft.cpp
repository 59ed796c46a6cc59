#include "movegen/perft.h"

#include "board/make_move.h"
#include "movegen/move_count.h"
#include "movegen/move_list.h"

uint64_t perft(int32_t depth) {
    if (depth <= 0) return 1;
    PositionBits pb;
    analyse_position(position, pb, false);
    // The last ply needs only the number of moves, not the moves.
    if (depth == 1) {
        if (position.side_to_move != WHITE && position.side_to_move != BLACK) return 0;
        return static_cast<uint64_t>(
            count_side_moves(position, pb, side_index(position.side_to_move)));
    }
    uint64_t sum = 0;
    const MoveList moves = generate_unordered_moves(position, pb);
    for (const Move &move : moves) {
        make_move(position, move);
        sum += perft(depth - 1);
        unmake_move(position, move);
    }
    return sum;
}
