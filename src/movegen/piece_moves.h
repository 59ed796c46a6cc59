#pragma once

#include <cstdint>

#include "board/move.h"
#include "movegen/move_list.h"

// Each generator lists the legal moves of one piece, in a fixed order, judged
// against the king of the piece's own colour whoever is to move.
MoveList generate_king_moves(const Piece *piece);
MoveList generate_queen_moves(const Piece *piece);
MoveList generate_rook_moves(const Piece *piece);
MoveList generate_bishop_moves(const Piece *piece);
MoveList generate_knight_moves(const Piece *piece);
MoveList generate_white_pawn_moves(const Piece *piece);
MoveList generate_black_pawn_moves(const Piece *piece);

// Step tests: whether moving the piece on the from-square to the to-square is legal.
bool is_legal_step(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank,
                   PieceCode colour);
bool is_legal_line_step(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank,
                        PieceCode colour);
bool is_legal_knight_step(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank,
                          PieceCode colour);
bool is_legal_white_pawn_step(int32_t from_file, int32_t from_rank, int32_t to_file,
                              int32_t to_rank);
bool is_legal_black_pawn_step(int32_t from_file, int32_t from_rank, int32_t to_file,
                              int32_t to_rank);

// The number of moves the piece's generator would list, without building them.
int32_t count_piece_moves(const Piece *piece);
