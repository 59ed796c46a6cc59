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
    uint8_t moved; // MAY_CASTLE or HAS_MOVED
};

// The moved flag: only a king or rook that has not moved since the set-up named
// it in the castling field may castle; moving takes the right away for good.
constexpr uint8_t MAY_CASTLE = 0;
constexpr uint8_t HAS_MOVED = 1;

// A set of squares, one bit per square, numbered as the board stores them:
// 8 * file + rank, so walking the bits upward visits a8, a7, ..., a1, b8, ...
using Bitboard = uint64_t;

constexpr int32_t square_of(int32_t file, int32_t rank) {
    return 8 * file + rank;
}
constexpr int32_t file_of(int32_t square) {
    return square >> 3;
}
constexpr int32_t rank_of(int32_t square) {
    return square & 7;
}
constexpr Bitboard bit(int32_t square) {
    return Bitboard{1} << square;
}

// 0 for White, 1 for Black; only for one of the two.
constexpr int32_t side_index(PieceCode colour) {
    return colour == WHITE ? 0 : 1;
}

// The pieces on the board as masks, by colour and by type.
struct BoardBits {
    Bitboard occupied = 0;
    Bitboard colour[2] = {};
    Bitboard type[8] = {}; // indexed by piece type; 0 and 7 stay empty
    // Pieces whose colour is neither White nor Black, or whose type is none of
    // the six: the masks cannot describe a board that holds any.
    int32_t odd_pieces = 0;
    // How many pieces of each code (colour | type) the masks describe stand on
    // the board, so that totals over the pieces need no walk over the board.
    uint8_t count[32] = {};
};

// Squares are [file][rank]; rank index 0 is the eighth rank. The board owns
// every piece record of its set-up and frees them when it goes; it cannot be copied.
struct Board {
    Board() = default;
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;
    ~Board();

    Piece *white_king = nullptr;
    Piece *black_king = nullptr;
    // Change only through put_piece and recode_piece, which keep `bits` in step.
    Piece *squares[8][8] = {};
    BoardBits bits;
    // Every record of the current set-up, on the board or captured: a piece taken
    // by a move that is never taken back is still freed at the next set-up.
    std::vector<Piece *> pieces;
    // Chess960 castling (castling.h): a king castles with any unmoved rook of its
    // own on its back rank, and the move is written as the king taking that rook.
    // Set with the position; clearing the board keeps it.
    bool chess960 = false;
};

struct Position {
    int32_t ep_file = 0;
    int32_t ep_rank = 0;
    Board board;
    int32_t side_to_move = 0;
    int32_t halfmove_clock = 0;
    int32_t fullmove_number = 0;
};

inline bool on_board(int32_t file, int32_t rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// Puts the piece (or nothing) on the square in place of what stood there.
void put_piece(Board &board, int32_t file, int32_t rank, Piece *piece);
// Gives a piece standing on the board a new code.
void recode_piece(Board &board, Piece *piece, PieceCode code);

// The piece on a square, or nothing.
inline Piece *piece_at(const Board &board, int32_t file, int32_t rank) {
    return board.squares[file][rank];
}

// Creates a record on the given square and hands it to the board.
Piece *create_piece(Board &board, PieceCode code, int32_t file, int32_t rank);

// Frees every record of the set-up and empties the board.
void clear_board(Board &board);

// Sets `to` up as the position `from` holds: the men on the board with their
// castling rights, the side to move, the en-passant square and the counters.
void copy_position(const Position &from, Position &to);

// Adds two 32-bit numbers as the machine does, wrapping instead of overflowing.
inline int32_t wrapping_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
