#pragma once

// Position keys for recognising a position again: one random number per piece
// on a square, per castling right, per en-passant file and for Black to move.

#include <cstdint>
#include <vector>

#include "board/move.h"

// The four castling rights as bits: White king side, White queen side, Black
// king side, Black queen side. A right needs an unmoved king on the e-file and
// an unmoved rook of its colour in the corner; on a Chess960 board, an unmoved
// king and an unmoved rook of its colour on that side of it on their back rank.
int32_t castling_rights(const Board &board);

// The key of the position, worked out from scratch.
uint64_t position_key(const Position &pos);

// The key the position will have after the move, from its key now; the move is
// built against pos and not yet made. Cheaper than position_key afterwards.
uint64_t key_after_move(const Position &pos, uint64_t key, const Move &move);

// The key after passing the turn (a null move, which also clears en passant).
uint64_t key_after_null(const Position &pos, uint64_t key);

// What the search needs of the game before its position: the keys of the
// earlier positions since the last capture or pawn move (oldest first) and the
// count of half-moves without a capture or pawn move.
struct GameHistory {
    std::vector<uint64_t> keys;
    int32_t fifty_count = 0;

    // Starts over at a set-up, with the FEN's halfmove clock.
    void reset(int32_t halfmove_clock);
    // Records the position before a move about to be played on it.
    void record(const Position &before, const Move &move);
};
