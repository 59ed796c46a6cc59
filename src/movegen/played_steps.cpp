/*
 * Decides whether one candidate step is legal: cheap tests of geometry and occupancy come first,
 * then the step is played on the caller's position, the mover's own king is tested for attack, and
 * the step is taken back. The position therefore changes during a test and must not be read
 * elsewhere meanwhile. Apart from a pawn's double step, squares between start and target go
 * unchecked, so callers must stop at blockers themselves.
 */
#include "movegen/played_steps.h"

#include "movegen/played_moves.h"

using namespace movegen_detail;

namespace {

const Piece *own_king(const Position &pos, PieceCode colour) {
    return colour == WHITE ? pos.board.white_king : pos.board.black_king;
}

bool holds_colour(const Position &pos, int32_t file, int32_t rank, PieceCode colour) {
    const Piece *piece = pos.board.squares[file][rank];
    return piece && colour_of(piece->code) == colour;
}

bool is_empty(const Position &pos, int32_t file, int32_t rank) {
    return pos.board.squares[file][rank] == nullptr;
}

// The frame every step test shares once its own rules have passed: play the
// move, look at the king, take the move back.
bool leaves_king_safe(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                      int32_t to_rank, const Piece *king) {
    // The king was looked up before the move and the same pointer is used after it, even when the
    // king itself moves. The answer waits in a local because returning before unmake_move would
    // leave the caller's position one move ahead.
    const Move move = build_move(pos, from_file, from_rank, to_file, to_rank, 0);
    make_move(pos, move);
    const bool safe = !is_attacked(pos.board, king);
    unmake_move(pos, move);
    return safe;
}

// Has to pass before the target square is looked at: on_board keeps file and rank inside the
// squares array, and the tests below rely on short-circuit order for that.
bool is_real_step(int32_t from_file, int32_t from_rank, int32_t to_file, int32_t to_rank) {
    return (to_file != from_file || to_rank != from_rank) && on_board(to_file, to_rank);
}

bool is_legal_pawn_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                        int32_t to_rank, int32_t forward, int32_t start_rank, PieceCode enemy) {
    if (!is_real_step(from_file, from_rank, to_file, to_rank)) return false;
    if (to_file == from_file) {
        if (!is_empty(pos, to_file, to_rank)) return false;
        // The target is already known to be empty, so a double step adds only the square passed
        // over. With forward -1 and start_rank 6, a pawn on rank 6 reaches rank 5, or rank 4 if
        // rank 5 is empty too.
        const bool single = to_rank == from_rank + forward;
        const bool double_step = from_rank == start_rank && to_rank == start_rank + 2 * forward &&
                                 is_empty(pos, from_file, from_rank + forward);
        if (!single && !double_step) return false;
    } else {
        if (std::abs(to_file - from_file) != 1 || to_rank != from_rank + forward) return false;
        // An empty square only on the en-passant target; else an enemy piece to take.
        const bool en_passant = to_file == pos.ep_file && to_rank == pos.ep_rank;
        if (is_empty(pos, to_file, to_rank) ? !en_passant
                                            : !holds_colour(pos, to_file, to_rank, enemy))
            return false;
    }
    return leaves_king_safe(pos, from_file, from_rank, to_file, to_rank,
                            own_king(pos, enemy == BLACK ? WHITE : BLACK));
}

} // namespace

// Tests no shape of movement, so the caller must offer only squares the piece can reach.
bool is_legal_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                   int32_t to_rank, PieceCode colour) {
    if (!is_real_step(from_file, from_rank, to_file, to_rank) ||
        holds_colour(pos, to_file, to_rank, colour))
        return false;
    return leaves_king_safe(pos, from_file, from_rank, to_file, to_rank, own_king(pos, colour));
}

bool is_legal_line_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                        int32_t to_rank, PieceCode colour) {
    if (!is_real_step(from_file, from_rank, to_file, to_rank) ||
        (to_file != from_file && to_rank != from_rank) ||
        holds_colour(pos, to_file, to_rank, colour))
        return false;
    return leaves_king_safe(pos, from_file, from_rank, to_file, to_rank, own_king(pos, colour));
}

// By shape, this refuses only straight and diagonal steps; the distance is left to the caller,
// since a step of 1 file and 3 ranks would pass too.
bool is_legal_knight_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                          int32_t to_rank, PieceCode colour) {
    if (!is_real_step(from_file, from_rank, to_file, to_rank) || to_file == from_file ||
        to_rank == from_rank || std::abs(to_file - from_file) == std::abs(to_rank - from_rank) ||
        holds_colour(pos, to_file, to_rank, colour))
        return false;
    return leaves_king_safe(pos, from_file, from_rank, to_file, to_rank, own_king(pos, colour));
}

bool is_legal_white_pawn_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                              int32_t to_rank) {
    return is_legal_pawn_step(pos, from_file, from_rank, to_file, to_rank, -1, 6, BLACK);
}

bool is_legal_black_pawn_step(Position &pos, int32_t from_file, int32_t from_rank, int32_t to_file,
                              int32_t to_rank) {
    return is_legal_pawn_step(pos, from_file, from_rank, to_file, to_rank, 1, 1, WHITE);
}

// Runs the same generator as a real listing, with a sink that counts, so the position is played on
// and restored here as well.
int32_t count_played_moves(Position &pos, const Piece *piece) {
    CountSink sink;
    played_piece_moves(pos, piece, sink);
    return sink.count;
}
