/*
 * Tests single steps for legality and counts a piece's moves, all on the shared `position` rather
 * than on one passed in. Each step test checks the shape of the step and the target square first,
 * then leaves_king_safe plays the move to see whether the mover's king is attacked. The board
 * therefore changes during a call and is restored before it returns.
 */
#include "movegen/piece_moves.h"

#include "movegen/piece_moves_impl.h"

using namespace movegen_detail;

namespace {

const Piece *own_king(PieceCode colour) {
    return colour == WHITE ? position.board.white_king : position.board.black_king;
}

bool holds_colour(int32_t file, int32_t rank, PieceCode colour) {
    const Piece *piece = position.board.squares[file][rank];
    return piece && colour_of(piece->code) == colour;
}

bool is_empty(int32_t file, int32_t rank) {
    return position.board.squares[file][rank] == nullptr;
}

// The frame every step test shares once its own rules have passed: play the
// move, look at the king, take the move back.
bool leaves_king_safe(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank,
                      const Piece *king) {
    // A pawn reaching the last rank is played without a promotion: whichever piece it became would
    // block the same lines to its own king.
    const Move move = build_move(position, from_file, from_rank, to_file, to_rank, 0);
    make_move(position.board, move);
    const bool safe = !is_attacked(position.board, king);
    unmake_move(position.board, move);
    return safe;
}

bool is_real_step(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank) {
    return (to_file != from_file || to_rank != from_rank) && on_board(to_file, to_rank);
}

bool is_legal_pawn_step(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank,
                        int32_t forward, int32_t start_rank, PieceCode enemy) {
    if (!is_real_step(from_file, from_rank, to_file, to_rank)) return false;
    if (to_file == from_file) {
        if (!is_empty(to_file, to_rank)) return false;
        const bool single = to_rank == from_rank + forward;
        // For White, from rank index 6 with forward -1, this is rank 4, and rank 5 must be empty
        // as well.
        const bool double_step = from_rank == start_rank && to_rank == start_rank + 2 * forward &&
                                 is_empty(from_file, from_rank + forward);
        if (!single && !double_step) return false;
    } else {
        if (std::abs(to_file - from_file) != 1 || to_rank != from_rank + forward) return false;
        // An empty square only on the en-passant target; else an enemy piece to take.
        const bool en_passant = to_file == position.ep_file && to_rank == position.ep_rank;
        if (is_empty(to_file, to_rank) ? !en_passant : !holds_colour(to_file, to_rank, enemy))
            return false;
    }
    // Only the enemy colour is passed in, so the mover's own king is the one of the opposite
    // colour.
    return leaves_king_safe(from_file, from_rank, to_file, to_rank,
                            own_king(enemy == BLACK ? WHITE : BLACK));
}

struct CountSink {
    int32_t count = 0;
    void operator()(int32_t, int32_t, int32_t, int32_t, PieceCode) { ++count; }
};

} // namespace

// The shape of the step is not checked, nor are the squares between, so the caller must propose
// only steps the piece can make and stop at the first piece on a line.
bool is_legal_step(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank,
                   PieceCode colour) {
    // The board test comes first because holds_colour indexes the squares directly.
    if (!is_real_step(from_file, from_rank, to_file, to_rank) ||
        holds_colour(to_file, to_rank, colour))
        return false;
    return leaves_king_safe(from_file, from_rank, to_file, to_rank, own_king(colour));
}

// Adds only that the step keeps its file or its rank; pieces standing in between are still the
// caller's concern.
bool is_legal_line_step(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank,
                        PieceCode colour) {
    if (!is_real_step(from_file, from_rank, to_file, to_rank) ||
        (to_file != from_file && to_rank != from_rank) || holds_colour(to_file, to_rank, colour))
        return false;
    return leaves_king_safe(from_file, from_rank, to_file, to_rank, own_king(colour));
}

bool is_legal_knight_step(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank,
                          PieceCode colour) {
    // Within two files and two ranks this leaves just the knight's jumps: (1, 2) passes and (2, 2)
    // fails. A step of (1, 3) would pass too, so callers must stay inside that block.
    if (!is_real_step(from_file, from_rank, to_file, to_rank) || to_file == from_file ||
        to_rank == from_rank || std::abs(to_file - from_file) == std::abs(to_rank - from_rank) ||
        holds_colour(to_file, to_rank, colour))
        return false;
    return leaves_king_safe(from_file, from_rank, to_file, to_rank, own_king(colour));
}

bool is_legal_white_pawn_step(int32_t from_file, int32_t from_rank, int32_t to_file,
                              int32_t to_rank) {
    // Rank indices run from the eighth rank down, so White starts on 6 and moves by -1, while
    // Black starts on 1 and moves by +1.
    return is_legal_pawn_step(from_file, from_rank, to_file, to_rank, -1, 6, BLACK);
}

bool is_legal_black_pawn_step(int32_t from_file, int32_t from_rank, int32_t to_file,
                              int32_t to_rank) {
    return is_legal_pawn_step(from_file, from_rank, to_file, to_rank, 1, 1, WHITE);
}

// The sink ignores the squares it is handed and adds one per call.
int32_t count_piece_moves(const Piece *piece) {
    CountSink sink;
    piece_moves(piece, sink);
    return sink.count;
}
