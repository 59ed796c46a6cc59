#pragma once

// The score of a board where a side has nothing but its king. The network has
// seen too few such boards to play them well, and they need a plan more than a
// judgement: mate by driving the king to the edge (a corner of the bishop's
// colour with bishop and knight), or queen a pawn the king cannot catch.

#include <cstdint>

#include "board/piece.h"

// From the side to move's point of view, in centipawns; 0 when both kings are
// bare. Only for boards with one king of each colour and no odd pieces.
int32_t lone_king_score(const Position &pos);
