#pragma once

#include "board/move.h"

// Plays a move built against the position; castling moves the rook too.
void make_move(Position &pos, const Move &move);
// Takes back the last move made, restoring every record exactly.
void unmake_move(Position &pos, const Move &move);
