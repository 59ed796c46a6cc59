#include "movegen/legality.h"

#include "board/castling.h"
#include "movegen/attack.h"

namespace {

void analyse_side(const Board &board, const BoardBits &bits, int32_t side, SideRules &rules) {
    rules = SideRules{};
    rules.side = side;
    const Piece *king = side == 0 ? board.white_king : board.black_king;
    if (!king) return;
    // The king is tested where its record says it stands; when that square holds
    // another piece, only playing the moves gives the exact answer.
    if (!on_board(king->file, king->rank) || board.squares[king->file][king->rank] != king ||
        king->code != ((side == 0 ? WHITE : BLACK) | KING)) {
        rules.kind = SideRules::PLAYED;
        return;
    }
    rules.kind = SideRules::MASKS;
    const int32_t ks = square_of(king->file, king->rank);
    rules.king_square = ks;

    const Bitboard own = bits.colour[side], enemy = bits.colour[1 - side];
    Bitboard checkers = enemy & ((geometry.knight[ks] & bits.type[KNIGHT]) |
                                 (geometry.pawn_attacks[side][ks] & bits.type[PAWN]) |
                                 (geometry.king[ks] & bits.type[KING]));
    // Sliders on a line through the king: nothing between gives check, one piece
    // of the king's own side between is pinned.
    const Bitboard snipers =
        enemy & ((geometry.straight[ks] & (bits.type[ROOK] | bits.type[QUEEN])) |
                 (geometry.diagonal[ks] & (bits.type[BISHOP] | bits.type[QUEEN])));
    for (Bitboard s = snipers; s; s &= s - 1) {
        const int32_t sniper = lowest_square(s);
        const Bitboard between = geometry.between[ks][sniper];
        const Bitboard blockers = between & bits.occupied;
        if (!blockers) {
            checkers |= bit(sniper);
            // The square behind the king stays attacked once the king steps back.
            for (int32_t d = 0; d < LINE_DIRECTIONS; ++d)
                if (geometry.ray[d][sniper] & bit(ks))
                    rules.behind_king |= geometry.ray[d][ks] & geometry.king[ks];
        } else if (!(blockers & (blockers - 1)) && (blockers & own)) {
            rules.pinned |= blockers;
            rules.pin_square[rules.pins] = static_cast<int8_t>(lowest_square(blockers));
            rules.pin_line[rules.pins] = between | bit(sniper);
            ++rules.pins;
        }
    }
    if (checkers)
        rules.evasions = checkers & (checkers - 1)
                             ? 0
                             : checkers | geometry.between[ks][lowest_square(checkers)];
}

} // namespace

void analyse_position(const Position &pos, PositionBits &out, bool both_sides) {
    out.bits = pos.board.bits;
    out.usable = out.bits.odd_pieces == 0;
    out.ep_square = on_board(pos.ep_file, pos.ep_rank) ? square_of(pos.ep_file, pos.ep_rank) : -1;
    if (!out.usable) {
        out.rules[0].kind = out.rules[1].kind = SideRules::PLAYED;
        return;
    }
    for (int32_t side = 0; side < 2; ++side) {
        const bool to_move = pos.side_to_move == (side == 0 ? WHITE : BLACK);
        if (both_sides || to_move || (side == 1 && pos.side_to_move != WHITE))
            analyse_side(pos.board, out.bits, side, out.rules[side]);
        else
            out.rules[side].kind = SideRules::PLAYED; // not worked out: play to be exact
    }
}

bool king_step_is_safe(const PositionBits &pb, const SideRules &rules, int32_t to) {
    return !square_attacked(pb.bits, to, rules.side, pb.bits.occupied ^ bit(rules.king_square));
}

bool en_passant_is_safe(const PositionBits &pb, const SideRules &rules, int32_t from, int32_t to) {
    if (rules.kind == SideRules::NO_KING) return true;
    BoardBits after = pb.bits;
    const int32_t side = rules.side;
    const Bitboard move = bit(from) | bit(to);
    after.occupied ^= move;
    after.colour[side] ^= move;
    after.type[PAWN] ^= move;
    // Then the piece behind the target from the mover's view leaves (toward higher
    // rank indices for White); after a straight step that is the emptied from-square.
    const int32_t victim_rank = rank_of(to) + (side == 0 ? 1 : -1);
    if (victim_rank >= 0 && victim_rank < 8) {
        const Bitboard victim = ~bit(square_of(file_of(to), victim_rank));
        after.occupied &= victim;
        after.colour[0] &= victim;
        after.colour[1] &= victim;
        for (Bitboard &type : after.type)
            type &= victim;
    }
    // The king's record keeps its square even when it was the piece taken.
    return !square_attacked(after, rules.king_square, side, after.occupied);
}

bool castling_is_safe(const PositionBits &pb, int32_t king_square, int32_t king_side,
                      int32_t rook_square, int32_t rook_side, int32_t king_to, int32_t rook_to) {
    BoardBits after = pb.bits;
    const Bitboard king_move = bit(king_square) | bit(king_to);
    const Bitboard rook_move = bit(rook_square) | bit(rook_to);
    after.occupied ^= king_move ^ rook_move;
    after.colour[king_side] ^= king_move;
    after.colour[rook_side] ^= rook_move;
    after.type[KING] ^= king_move;
    after.type[ROOK] ^= rook_move;
    return !square_attacked(after, king_to, king_side, after.occupied) &&
           !square_attacked(after, rook_to, rook_side, after.occupied);
}

namespace {

bool chess960_castling_is_safe(const PositionBits &pb, int32_t side, int32_t king_square,
                               int32_t rook_square, int32_t king_to, int32_t rook_to) {
    // Along the rank square by square; the king moves only along it.
    const int32_t step = king_to > king_square ? 8 : -8;
    for (int32_t s = king_square; s != king_to;) {
        s += step;
        if (square_attacked(pb.bits, s, side, pb.bits.occupied)) return false;
    }
    BoardBits after = pb.bits;
    const Bitboard king_move = bit(king_square) | bit(king_to);
    const Bitboard rook_move = bit(rook_square) | bit(rook_to);
    // Exclusive or moves both even when one lands where the other stood.
    after.occupied ^= (king_move ^ rook_move);
    after.colour[side] ^= (king_move ^ rook_move);
    after.type[KING] ^= king_move;
    after.type[ROOK] ^= rook_move;
    return !square_attacked(after, king_to, side, after.occupied);
}

} // namespace

Bitboard chess960_castlings(const Position &pos, const PositionBits &pb, const Piece *king,
                            int32_t king_square, int32_t side) {
    const int32_t r = rank_of(king_square);
    Bitboard castlings = 0;
    for (Bitboard rooks = pb.bits.colour[side] & pb.bits.type[ROOK] & rank_squares(r); rooks;
         rooks &= rooks - 1) {
        const int32_t rook = lowest_square(rooks);
        if (!chess960_castling_rook(pos.board, king, file_of(rook))) continue;
        const CastlingSide &s = chess960_side(file_of(king_square), file_of(rook));
        if (chess960_castling_is_safe(pb, side, king_square, rook, square_of(s.king_to, r),
                                      square_of(s.rook_to, r)))
            castlings |= bit(rook);
    }
    return castlings;
}

bool side_in_check(const Position &pos, const PositionBits &pb) {
    const SideRules &rules = pb.rules[pos.side_to_move == WHITE ? 0 : 1];
    switch (rules.kind) {
    case SideRules::MASKS:
        return rules.evasions != ~Bitboard{0};
    case SideRules::PLAYED:
        return in_check(pos.board, pos.side_to_move);
    default:
        return false;
    }
}
