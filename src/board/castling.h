#pragma once

#include <cstdint>

// Castling: a king on the e-file steps two files toward a corner, and whatever
// stands in that corner jumps to the square the king crosses.
constexpr int32_t CASTLING_KING_FILE = 4;

struct CastlingSide {
    int32_t rook_file; // the corner
    int32_t king_to;   // the king's file afterwards
    int32_t rook_to;   // the corner piece's file afterwards
};

constexpr CastlingSide QUEEN_SIDE = {0, 2, 3};
constexpr CastlingSide KING_SIDE = {7, 6, 5};

// In the order a king tries them.
constexpr CastlingSide castling_sides[2] = {QUEEN_SIDE, KING_SIDE};

// The side a king's move castles toward: two files toward the h-file is king
// side, two toward the a-file queen side; nothing for any other move.
inline const CastlingSide *castling_toward(int32_t from_file, int32_t to_file) {
    if (to_file - from_file == 2) return &castling_sides[1];
    if (from_file - to_file == 2) return &castling_sides[0];
    return nullptr;
}

// The letters of the FEN castling field, each naming a corner; the king's
// square on the e-file of the same rank goes with it.
struct CastlingLetter {
    char letter;
    int32_t rook_file;
    int32_t rank;
};

constexpr CastlingLetter castling_letters[] = {{'K', KING_SIDE.rook_file, 7},
                                               {'Q', QUEEN_SIDE.rook_file, 7},
                                               {'k', KING_SIDE.rook_file, 0},
                                               {'q', QUEEN_SIDE.rook_file, 0}};
