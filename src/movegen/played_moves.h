#pragma once

// The played generators: the fallback for boards the masks of legality.h cannot
// describe (pieces of odd codes, a king record that names a square another piece
// holds). Each candidate move is made, its own king tested and the move taken
// back. They are written once over a sink that receives each accepted move as
// (from, to, promotion), the promotion CASTLING_MARK for a Chess960 castling
// (move.h): one sink builds a MoveList, another only counts.

#include <algorithm>
#include <cstdlib>

#include "board/castling.h"
#include "board/make_move.h"
#include "movegen/attack.h"
#include "movegen/directions.h"
#include "movegen/move_list.h"
#include "movegen/played_steps.h"

namespace movegen_detail {

// White codes; only their type bits reach the move.
constexpr PieceCode promotion_order[] = {WHITE | QUEEN, WHITE | ROOK, WHITE | BISHOP,
                                         WHITE | KNIGHT};

template <typename Sink>
void walk_line(Position &pos, const Piece *piece, Step d, bool straight, Sink &sink) {
    const Board &board = pos.board;
    const PieceCode colour = colour_of(piece->code);
    for (int32_t f = piece->file + d.file, r = piece->rank + d.rank; on_board(f, r);
         f += d.file, r += d.rank) {
        bool legal = straight ? is_legal_line_step(pos, piece->file, piece->rank, f, r, colour)
                              : is_legal_step(pos, piece->file, piece->rank, f, r, colour);
        if (legal) sink(piece->file, piece->rank, f, r, 0);
        if (board.squares[f][r]) break;
    }
}

// Castling is tried by playing it: the rook then stands on the square the king
// crosses, so one attack test on the rook tells whether that square is attacked.
template <typename Sink>
void try_castling(Position &pos, const Piece *king, const CastlingSide &side, Sink &sink) {
    Board &board = pos.board;
    const int32_t r = king->rank, e = CASTLING_KING_FILE;
    if (!castling_rook(board, king->file, r, side)) return;
    const Move move = build_move(pos, e, r, side.king_to, r, 0);
    make_move(pos, move);
    const bool accepted =
        !is_attacked(board, king) && !is_attacked(board, board.squares[side.rook_to][r]);
    unmake_move(pos, move);
    if (accepted) sink(e, r, side.king_to, r, 0);
}

// A Chess960 castling with the rook on the file, tried the same way: no square
// from the king's to its destination attacked before, nor the king after.
template <typename Sink>
void try_chess960_castling(Position &pos, const Piece *king, int32_t rook_file, Sink &sink) {
    const int32_t f0 = king->file, r = king->rank;
    if (!chess960_castling_rook(pos.board, king, rook_file)) return;
    const int32_t king_to = chess960_side(f0, rook_file).king_to;
    const int32_t step = king_to > f0 ? 1 : -1;
    for (int32_t f = f0; f != king_to;) {
        f += step;
        if (square_is_attacked(pos.board, f, r, colour_of(king->code))) return;
    }
    const Move move = build_move(pos, f0, r, rook_file, r, CASTLING_MARK);
    make_move(pos, move);
    const bool accepted = !is_attacked(pos.board, king);
    unmake_move(pos, move);
    if (accepted) sink(f0, r, rook_file, r, CASTLING_MARK);
}

template <typename Sink> void king_moves(Position &pos, const Piece *piece, Sink &sink) {
    const PieceCode colour = colour_of(piece->code);
    const int32_t f0 = piece->file, r0 = piece->rank;
    for (int32_t f = f0 - 1; f <= f0 + 1; ++f)
        for (int32_t r = r0 - 1; r <= r0 + 1; ++r)
            if (is_legal_step(pos, f0, r0, f, r, colour)) sink(f0, r0, f, r, 0);
    if (piece->moved != MAY_CASTLE || is_attacked(pos.board, piece)) return;
    if (pos.board.chess960) {
        for (int32_t rook_file = 0; rook_file < 8; ++rook_file)
            try_chess960_castling(pos, piece, rook_file, sink);
        return;
    }
    for (const CastlingSide &side : castling_sides)
        try_castling(pos, piece, side, sink);
}

template <typename Sink> void rook_moves(Position &pos, const Piece *piece, Sink &sink) {
    for (int32_t d = 0; d < FIRST_DIAGONAL; ++d)
        walk_line(pos, piece, line_steps[d], true, sink);
}

template <typename Sink> void bishop_moves(Position &pos, const Piece *piece, Sink &sink) {
    for (int32_t d = FIRST_DIAGONAL; d < LINE_DIRECTIONS; ++d)
        walk_line(pos, piece, line_steps[d], false, sink);
}

template <typename Sink> void queen_moves(Position &pos, const Piece *piece, Sink &sink) {
    rook_moves(pos, piece, sink);
    bishop_moves(pos, piece, sink);
}

template <typename Sink> void knight_moves(Position &pos, const Piece *piece, Sink &sink) {
    const PieceCode colour = colour_of(piece->code);
    const int32_t f0 = piece->file, r0 = piece->rank;
    for (int32_t f = f0 - 2; f <= f0 + 2; ++f)
        for (int32_t r = r0 - 2; r <= r0 + 2; ++r)
            if (is_legal_knight_step(pos, f0, r0, f, r, colour)) sink(f0, r0, f, r, 0);
}

// forward is -1 for White, +1 for Black; last_rank is where the pawn promotes.
template <typename Sink>
void pawn_moves(Position &pos, const Piece *piece, int32_t forward, int32_t last_rank,
                bool (*step_test)(Position &, int32_t, int32_t, int32_t, int32_t), Sink &sink) {
    const int32_t f0 = piece->file, r0 = piece->rank;
    const Step candidates[] = {{0, forward}, {0, 2 * forward}, {-1, forward}, {1, forward}};
    for (Step d : candidates) {
        const int32_t f = f0 + d.file, r = r0 + d.rank;
        if (!step_test(pos, f0, r0, f, r)) continue;
        if (r == last_rank)
            for (PieceCode promotion : promotion_order)
                sink(f0, r0, f, r, promotion);
        else
            sink(f0, r0, f, r, 0);
    }
}

template <typename Sink> void white_pawn_moves(Position &pos, const Piece *piece, Sink &sink) {
    pawn_moves(pos, piece, -1, 0, is_legal_white_pawn_step, sink);
}

template <typename Sink> void black_pawn_moves(Position &pos, const Piece *piece, Sink &sink) {
    pawn_moves(pos, piece, 1, 7, is_legal_black_pawn_step, sink);
}

// Counts the moves instead of building them.
struct CountSink {
    int32_t count = 0;
    void operator()(int32_t, int32_t, int32_t, int32_t, PieceCode) { ++count; }
};

// Appends every move to a list in generation order.
struct ListSink {
    const Position &pos;
    MoveList &list;
    void operator()(int32_t ff, int32_t fr, int32_t tf, int32_t tr, PieceCode promotion) {
        list.push_back(build_move(pos, ff, fr, tf, tr, promotion));
    }
};

// Sends the piece to the generator that fits its type; unknown codes list nothing.
template <typename Sink> void played_piece_moves(Position &pos, const Piece *piece, Sink &sink) {
    switch (type_of(piece->code)) {
    case KING:
        king_moves(pos, piece, sink);
        break;
    case QUEEN:
        queen_moves(pos, piece, sink);
        break;
    case ROOK:
        rook_moves(pos, piece, sink);
        break;
    case BISHOP:
        bishop_moves(pos, piece, sink);
        break;
    case KNIGHT:
        knight_moves(pos, piece, sink);
        break;
    case PAWN:
        if (colour_of(piece->code) == WHITE)
            white_pawn_moves(pos, piece, sink);
        else if (colour_of(piece->code) == BLACK)
            black_pawn_moves(pos, piece, sink);
        break;
    default:
        break;
    }
}

} // namespace movegen_detail
