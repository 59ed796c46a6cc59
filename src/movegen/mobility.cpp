/*
 * Counts the moves one side has without listing them. When the side's masks are usable, knights
 * and sliders are counted as bits of a target set, while kings and pawns run through the fast
 * generator with a sink that only counts. Otherwise each piece is counted by the played
 * generators. The position bits must already have been worked out for this same position.
 */
#include "movegen/mobility.h"

#include "movegen/fast_moves.h"

using namespace movegen_detail;

namespace {

struct CountSink {
    int32_t count = 0;
    void operator()(int32_t, int32_t, int32_t, int32_t, PieceCode) { ++count; }
};

// Requires rules that are not PLAYED, which the caller checks first. A rook on 16 pinned between
// its king on 0 and a rook on 40 counts 8, 24, 32 and 40: four moves.
int32_t count_piece(const Position &pos, const PositionBits &pb, const SideRules &rules,
                    const Piece *piece, int32_t from) {
    const Bitboard free = ~pb.bits.colour[rules.side];
    const Bitboard allowed = rules.kind == SideRules::MASKS && from != rules.king_square
                                 ? allowed_targets(rules, from)
                                 : ~Bitboard{0};
    const Bitboard occupied = pb.bits.occupied;
    switch (type_of(piece->code)) {
    case KNIGHT:
        return popcount(geometry.knight[from] & free & allowed);
    case BISHOP:
        return popcount(diagonal_attacks(from, occupied) & free & allowed);
    case ROOK:
        return popcount(straight_attacks(from, occupied) & free & allowed);
    case QUEEN:
        // The two sets share no square, so one count of their union is exact.
        return popcount((straight_attacks(from, occupied) | diagonal_attacks(from, occupied)) &
                        free & allowed);
    // Castling, en passant and king safety need more than a mask, and a promotion counts once for
    // each piece in the promotion order.
    default: {
        CountSink sink;
        fast_piece_moves<false>(pos, pb, piece, from, sink);
        return sink.count;
    }
    }
}

} // namespace

int32_t count_side_moves(const Position &pos, const PositionBits &pb, int32_t side) {
    const PieceCode colour = side == 0 ? WHITE : BLACK;
    int32_t count = 0;
    if (!pb.usable || pb.rules[side].kind == SideRules::PLAYED) {
        // Walks the board itself, since the masks may not describe it.
        for (int32_t square = 0; square < 64; ++square) {
            const Piece *piece = pos.board.squares[file_of(square)][rank_of(square)];
            if (piece && colour_of(piece->code) == colour) count += count_piece_moves(piece);
        }
        return count;
    }
    for (Bitboard own = pb.bits.colour[side]; own; own &= own - 1) {
        const int32_t square = lowest_square(own);
        count += count_piece(pos, pb, pb.rules[side],
                             pos.board.squares[file_of(square)][rank_of(square)], square);
    }
    return count;
}
