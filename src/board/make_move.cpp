/*
 * Plays a move on the position and takes it back, changing the squares, piece records, en-passant
 * square and side to move in place. What undoing needs is carried by the Move, so moves must be
 * taken back in the reverse of the order they were played, each with the same Move. A move flagged
 * as castling goes to its own pair of functions; other moves run straight through, with a rook's
 * step, an en-passant victim or a promotion handled on the way. The halfmove clock and fullmove
 * number are not touched here.
 */
#include "board/make_move.h"

#include "board/board_check.h"
#include "board/castling.h"

namespace {

// The piece stays on its rank, so only its file field changes. With nothing on the from-square the
// board is left as it is.
void shift_piece(Board &board, int32_t from_file, int32_t to_file, int32_t rank, uint8_t moved) {
    Piece *piece = board.squares[from_file][rank];
    if (!piece) return;
    put_piece(board, to_file, rank, piece);
    put_piece(board, from_file, rank, nullptr);
    piece->file = to_file;
    piece->moved = moved;
}

// The square of the pawn taken en passant: behind the target from the mover's view.
int32_t en_passant_victim_rank(const Piece *mover, int32_t to_rank) {
    // Rank indexes fall as White advances: a White pawn landing on index 2 takes the pawn on 2 + 1
    // = 3.
    return to_rank + (colour_of(mover->code) == WHITE ? 1 : -1);
}

void swap_side(Position &pos) {
    if (pos.side_to_move == WHITE)
        pos.side_to_move = BLACK;
    else if (pos.side_to_move == BLACK)
        pos.side_to_move = WHITE;
}

// Lifts king and rook off the rank together, then sets them down, since either
// may land where the other stood.
void relocate_pair(Board &board, int32_t rank, Piece *king, int32_t king_to, Piece *rook,
                   int32_t rook_to) {
    // The old squares are read from the records, so their file fields may change only after both
    // squares are emptied.
    put_piece(board, king->file, rank, nullptr);
    put_piece(board, rook->file, rank, nullptr);
    put_piece(board, king_to, rank, king);
    put_piece(board, rook_to, rank, rook);
    king->file = king_to;
    rook->file = rook_to;
}

void make_chess960_castling(Position &pos, const Move &move) {
    Board &board = pos.board;
    const int32_t rank = move.from_rank;
    // The to-square holds the mover's own rook, so both pointers are fetched before anything is
    // moved.
    Piece *king = board.squares[move.from_file][rank];
    Piece *rook = board.squares[move.to_file][rank];
    const CastlingSide &side = chess960_side(move.from_file, move.to_file);
    relocate_pair(board, rank, king, side.king_to, rook, side.rook_to);
    king->moved = HAS_MOVED;
    rook->moved = HAS_MOVED;
    pos.ep_file = -1;
    pos.ep_rank = -1;
    swap_side(pos);
    VASKEL_CHECK_BOARD(pos, "make_move");
}

void unmake_chess960_castling(Position &pos, const Move &move) {
    Board &board = pos.board;
    const int32_t rank = move.from_rank;
    const CastlingSide &side = chess960_side(move.from_file, move.to_file);
    // The move names only the starting squares; the same two files give the same side again, and
    // with it the squares where the pair now stands.
    Piece *king = board.squares[side.king_to][rank];
    Piece *rook = board.squares[side.rook_to][rank];
    relocate_pair(board, rank, king, move.from_file, rook, move.to_file);
    king->moved = move.prev_moved;
    // Only a rook that may still castle can take part, so its earlier flag is known and the move
    // stores just the king's.
    rook->moved = MAY_CASTLE;
    pos.ep_file = move.prev_ep_file;
    pos.ep_rank = move.prev_ep_rank;
    swap_side(pos);
    VASKEL_CHECK_BOARD(pos, "unmake_move");
}

} // namespace

void make_move(Position &pos, const Move &move) {
    if (move.is_castling) {
        make_chess960_castling(pos, move);
        return;
    }
    Board &board = pos.board;
    Piece *piece = board.squares[move.from_file][move.from_rank];
    // A captured piece leaves the square and the masks here, but its record stays alive in
    // board.pieces for unmake_move to put back.
    put_piece(board, move.to_file, move.to_rank, piece);
    put_piece(board, move.from_file, move.from_rank, nullptr);
    piece->file = move.to_file;
    piece->rank = move.to_rank;

    if (type_of(piece->code) == KING)
        if (const CastlingSide *side = castling_toward(move.from_file, move.to_file))
            shift_piece(board, side->rook_file, side->rook_to, move.to_rank, HAS_MOVED);

    // The target square was empty, so the placement above removed nothing and the victim must be
    // lifted from its own square.
    if (move.is_en_passant) {
        int32_t rank = en_passant_victim_rank(piece, move.to_rank);
        if (on_board(move.to_file, rank)) put_piece(board, move.to_file, rank, nullptr);
    }

    pos.ep_file = -1;
    pos.ep_rank = -1;
    if (type_of(piece->code) == PAWN) {
        // A double step from index 6 to 4 sets the en-passant rank to 4 + 1 = 5, the square passed
        // over, whether or not an enemy pawn stands ready to take.
        if (colour_of(piece->code) == WHITE && move.from_rank - move.to_rank == 2) {
            pos.ep_file = move.to_file;
            pos.ep_rank = move.to_rank + 1;
        } else if (colour_of(piece->code) == BLACK && move.to_rank - move.from_rank == 2) {
            pos.ep_file = move.to_file;
            pos.ep_rank = move.to_rank - 1;
        }
    }

    // Whatever moves loses its castling right.
    piece->moved = HAS_MOVED;
    // This waits until the pawn test above has seen the old code and the record holds the new
    // square, which recode_piece reads from it.
    if (move.is_promotion) recode_piece(board, piece, move.promotion);
    swap_side(pos);
    VASKEL_CHECK_BOARD(pos, "make_move");
}

void unmake_move(Position &pos, const Move &move) {
    if (move.is_castling) {
        unmake_chess960_castling(pos, move);
        return;
    }
    Board &board = pos.board;
    Piece *piece = board.squares[move.to_file][move.to_rank];
    put_piece(board, move.from_file, move.from_rank, piece);
    piece->file = move.from_file;
    piece->rank = move.from_rank;
    // Overwriting the target also clears the mover from it. After en passant it becomes empty,
    // since the victim goes back on a different square below.
    put_piece(board, move.to_file, move.to_rank, move.is_en_passant ? nullptr : move.captured);

    if (type_of(piece->code) == KING)
        if (const CastlingSide *side = castling_toward(move.from_file, move.to_file))
            shift_piece(board, side->rook_to, side->rook_file, move.to_rank, MAY_CASTLE);

    pos.ep_file = move.prev_ep_file;
    pos.ep_rank = move.prev_ep_rank;
    if (move.is_en_passant) {
        int32_t rank = en_passant_victim_rank(piece, move.to_rank);
        if (on_board(move.to_file, rank)) put_piece(board, move.to_file, rank, move.captured);
    }

    piece->moved = move.prev_moved;
    // The code stays that of the promoted piece until both squares are settled, because put_piece
    // clears masks by the current code. A White queen, 8 | 5 = 13, then becomes a pawn again, 8 |
    // 1 = 9.
    if (move.is_promotion) recode_piece(board, piece, colour_of(piece->code) | PAWN);
    swap_side(pos);
    VASKEL_CHECK_BOARD(pos, "unmake_move");
}
