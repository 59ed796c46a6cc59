#include "eval/evaluate.h"

#include "board/tables.h"
#include "movegen/piece_moves.h"

int32_t material = 0;

int32_t evaluate() {
    material = 0;
    for (int32_t file = 0; file < 8; ++file)
        for (int32_t rank = 0; rank < 8; ++rank) {
            const Piece *piece = position.board.squares[file][rank];
            if (!piece) continue;
            material += lookup(piece_value, piece->code);
            const int32_t mobility = count_piece_moves(piece);
            material += colour_of(piece->code) == WHITE ? mobility : -mobility;
        }
    return position.side_to_move == BLACK ? -material : material;
}
