#pragma once

// What the pieces are worth to the evaluation.

#include <cstdint>

#include "board/piece.h"

// What a piece of each type is worth: a pawn 1000, kings nothing.
constexpr int32_t piece_worth[8] = {0, 1000, 3000, 3000, 5000, 9000, 0, 0};

// The strong search's piece values, in centipawns: what it orders captures by
// and weighs exchanges with.
constexpr int32_t strong_piece_value[8] = {0, 100, 320, 330, 500, 950, 0, 0};

// No piece of a type can have more legal moves: a queen in the centre of an
// empty board, a king with both castlings, a pawn taking both ways onto the last
// rank as well as advancing, each move as four promotions.
constexpr int32_t most_moves[8] = {0, 12, 8, 13, 14, 27, 10, 0};

// The worth of a piece of the code from White's point of view; nothing for a
// code of neither colour or of no type.
constexpr int32_t signed_worth(PieceCode code) {
    if (code & ~(COLOUR_MASK | TYPE_MASK)) return 0;
    return colour_of(code) == WHITE   ? piece_worth[type_of(code)]
           : colour_of(code) == BLACK ? -piece_worth[type_of(code)]
                                      : 0;
}

// White's piece values less Black's, of the pieces the masks describe.
inline int32_t material(const BoardBits &bits) {
    int32_t total = 0;
    for (PieceCode type = PAWN; type < KING; ++type)
        total += piece_worth[type] * (bits.count[WHITE | type] - bits.count[BLACK | type]);
    return total;
}

// The most legal moves the side's (0 White, 1 Black) pieces could have together.
inline int32_t most_side_moves(const BoardBits &bits, int32_t side) {
    int32_t total = 0;
    for (PieceCode type = PAWN; type <= KING; ++type)
        total += most_moves[type] * bits.count[(side == 0 ? WHITE : BLACK) | type];
    return total;
}
