#pragma once

#include <string>

#include "board/piece.h"

extern const char *const START_PLACEMENT;

// Sets up the standard start position, White to move, castling by the Chess960
// rules or not (Board::chess960).
void new_game(Position &pos, bool chess960 = false);
// Sets up the position a FEN text describes, castling by the Chess960 rules or
// not. The reader is lenient: missing or odd fields leave the matching state as
// it was, and nothing is ever rejected.
void load_fen(Position &pos, std::string fen, bool chess960 = false);

void place_pieces(Board &board, const std::string &placement);
// Gives the castling right to the king and rook each letter names. On a Chess960
// board K and Q (k and q for Black) name the outermost rook on that side of the
// king, and a file letter (upper case for White) the rook on that file.
void apply_castling_field(Board &board, const std::string &castling);

// The position as a FEN: placement, side, the castlings whose king and rook may
// still castle (on a Chess960 board as the rooks' file letters, "HAha"), the
// en-passant square, and the two counters as the position holds them.
std::string position_to_fen(const Position &pos);

// Eight lines of eight characters, the eighth rank first.
std::string board_to_text(const Board &board);
