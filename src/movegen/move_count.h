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

// The count of count_side_moves by the masks, for a side whose rules are not
// PLAYED, from its own attacks. With the other side's attacks the king's steps
// are read from them; without, each step is tested on its own.
int32_t count_moves_by_masks(const Position &pos, const PositionBits &pb, int32_t side,
                             const SideAttacks &own_attacks, const SideAttacks *enemy_attacks);

// The count of count_side_moves by playing every move of the side on pos and
// taking it back.
int32_t count_played_side_moves(Position &pos, int32_t side);
