#pragma once

#include <list>

#include "board/move.h"

// Moves travel as copies in a doubly linked list owned by whoever asked for it.
using MoveList = std::list<Move>;

// The legal moves of one piece, in its generator's order.
MoveList generate_piece_moves(const Piece *piece);

// Every legal move of the side to move in search order: captures, promotions and
// a quiet move equal to the preferred one go to the front (the last such move
// generated stands first); all other moves follow in board order.
MoveList generate_legal_moves(const Position &pos, const Move *preferred);
