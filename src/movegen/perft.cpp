#include "movegen/perft.h"

#include "board/make_move.h"
#include "movegen/move_list.h"

uint64_t perft(int32_t depth) {
    if (depth <= 0) return 1;
    uint64_t sum = 0;
    for (const Move &move : generate_legal_moves(position, nullptr)) {
        make_move(position.board, move);
        sum += perft(depth - 1);
        unmake_move(position.board, move);
    }
    return sum;
}
