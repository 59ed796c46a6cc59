#pragma once

#include <cstdint>
#include <vector>

// A piece code holds the type in bits 0-2 and the colour in bits 3-4.
using PieceCode = int32_t;

constexpr PieceCode PAWN = 1;
constexpr PieceCode KNIGHT = 2;
constexpr PieceCode BISHOP = 3;
constexpr PieceCode ROOK = 4;
constexpr PieceCode QUEEN = 5;
constexpr PieceCode KING = 6;
constexpr PieceCode WHITE = 8;
constexpr PieceCode BLACK = 16;

constexpr PieceCode TYPE_MASK = 7;
constexpr PieceCode COLOUR_MASK = 24;

inline PieceCode type_of(PieceCode code) {
    return code & TYPE_MASK;
}
inline PieceCode colour_of(PieceCode code) {
    return code & COLOUR_MASK;
}

// One record per piece; the same record travels from square to square for the
// life of a set-up, so pointers to it stay valid through make and unmake.
struct Piece {
    PieceCode code;
    int32_t file;
    int32_t rank;
    uint8_t moved; // 0: unmoved king or rook that still may castle
};

// Squares are [file][rank]; rank index 0 is the eighth rank.
struct Board {
    Piece *white_king = nullptr;
    Piece *black_king = nullptr;
    Piece *squares[8][8] = {};
    // Every record of the current set-up, on the board or captured: a piece taken
    // by a move that is never taken back is still freed at the next set-up.
    std::vector<Piece *> pieces;
};

struct Position {
    int32_t ep_file = 0;
    int32_t ep_rank = 0;
    Board board;
    int32_t side_to_move = 0;
    int32_t halfmove_clock = 0;
    int32_t fullmove_number = 0;
};

extern Position position;

// Raised by every set-up and by every move played from a move list, so that a
// move kept for taking back can tell whether it is still the last change.
// 64 bits, so it never wraps back to a value such a move has kept.
extern uint64_t position_changes;

inline bool on_board(int32_t file, int32_t rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// Creates a record on the given square and hands it to the board.
Piece *create_piece(Board &board, PieceCode code, int32_t file, int32_t rank);

// Frees every record of the set-up and empties the board.
void clear_board(Board &board);

// Adds two 32-bit numbers as the machine does, wrapping instead of overflowing.
inline int32_t wrapping_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
