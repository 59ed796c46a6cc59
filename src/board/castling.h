#pragma once

#include <algorithm>
#include <cstdint>

#include "board/piece.h"

// Castling: a king on the e-file steps two files toward a corner, and whatever
// stands in that corner jumps to the square the king crosses.
constexpr int32_t CASTLING_KING_FILE = 4;

struct CastlingSide {
    int32_t rook_file; // the corner
    int32_t king_to;   // the king's file afterwards
    int32_t rook_to;   // the corner piece's file afterwards
};

constexpr CastlingSide QUEEN_SIDE = {0, 2, 3};
constexpr CastlingSide KING_SIDE = {7, 6, 5};

// In the order a king tries them.
constexpr CastlingSide castling_sides[2] = {QUEEN_SIDE, KING_SIDE};

// The side a king's move castles toward: two files toward the h-file is king
// side, two toward the a-file queen side; nothing for any other move.
inline const CastlingSide *castling_toward(int32_t from_file, int32_t to_file) {
    if (to_file - from_file == 2) return &castling_sides[1];
    if (from_file - to_file == 2) return &castling_sides[0];
    return nullptr;
}

// The rook a king standing on (king_file, rank) may castle with toward the side:
// the king stands on the e-file, an unmoved rook (of either colour) stands in the
// corner of its rank, and every square between them is empty. Nothing otherwise.
// Whether the king is unmoved and what is attacked is the caller's to test.
inline const Piece *castling_rook(const Board &board, int32_t king_file, int32_t rank,
                                  const CastlingSide &side) {
    if (king_file != CASTLING_KING_FILE) return nullptr;
    const Piece *rook = board.squares[side.rook_file][rank];
    if (!rook || type_of(rook->code) != ROOK || rook->moved != MAY_CASTLE) return nullptr;
    const int32_t low = std::min(side.rook_file, king_file) + 1;
    const int32_t high = std::max(side.rook_file, king_file);
    for (int32_t f = low; f < high; ++f)
        if (board.squares[f][rank]) return nullptr;
    return rook;
}

// The letters of the FEN castling field, each naming a corner; the king's
// square on the e-file of the same rank goes with it.
struct CastlingLetter {
    char letter;
    int32_t rook_file;
    int32_t rank;
};

constexpr CastlingLetter castling_letters[] = {{'K', KING_SIDE.rook_file, 7},
                                               {'Q', QUEEN_SIDE.rook_file, 7},
                                               {'k', KING_SIDE.rook_file, 0},
                                               {'q', QUEEN_SIDE.rook_file, 0}};

// Chess960 castling, on a board with chess960 set: the king, unmoved on its own
// back rank, castles with an unmoved rook of its colour on that rank. Toward the
// h-file king and rook end on g and f, toward the a-file on c and d, so each may
// already stand on its destination. The move is written as the king taking the rook.
constexpr int32_t back_rank(PieceCode colour) {
    return colour == WHITE ? 7 : 0;
}

// The side of a castling by where the rook stands from the king.
inline const CastlingSide &chess960_side(int32_t king_file, int32_t rook_file) {
    return castling_sides[rook_file > king_file ? 1 : 0];
}

// The rook on the file the king may castle with: the king (of either colour)
// stands on its back rank, an unmoved rook of its colour on the file, and every
// square between king or rook and its destination is empty apart from the two.
// Nothing otherwise. The king's moved flag and what is attacked are the caller's.
inline const Piece *chess960_castling_rook(const Board &board, const Piece *king,
                                           int32_t rook_file) {
    const PieceCode colour = colour_of(king->code);
    const int32_t rank = king->rank;
    if ((colour != WHITE && colour != BLACK) || rank != back_rank(colour) ||
        rook_file == king->file)
        return nullptr;
    const Piece *rook = board.squares[rook_file][rank];
    if (!rook || rook->code != (colour | ROOK) || rook->moved != MAY_CASTLE) return nullptr;
    const CastlingSide &side = chess960_side(king->file, rook_file);
    // The two paths together cover every file from the lowest of the four to the highest.
    const int32_t low = std::min({king->file, rook_file, side.king_to, side.rook_to});
    const int32_t high = std::max({king->file, rook_file, side.king_to, side.rook_to});
    for (int32_t f = low; f <= high; ++f) {
        const Piece *piece = board.squares[f][rank];
        if (piece && piece != king && piece != rook) return nullptr;
    }
    return rook;
}
