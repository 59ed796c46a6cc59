#pragma once

// Sets of squares as 64-bit masks, and the attack geometry read from them.
// Squares are numbered as the board stores them (see Bitboard in board/piece.h).

#include <cstdint>
#include <vector>

#include "board/piece.h"
#include "movegen/directions.h"

// Counted by halves, quarters and bytes: no call into a helper library on
// processors built for without a counting instruction.
inline int32_t popcount(Bitboard b) {
    b -= (b >> 1) & 0x5555555555555555u;
    b = (b & 0x3333333333333333u) + ((b >> 2) & 0x3333333333333333u);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<int32_t>((b * 0x0101010101010101u) >> 56);
}
inline int32_t lowest_square(Bitboard b) {
    return __builtin_ctzll(b);
}
inline int32_t highest_square(Bitboard b) {
    return 63 - __builtin_clzll(b);
}

// Steps of positive size reach squares with higher numbers first.
// Every square of one rank (rank index 0: the eighth rank).
constexpr Bitboard rank_squares(int32_t rank) {
    return Bitboard{0x0101010101010101u} << rank;
}

constexpr bool walks_upward(int32_t direction) {
    return square_step(direction) > 0;
}

struct Geometry {
    Bitboard ray[LINE_DIRECTIONS][64]; // the squares toward the edge, nearest first
    Bitboard knight[64];
    Bitboard king[64];
    Bitboard pawn_attacks[2][64]; // squares a White [0] or Black [1] pawn attacks
    Bitboard between[64][64];     // squares strictly between two squares on one line
    Bitboard straight[64];        // the four straight rays together, on an empty board
    Bitboard diagonal[64];        // the four diagonal rays together, on an empty board
};

extern const Geometry geometry;

// Where a slider's attacks are looked up: the occupied squares of the mask
// (its lines, less the last square of each), times the factor and shifted
// down, give the index into the square's block of attack sets.
struct SliderLookup {
    Bitboard mask;
    Bitboard factor;
    const Bitboard *attacks;
    int32_t shift;
};

struct SliderTables {
    SliderLookup straight[64];
    SliderLookup diagonal[64];
    std::vector<Bitboard> slots; // every square's block, one after another
};

extern const SliderTables slider_tables;

inline Bitboard slider_attacks(const SliderLookup &lookup, Bitboard occupied) {
    return lookup.attacks[((occupied & lookup.mask) * lookup.factor) >> lookup.shift];
}

// The squares a slider on the square reaches: along each line up to and
// including the first occupied square.
inline Bitboard straight_attacks(int32_t square, Bitboard occupied) {
    return slider_attacks(slider_tables.straight[square], occupied);
}

inline Bitboard diagonal_attacks(int32_t square, Bitboard occupied) {
    return slider_attacks(slider_tables.diagonal[square], occupied);
}

// Whether a piece of the defender's side standing on the square would be
// attacked by the other side, on the board the masks describe.
inline bool square_attacked(const BoardBits &bits, int32_t square, int32_t defender,
                            Bitboard occupied) {
    const Bitboard enemy = bits.colour[1 - defender];
    if (geometry.knight[square] & enemy & bits.type[KNIGHT]) return true;
    if (geometry.pawn_attacks[defender][square] & enemy & bits.type[PAWN]) return true;
    if (geometry.king[square] & enemy & bits.type[KING]) return true;
    // Sliders are looked at only when one stands on a line through the square.
    const Bitboard straight =
        enemy & (bits.type[ROOK] | bits.type[QUEEN]) & geometry.straight[square];
    if (straight && (straight_attacks(square, occupied) & straight)) return true;
    const Bitboard diagonal =
        enemy & (bits.type[BISHOP] | bits.type[QUEEN]) & geometry.diagonal[square];
    return diagonal && (diagonal_attacks(square, occupied) & diagonal);
}
