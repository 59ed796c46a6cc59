#pragma once

#include "board/piece.h"

// Whether any piece of the other colour attacks the square the piece stands on.
// An absent piece (a side without a king) is never attacked.
bool is_attacked(const Board &board, const Piece *piece);

// Whether the king of the given colour is attacked; any colour but WHITE means Black.
bool in_check(const Board &board, int32_t colour);
