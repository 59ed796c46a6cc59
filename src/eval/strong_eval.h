#pragma once

// The strong search's evaluation: material and piece-square values tapered from
// the middlegame to the endgame, mobility, pawn structure, king safety, the
// bishop pair, rooks on open files, and what it takes to mate a lone king.
// Scores are in centipawns. Only for boards with one king of each colour,
// White or Black to move, and no odd pieces.

#include <cstdint>

#include "board/piece.h"

// The piece values the search orders captures by, in centipawns.
constexpr int32_t strong_piece_value[8] = {0, 100, 320, 330, 500, 950, 0, 0};

// The score from the side to move's point of view.
int32_t strong_evaluate(const Position &pos);

// Whether neither side has the material to mate: no pawns, rooks or queens,
// and at most one knight or bishop on the board.
bool insufficient_material(const BoardBits &bits);

// Whether the side (0 White, 1 Black) has a piece other than pawns and king,
// which guards the null move against zugzwang.
bool has_pieces(const BoardBits &bits, int32_t side);
