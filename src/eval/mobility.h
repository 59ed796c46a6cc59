#pragma once

#include "movegen/move_count.h"

// The evaluation's mobility: the legal moves of each side, counts[0] for White
// and counts[1] for Black, each judged against its own king whoever is to move.
// Fills in both sides' attacks on the way (when the masks can be trusted), so
// that each side's king steps are read from the other side's attacks. Where the
// masks cannot be trusted, moves are played on pos and taken back.
void count_both_sides(Position &pos, const PositionBits &pb, SideAttacks attacks[2],
                      int32_t counts[2]);
