#include "movegen/attack.h"

namespace {

struct Step {
    int32_t file, rank;
};

const Step knight_jumps[] = {{1, 2}, {-1, 2}, {1, -2}, {-1, -2},
                             {2, 1}, {-2, 1}, {2, -1}, {-2, -1}};
const Step straight_lines[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const Step diagonals[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const Step king_steps[] = {{1, 1}, {1, 0}, {1, -1}, {0, 1}, {0, -1}, {-1, 1}, {-1, 0}, {-1, -1}};

const Piece *piece_at(int32_t file, int32_t rank) {
    return on_board(file, rank) ? position.board.squares[file][rank] : nullptr;
}

bool is_enemy(const Piece *other, PieceCode colour, PieceCode type) {
    return other && colour_of(other->code) != colour && type_of(other->code) == type;
}

// The first piece met along the line decides: an enemy slider of the right kind attacks.
bool line_attacks(const Piece *piece, Step step, PieceCode slider) {
    const PieceCode colour = colour_of(piece->code);
    for (int32_t f = piece->file + step.file, r = piece->rank + step.rank; on_board(f, r);
         f += step.file, r += step.rank) {
        if (const Piece *other = position.board.squares[f][r])
            return colour_of(other->code) != colour &&
                   (type_of(other->code) == slider || type_of(other->code) == QUEEN);
    }
    return false;
}

} // namespace

bool is_attacked(const Piece *piece) {
    if (!piece) return false;
    const int32_t f = piece->file, r = piece->rank;
    const PieceCode colour = colour_of(piece->code);

    for (Step s : knight_jumps)
        if (is_enemy(piece_at(f + s.file, r + s.rank), colour, KNIGHT)) return true;
    for (Step s : straight_lines)
        if (line_attacks(piece, s, ROOK)) return true;
    for (Step s : diagonals)
        if (line_attacks(piece, s, BISHOP)) return true;
    // Black pawns capture toward higher rank indices, White pawns toward lower ones.
    if (colour == WHITE) {
        if (is_enemy(piece_at(f + 1, r - 1), colour, PAWN) ||
            is_enemy(piece_at(f - 1, r - 1), colour, PAWN))
            return true;
    } else if (colour == BLACK) {
        if (is_enemy(piece_at(f + 1, r + 1), colour, PAWN) ||
            is_enemy(piece_at(f - 1, r + 1), colour, PAWN))
            return true;
    }
    for (Step s : king_steps)
        if (is_enemy(piece_at(f + s.file, r + s.rank), colour, KING)) return true;
    return false;
}

bool in_check(const Board &board, int32_t colour) {
    return is_attacked(colour == WHITE ? board.white_king : board.black_king);
}
