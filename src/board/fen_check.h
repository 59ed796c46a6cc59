#pragma once

// The checks the standard dialect makes of the positions a client sends; the
// engine's own dialect reads every FEN as it comes (fen.h). Each check runs once
// per set-up, never in the search.

#include <cstdint>
#include <string>

#include "board/piece.h"

// The counters of a checked FEN are held within these bounds, so that nothing
// counting on from them can overflow: the halfmove clock as far as the game
// record counts it, the fullmove number past the longest game the rules allow.
constexpr int32_t MAX_HALFMOVE_CLOCK = 1000;
constexpr int32_t MAX_FULLMOVE_NUMBER = 10000;

struct CheckedFen {
    std::string error; // what is wrong with the text; empty when nothing is
    std::string fen;   // without an error: all six fields, for load_fen
};

// Reads a FEN by the rules: eight ranks of eight squares of the letters PNBRQK
// (White) and pnbrqk (Black) and the digits 1 to 8, and the side to move, w or b.
// The castling field ("-", or the letters KQkq and the rooks' file letters A-H and
// a-h), the en-passant square and the two counters may be left out, but nothing
// may follow them. The counters are whole numbers, held within the bounds above
// (a missing one reads 0 and 1); an en-passant word that names no square reads "-".
CheckedFen check_fen_text(const std::string &fen);

// What makes the men on the board a set-up no game reaches: a side without a king
// or with two, kings side by side, a pawn on the first or eighth rank, more than
// 8 pawns or 16 men of a side, or more promoted men than missing pawns. Empty when
// none of that holds. Whether the side not to move is in check is the caller's.
std::string placement_error(const Board &board);

// Clears the en-passant square unless a pawn of the side not to move can just
// have stepped past it: the square on the sixth rank with White to move (the
// third with Black), that pawn on the square beyond it, the square itself and the
// pawn's start square empty.
void clear_impossible_en_passant(Position &pos);
