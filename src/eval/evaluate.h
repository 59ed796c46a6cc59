#pragma once

#include <cstdint>

#include "movegen/move_count.h"

// Material plus one unit per legal move of every piece of both colours, from the
// side to move's point of view.
int32_t evaluate(Position &pos);

// Whether the static score is sure to reach the bound whatever the mobility: the
// side to move's material less the most moves the other side's pieces could have.
bool material_reaches(const Position &pos, int32_t bound);

struct Evaluation {
    int32_t score;
    int32_t moves_to_play; // legal moves of the side to move
};

// The same for pos with its masks worked out; fills in both sides' attacks on
// the way. Where the masks cannot be trusted, moves are played on pos and taken back.
Evaluation evaluate(Position &pos, const PositionBits &pb, SideAttacks attacks[2]);
