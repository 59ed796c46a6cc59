#pragma once

// Win, draw and loss chances from the strong search's score, for GUIs that show
// them. The model is a pair of logistic curves fitted to Strong's own games
// (bench/fit_wdl.py); the amount of material on the board sets their centre and
// slope.

#include <cstdint>

#include "board/piece.h"

// Chances in per mille from one side's view; they sum to 1000.
struct Wdl {
    int32_t win = 0, draw = 0, loss = 0;
};

// The material the model reads: both sides' men at 1, 3, 3, 5 and 9 a pawn,
// knight, bishop, rook and queen (78 at the start).
int32_t wdl_material(const BoardBits &bits);

// The side's chances when its score (centipawns, its own view) is the one given
// with that much material on the board.
Wdl wdl_of_score(int32_t score_cp, int32_t material);

// The side's chances when it mates (moves > 0) or is mated (moves <= 0).
Wdl wdl_of_mate(int32_t moves);
