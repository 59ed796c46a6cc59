/*
 * Answers whether a square is attacked by looking outward from it: each kind of enemy piece is
 * sought on the squares from which it could reach this one. Tables built once at start-up hold the
 * knight and king neighbours of each square and the distance to the edge in each direction, so the
 * searches need no edge tests except for pawns. The king and piece queries all end in
 * square_is_attacked.
 */
#include "movegen/attack.h"

#include <array>

#include "movegen/directions.h"

namespace {

// Squares are numbered as the board stores them: 8 * file + rank.
using SquareList = std::array<int8_t, 9>; // count, then up to eight squares

struct Neighbours {
    SquareList knight[64];
    SquareList king[64];
    // Squares to the edge along each of the eight line directions.
    int8_t ray_length[64][8];
};

Neighbours make_neighbours() {
    Neighbours g{};
    for (int32_t f = 0; f < 8; ++f)
        for (int32_t r = 0; r < 8; ++r) {
            const int32_t square = 8 * f + r;
            // Slot 0 is the running count, raised as each square is stored, so the first square
            // lands in slot 1. From square 0 a knight reaches only 10 and 17, which leaves a count
            // of 2.
            for (Step d : knight_steps)
                if (on_board(f + d.file, r + d.rank))
                    g.knight[square][1 + g.knight[square][0]++] =
                        static_cast<int8_t>(8 * (f + d.file) + r + d.rank);
            for (int32_t i = 0; i < 8; ++i) {
                const Step d = line_steps[i];
                if (on_board(f + d.file, r + d.rank))
                    g.king[square][1 + g.king[square][0]++] =
                        static_cast<int8_t>(8 * (f + d.file) + r + d.rank);
                int8_t length = 0;
                // Counts the steps that stay on the board: from square 0 toward higher files the
                // length is 7, and toward lower files 0.
                while (on_board(f + d.file * (length + 1), r + d.rank * (length + 1)))
                    ++length;
                g.ray_length[square][i] = length;
            }
        }
    return g;
}

const Neighbours neighbours = make_neighbours();

bool is_enemy(const Piece *other, PieceCode colour, PieceCode type) {
    return other && colour_of(other->code) != colour && type_of(other->code) == type;
}

// Undoes the numbering: square 39 is file 4, rank 7.
const Piece *on_square(const Board &board, int32_t square) {
    return board.squares[square / 8][square % 8];
}

// Any enemy piece of the type on one of the listed squares.
bool enemy_on(const Board &board, const SquareList &list, PieceCode colour, PieceCode type) {
    for (int32_t i = 1; i <= list[0]; ++i)
        if (is_enemy(on_square(board, list[i]), colour, type)) return true;
    return false;
}

// The first piece met along each line decides: an enemy slider of the right kind attacks.
bool slider_attacks(const Board &board, int32_t square, PieceCode colour, int32_t first_direction,
                    PieceCode slider) {
    for (int32_t i = first_direction; i < first_direction + 4; ++i) {
        const int32_t step = square_step(i);
        int32_t s = square;
        // The stored length is what keeps the walk on the board, since adding the step to a square
        // number would otherwise run on into a neighbouring file.
        for (int32_t n = neighbours.ray_length[square][i]; n > 0; --n) {
            s += step;
            if (const Piece *other = on_square(board, s)) {
                if (colour_of(other->code) != colour &&
                    (type_of(other->code) == slider || type_of(other->code) == QUEEN))
                    return true;
                // A piece that is not such a slider, of either colour, shields the square from
                // whatever stands behind it.
                break;
            }
        }
    }
    return false;
}

// Gives null off the board, which is_enemy takes as no enemy, so pawn tests at the edge need no
// special case.
const Piece *piece_near(const Board &board, int32_t file, int32_t rank) {
    return on_board(file, rank) ? board.squares[file][rank] : nullptr;
}

} // namespace

bool is_attacked(const Board &board, const Piece *piece) {
    return piece && square_is_attacked(board, piece->file, piece->rank, colour_of(piece->code));
}

// The file and rank must be on the board, as they index the tables. Whatever stands on the square
// itself is ignored, but all other men block lines, so a king still on its old square hides the
// squares behind it from a slider.
bool square_is_attacked(const Board &board, int32_t f, int32_t r, PieceCode colour) {
    const int32_t square = 8 * f + r;

    if (enemy_on(board, neighbours.knight[square], colour, KNIGHT)) return true;
    // Directions 0 to 3 are taken as the straight lines and 4 to 7 as the diagonals, so line_steps
    // must keep that order. Queens are found in both calls.
    if (slider_attacks(board, square, colour, 0, ROOK)) return true;
    if (slider_attacks(board, square, colour, 4, BISHOP)) return true;
    // Black pawns capture toward higher rank indices, White pawns toward lower ones.
    if (colour == WHITE) {
        // For a white piece on file 4, rank 7, these are the squares on files 5 and 3 of rank 6.
        if (is_enemy(piece_near(board, f + 1, r - 1), colour, PAWN) ||
            is_enemy(piece_near(board, f - 1, r - 1), colour, PAWN))
            return true;
    } else if (colour == BLACK) {
        if (is_enemy(piece_near(board, f + 1, r + 1), colour, PAWN) ||
            is_enemy(piece_near(board, f - 1, r + 1), colour, PAWN))
            return true;
    }
    return enemy_on(board, neighbours.king[square], colour, KING);
}

bool in_check(const Board &board, int32_t colour) {
    return is_attacked(board, colour == WHITE ? board.white_king : board.black_king);
}
