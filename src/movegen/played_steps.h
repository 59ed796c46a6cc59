#pragma once

#include <cstdint>

#include "board/move.h"

// The step tests of the played generators (played_moves.h): each candidate move
// is made, the king of the piece's own colour tested, and the move taken back,
// on the position given.

// Step tests: whether moving the piece on the from-square to the to-square is legal.
bool is_legal_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                   int32_t to_rank, PieceCode colour);
bool is_legal_line_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                        int32_t to_rank, PieceCode colour);
bool is_legal_knight_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                          int32_t to_rank, PieceCode colour);
bool is_legal_white_pawn_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                              int32_t to_rank);
bool is_legal_black_pawn_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                              int32_t to_rank);

// The number of moves the piece's played generator would list, without building them.
int32_t count_played_moves(Position &pos, const Piece *piece);
