#pragma once

#include "movegen/legality.h"

// The number of legal moves of every piece of one side (0 White, 1 Black)
// together, each judged against its own king whoever is to move: the same
// count as running each piece's generator. Where the masks cannot be trusted
// the moves are played on pos and taken back.
int32_t count_side_moves(Position &pos, const PositionBits &pb, int32_t side);

// The squares each knight, bishop, rook and queen of one side reaches (on
// `reach`, at the piece's own square), and every square the side attacks.
struct SideAttacks {
    Bitboard reaching = 0; // the squares whose reach is filled in
    Bitboard reach[64];
    Bitboard all = 0;
};

void find_attacks(const BoardBits &bits, int32_t side, SideAttacks &out);

// The same for both sides at once: counts[0] for White, counts[1] for Black;
// fills in both sides' attacks on the way.
void count_both_sides(Position &pos, const PositionBits &pb, SideAttacks attacks[2],
                      int32_t counts[2]);
