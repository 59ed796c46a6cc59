#pragma once

#include "board/piece.h"

// Whether any piece of the other colour attacks the square the piece stands on.
// An absent piece (a side without a king) is never attacked.
bool is_attacked(const Board &board, const Piece *piece);

// Whether a piece of the colour standing on the square would be attacked, as
// the board stands.
bool square_is_attacked(const Board &board, int32_t file, int32_t rank, PieceCode colour);

// Whether the king of the given colour is attacked; any colour but WHITE means Black.
bool in_check(const Board &board, int32_t colour);
