#pragma once

// Questions the strong search asks of the material on the board.

#include <cstdint>

#include "board/piece.h"

// Whether neither side has the material to mate: no pawns, rooks or queens,
// and at most one knight or bishop on the board.
bool insufficient_material(const BoardBits &bits);

// Whether a side has nothing but its king.
bool has_lone_king(const BoardBits &bits);

// Whether the side (0 White, 1 Black) has a piece other than pawns and king,
// which guards the null move against zugzwang.
bool has_pieces(const BoardBits &bits, int32_t side);
