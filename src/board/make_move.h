#pragma once

#include "board/move.h"

// Plays a move built against the current position; castling moves the rook too.
void make_move(Board &board, Move move);
// Takes back the last move made, restoring every record exactly.
void unmake_move(Board &board, Move move);
