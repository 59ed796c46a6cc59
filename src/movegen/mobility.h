#pragma once

#include "movegen/legality.h"

// The number of legal moves of every piece of one side (0 White, 1 Black)
// together, each judged against its own king whoever is to move: the same
// count as running each piece's generator. pos must be the one global position
// (where masks cannot be trusted the moves are played).
int32_t count_side_moves(const Position &pos, const PositionBits &pb, int32_t side);

// The same for both sides at once: counts[0] for White, counts[1] for Black.
void count_both_sides(const Position &pos, const PositionBits &pb, int32_t counts[2]);
