/*
 * Answers material questions with mask operations alone, without visiting squares.
 */
#include "eval/material_checks.h"

#include "movegen/bitboard.h"

bool insufficient_material(const BoardBits &bits) {
    if (bits.type[PAWN] | bits.type[ROOK] | bits.type[QUEEN]) return false;
    return popcount(bits.type[KNIGHT] | bits.type[BISHOP]) <= 1;
}

bool has_lone_king(const BoardBits &bits) {
    // A side with no men at all passes this test too, since only men other than kings are looked
    // for.
    return !(bits.colour[0] & ~bits.type[KING]) || !(bits.colour[1] & ~bits.type[KING]);
}

bool has_pieces(const BoardBits &bits, int32_t side) {
    return bits.colour[side] &
           (bits.type[KNIGHT] | bits.type[BISHOP] | bits.type[ROOK] | bits.type[QUEEN]);
}
