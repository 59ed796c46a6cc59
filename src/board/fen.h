#pragma once

#include <string>

#include "board/piece.h"

extern const char *const START_PLACEMENT;

// Sets up the standard start position, White to move.
void new_game(Position &pos);
// Sets up the position a FEN text describes. The reader is lenient: missing or
// odd fields leave the matching state as it was, and nothing is ever rejected.
void load_fen(Position &pos, std::string fen);

void place_pieces(Board &board, const std::string &placement);
void apply_castling_field(Board &board, const std::string &castling);

// The position as a FEN: placement, side, the castlings whose king and rook may
// still castle, the en-passant square, and the two counters as the position holds them.
std::string position_to_fen(const Position &pos);

// Eight lines of eight characters, the eighth rank first.
std::string board_to_text(const Board &board);
