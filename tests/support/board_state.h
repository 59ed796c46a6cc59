#pragma once

#include <string>
#include <vector>

#include "board/move.h"
#include "board/piece.h"

// Everything make and unmake may touch: which record stands on each square,
// every field of those records, the king pointers and the game state.
struct BoardState {
    struct Record {
        const Piece *piece;
        PieceCode code;
        int32_t file, rank;
        uint8_t moved;
    };
    Record squares[8][8];
    const Piece *white_king, *black_king;
    int32_t ep_file, ep_rank, side, halfmove, fullmove;
};

BoardState snapshot(const Position &position);

// Empty when both states agree; otherwise one line per difference.
std::string differences(const BoardState &a, const BoardState &b);

// Whether two moves agree in every field, undo information included.
bool same_move(const Move &a, const Move &b);

// The piece on a square named like "e4", or nothing.
Piece *piece_on(const Position &position, const std::string &square);

// The FEN placement field of eight rows of eight characters, the eighth rank
// first, with '.' for an empty square.
std::string placement_of(const char rows[8][8]);

// The FEN placement field of the board.
std::string placement_of(const Board &board);

// The printout of a placement written with digits for empty runs, then the side.
std::vector<std::string> printout(const std::string &placement, int32_t side);
