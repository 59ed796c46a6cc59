#pragma once

// The piece generators again, in the same order, with legality told by the
// masks of legality.h instead of by playing each move. Where the masks cannot be
// trusted (a board the masks cannot describe, or a king pointer that does not
// match the board) the caller runs the played generators of played_moves.h
// instead.

#include "movegen/legality.h"
#include "movegen/played_moves.h"

namespace movegen_detail {

template <typename Sink> void emit(int32_t from, int32_t to, PieceCode promotion, Sink &sink) {
    sink(file_of(from), rank_of(from), file_of(to), rank_of(to), promotion);
}

template <typename Sink> void emit_all(int32_t from, Bitboard targets, bool upward, Sink &sink) {
    while (targets) {
        const int32_t to = upward ? lowest_square(targets) : highest_square(targets);
        targets ^= bit(to);
        emit(from, to, 0, sink);
    }
}

// The line directions first to last, each walked outward from the piece.
template <typename Sink>
void line_moves(const PositionBits &pb, int32_t from, Bitboard targets, int32_t first, int32_t last,
                Sink &sink) {
    const Bitboard occupied = pb.bits.occupied;
    const Bitboard reach = ((first < 4 ? straight_attacks(from, occupied) : 0) |
                            (last > 4 ? diagonal_attacks(from, occupied) : 0)) &
                           targets;
    // No line to walk when no target is in reach, as for most pieces when only
    // captures are wanted.
    if (!reach) return;
    for (int32_t d = first; d < last; ++d)
        emit_all(from, reach & geometry.ray[d][from], walks_upward(d), sink);
}

// Whether the piece that stands on from may move to to by the side's masks.
inline bool passes_masks(const SideRules &rules, int32_t from, int32_t to) {
    return rules.kind != SideRules::MASKS || (allowed_targets(rules, from) & bit(to));
}

template <typename Sink>
void castling_moves(const Position &pos, const PositionBits &pb, const Piece *king, int32_t from,
                    Sink &sink) {
    const int32_t side = side_index(colour_of(king->code));
    if (king->moved != MAY_CASTLE || square_attacked(pb.bits, from, side, pb.bits.occupied)) return;
    if (pos.board.chess960) {
        // Toward the a-file first, each written as the king taking its rook.
        for (Bitboard rooks = chess960_castlings(pos, pb, king, from, side); rooks;
             rooks &= rooks - 1)
            emit(from, lowest_square(rooks), CASTLING_MARK, sink);
        return;
    }
    const int32_t r = rank_of(from);
    for (const CastlingSide &s : castling_sides) {
        const Piece *rook = castling_rook(pos.board, file_of(from), r, s);
        if (!rook) continue;
        const int32_t corner = square_of(s.rook_file, r);
        const int32_t king_to = square_of(s.king_to, r), rook_to = square_of(s.rook_to, r);
        if (castling_is_safe(pb, from, side, corner, side_index(colour_of(rook->code)), king_to,
                             rook_to))
            emit(from, king_to, 0, sink);
    }
}

template <typename Sink>
void king_steps(const PositionBits &pb, const SideRules &rules, int32_t from, Bitboard targets,
                Sink &sink) {
    if (rules.kind == SideRules::MASKS && from == rules.king_square) {
        for (Bitboard t = targets; t; t &= t - 1)
            if (king_step_is_safe(pb, rules, lowest_square(t)))
                emit(from, lowest_square(t), 0, sink);
    } else {
        emit_all(from,
                 targets &
                     (rules.kind == SideRules::MASKS ? allowed_targets(rules, from) : ~Bitboard{0}),
                 true, sink);
    }
}

template <bool CapturesOnly, typename Sink>
void pawn_moves_masked(const PositionBits &pb, const SideRules &rules, int32_t from, Sink &sink) {
    const int32_t side = rules.side;
    const int32_t forward = side == 0 ? -1 : 1, start = side == 0 ? 6 : 1, last = side == 0 ? 0 : 7;
    const int32_t f = file_of(from), r = rank_of(from);
    const Bitboard occupied = pb.bits.occupied, enemy = pb.bits.colour[1 - side];
    const Bitboard ep = pb.ep_square >= 0 ? bit(pb.ep_square) : 0;

    auto accept = [&](int32_t to) {
        // A pawn move onto the empty en-passant target takes the piece behind it.
        const bool en_passant = (ep & bit(to)) && !(occupied & bit(to));
        const bool legal =
            en_passant ? en_passant_is_safe(pb, rules, from, to) : passes_masks(rules, from, to);
        if (!legal) return;
        if (rank_of(to) == last)
            for (PieceCode promotion : promotion_order)
                emit(from, to, promotion, sink);
        else
            emit(from, to, 0, sink);
    };

    const int32_t r1 = r + forward;
    if (r1 < 0 || r1 > 7) return;
    const int32_t ahead = from + forward;
    const bool ahead_empty = !(occupied & bit(ahead));
    if (ahead_empty && (!CapturesOnly || (ep & bit(ahead)))) accept(ahead);
    if (r == start) {
        const int32_t two = from + 2 * forward;
        if (ahead_empty && !(occupied & bit(two)) && (!CapturesOnly || (ep & bit(two))))
            accept(two);
    }
    // Toward the lower file, then the higher: an enemy piece, or the empty target.
    for (int32_t df : {-1, 1}) {
        if (f + df < 0 || f + df > 7) continue;
        const int32_t to = square_of(f + df, r1);
        if ((enemy & bit(to)) || ((ep & bit(to)) && !(occupied & bit(to)))) accept(to);
    }
}

// Sends each legal move of the piece on from to the sink, in its generator's
// order; with CapturesOnly, at least every move that takes a piece. Only for a
// side whose rules are not PLAYED.
template <bool CapturesOnly, typename Sink>
void fast_piece_moves(const Position &pos, const PositionBits &pb, const Piece *piece, int32_t from,
                      Sink &sink) {
    const int32_t side = side_index(colour_of(piece->code));
    const SideRules &rules = pb.rules[side];
    const Bitboard targets = CapturesOnly ? pb.bits.colour[1 - side] : ~pb.bits.colour[side];
    const Bitboard allowed = rules.kind == SideRules::MASKS && from != rules.king_square
                                 ? allowed_targets(rules, from)
                                 : ~Bitboard{0};
    switch (type_of(piece->code)) {
    case KING:
        king_steps(pb, rules, from, geometry.king[from] & targets, sink);
        if (!CapturesOnly) castling_moves(pos, pb, piece, from, sink);
        break;
    case QUEEN:
        line_moves(pb, from, targets & allowed, 0, LINE_DIRECTIONS, sink);
        break;
    case ROOK:
        line_moves(pb, from, targets & allowed, 0, 4, sink);
        break;
    case BISHOP:
        line_moves(pb, from, targets & allowed, 4, LINE_DIRECTIONS, sink);
        break;
    case KNIGHT:
        emit_all(from, geometry.knight[from] & targets & allowed, true, sink);
        break;
    case PAWN:
        pawn_moves_masked<CapturesOnly>(pb, rules, from, sink);
        break;
    default:
        break;
    }
}

} // namespace movegen_detail
