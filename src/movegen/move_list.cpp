#include "movegen/move_list.h"

#include "movegen/piece_moves_impl.h"

using namespace movegen_detail;

namespace {

// Two moves have the same text exactly when neither promotes and their squares
// agree: a promotion's text is longer than any quiet move's.
bool same_text_as_quiet(const Move &preferred, const Move &quiet) {
    return !preferred.is_promotion && preferred.from_file == quiet.from_file &&
           preferred.from_rank == quiet.from_rank && preferred.to_file == quiet.to_file &&
           preferred.to_rank == quiet.to_rank;
}

struct OrderingSink {
    MoveList &list;
    const Move *preferred;
    void operator()(int32_t ff, int32_t fr, int32_t tf, int32_t tr, PieceCode promotion) {
        Move move = build_move(ff, fr, tf, tr, promotion);
        if (move.captured || move.is_promotion ||
            (preferred && same_text_as_quiet(*preferred, move)))
            list.push_front(move);
        else
            list.push_back(move);
    }
};

} // namespace

MoveList generate_piece_moves(const Piece *piece) {
    switch (type_of(piece->code)) {
    case KING:
        return generate_king_moves(piece);
    case QUEEN:
        return generate_queen_moves(piece);
    case ROOK:
        return generate_rook_moves(piece);
    case BISHOP:
        return generate_bishop_moves(piece);
    case KNIGHT:
        return generate_knight_moves(piece);
    case PAWN:
        if (colour_of(piece->code) == WHITE) return generate_white_pawn_moves(piece);
        if (colour_of(piece->code) == BLACK) return generate_black_pawn_moves(piece);
        return {};
    default:
        return {};
    }
}

MoveList generate_legal_moves(const Position &pos, const Move *preferred) {
    MoveList list;
    OrderingSink sink{list, preferred};
    for (int32_t file = 0; file < 8; ++file)
        for (int32_t rank = 0; rank < 8; ++rank) {
            const Piece *piece = pos.board.squares[file][rank];
            if (piece && colour_of(piece->code) == pos.side_to_move) piece_moves(piece, sink);
        }
    return list;
}
