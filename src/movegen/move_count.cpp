/*
 * Counts a side's legal moves from bitboards without building a list, or by playing them where the
 * side's rules are of kind PLAYED. find_attacks fills a SideAttacks from the occupancy alone;
 * count_moves_by_masks then cuts those sets by the legality masks and adds king steps, castling
 * and pawns. Pawns go through whole-board shifts, except those that are pinned or near the
 * en-passant target, which pass one by one through the pawn generator. A square's number is eight
 * times its file plus its rank index, so a shift by 1 changes the rank and a shift by 8 the file.
 */
#include "movegen/move_count.h"

#include "movegen/fast_moves.h"

using namespace movegen_detail;

namespace {

constexpr Bitboard FIRST_FILE = 0xff;               // file a
constexpr Bitboard LAST_FILE = FIRST_FILE << 56;    // file h
constexpr Bitboard RANK_ZERO = 0x0101010101010101u; // rank index 0: the eighth rank
constexpr Bitboard rank_mask(int32_t rank) {
    return RANK_ZERO << rank;
}

// Moves onto the squares, each arrival on the last rank counting as four promotions.
int32_t pawn_arrivals(Bitboard targets, Bitboard last_rank) {
    const Bitboard promoting = targets & last_rank;
    // Three targets with one on the last rank give 3 + 3 = 6: two plain moves and four promotions.
    return popcount(targets) + (promoting ? 3 * popcount(promoting) : 0);
}

// The pawns' moves counted by whole-board shifts; only for pawns that are not
// pinned and cannot reach the en-passant target, whose king is not missing from
// its square.
int32_t bulk_pawn_moves(const PositionBits &pb, const SideRules &rules, Bitboard pawns) {
    const Bitboard empty = ~pb.bits.occupied, enemy = pb.bits.colour[1 - rules.side];
    // None of these pawns is pinned, so one mask serves them all and can be applied after the
    // shifts.
    const Bitboard allowed = rules.evasions;
    if (rules.side == 0) {
        // White moves toward rank index 0: one step down in square number.
        const Bitboard movers = pawns & ~rank_mask(0), last = rank_mask(0);
        // Pawns on rank index 0 were dropped because square 8 shifted down by one would land on 7,
        // the far end of the neighbouring file.
        const Bitboard single = (movers >> 1) & empty;
        // A pawn on 14 passes 13, on rank index 5, and lands on 12; both must be empty. The single
        // step is not cut by allowed first, since a double step can meet the mask where the single
        // one does not.
        const Bitboard twice = ((single & rank_mask(5)) >> 1) & empty;
        // Down one rank and one file is -9, down one rank and up one file is +7: a pawn on 14
        // takes on 5 or 21.
        const Bitboard lower = ((movers & ~FIRST_FILE) >> 9) & enemy;
        const Bitboard higher = ((movers & ~LAST_FILE) << 7) & enemy;
        // The two capture directions are counted apart, because two pawns taking on the same
        // square are two moves.
        return pawn_arrivals(single & allowed, last) + popcount(twice & allowed) +
               pawn_arrivals(lower & allowed, last) + pawn_arrivals(higher & allowed, last);
    }
    // Black mirrors this with rising ranks: +1 ahead, -7 and +9 for captures, and a double step
    // that passes rank index 2.
    const Bitboard movers = pawns & ~rank_mask(7), last = rank_mask(7);
    const Bitboard single = (movers << 1) & empty;
    const Bitboard twice = ((single & rank_mask(2)) << 1) & empty;
    const Bitboard lower = ((movers & ~FIRST_FILE) >> 7) & enemy;
    const Bitboard higher = ((movers & ~LAST_FILE) << 9) & enemy;
    return pawn_arrivals(single & allowed, last) + popcount(twice & allowed) +
           pawn_arrivals(lower & allowed, last) + pawn_arrivals(higher & allowed, last);
}

} // namespace

int32_t count_moves_by_masks(const Position &pos, const PositionBits &pb, int32_t side,
                             const SideAttacks &own_attacks, const SideAttacks *enemy_attacks) {
    const SideRules &rules = pb.rules[side];
    const BoardBits &bits = pb.bits;
    const Bitboard free = ~bits.colour[rules.side];
    // With any other kind that reaches this point, targets are not limited by the masks and king
    // steps are not tested for attack.
    const bool masked = rules.kind == SideRules::MASKS;
    auto allowed = [&](int32_t square) {
        return masked ? allowed_targets(rules, square) : ~Bitboard{0};
    };
    int32_t count = 0;
    // The pieces' target sets are summed square by square in three bit planes
    // (ones, twos, fours), so that only the planes need counting; an eighth
    // set on one square carries out and is counted at once.
    Bitboard ones = 0, twos = 0, fours = 0;
    for (Bitboard b = own_attacks.reaching; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        const Bitboard targets = own_attacks.reach[s] & free & allowed(s);
        // This is binary addition on all squares at once: a third piece reaching a square finds
        // ones clear and twos set, and leaves both set, which reads as 3.
        const Bitboard carry_one = ones & targets;
        ones ^= targets;
        const Bitboard carry_two = twos & carry_one;
        twos ^= carry_one;
        const Bitboard carry_four = fours & carry_two;
        fours ^= carry_two;
        if (carry_four) count += 8 * popcount(carry_four);
    }
    count += popcount(ones) + 2 * popcount(twos) + 4 * popcount(fours);
    for (Bitboard b = bits.colour[rules.side] & bits.type[KING]; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        const Bitboard steps = geometry.king[s] & free;
        // A side may have several kings on the board; only the one on rules.king_square must avoid
        // attack, and the others are limited like ordinary pieces.
        if (!masked || s != rules.king_square) {
            count += popcount(steps & allowed(s));
        } else if (enemy_attacks) {
            // Enemy lines stop at the king itself: a rook on 0 checking a king on 3 does not reach
            // 4, yet would once the king stepped there. behind_king removes such squares. Defended
            // enemy pieces are already in `all`, so taking them is ruled out too.
            count += popcount(steps & ~enemy_attacks->all & ~rules.behind_king);
        } else {
            for (Bitboard t = steps; t; t &= t - 1)
                if (king_step_is_safe(pb, rules, lowest_square(t))) ++count;
        }
        const Piece *king = pos.board.squares[file_of(s)][rank_of(s)];
        if (king->moved == MAY_CASTLE) {
            CountSink sink;
            castling_moves(pos, pb, king, s, sink);
            count += sink.count;
        }
    }
    const Bitboard pawns = bits.colour[rules.side] & bits.type[PAWN];
    // A pinned pawn has its own limits, and an en-passant capture lands on an empty square, which
    // the bulk count would miss.
    const Bitboard one_by_one = pawns & (rules.pinned | en_passant_zone(pb));
    count += bulk_pawn_moves(pb, rules, pawns & ~one_by_one);
    for (Bitboard b = one_by_one; b; b &= b - 1) {
        CountSink sink;
        pawn_moves_masked<false>(pb, rules, lowest_square(b), sink);
        count += sink.count;
    }
    return count;
}

int32_t count_played_side_moves(Position &pos, int32_t side) {
    const PieceCode colour = side == 0 ? WHITE : BLACK;
    int32_t count = 0;
    for (int32_t square = 0; square < 64; ++square) {
        const Piece *piece = pos.board.squares[file_of(square)][rank_of(square)];
        if (piece && colour_of(piece->code) == colour) count += count_played_moves(pos, piece);
    }
    return count;
}

// Entries of reach outside reaching are left untouched and must not be read. Squares held by the
// side's own pieces stay in the sets, which marks them as defended; whoever counts moves has to
// mask them out.
void find_attacks(const BoardBits &bits, int32_t side, SideAttacks &out) {
    const Bitboard own = bits.colour[side], occupied = bits.occupied;
    out.reaching =
        own & (bits.type[KNIGHT] | bits.type[BISHOP] | bits.type[ROOK] | bits.type[QUEEN]);
    out.all = 0;
    for (Bitboard b = own & bits.type[KNIGHT]; b; b &= b - 1)
        out.all |= out.reach[lowest_square(b)] = geometry.knight[lowest_square(b)];
    for (Bitboard b = own & bits.type[BISHOP]; b; b &= b - 1)
        out.all |= out.reach[lowest_square(b)] = diagonal_attacks(lowest_square(b), occupied);
    for (Bitboard b = own & bits.type[ROOK]; b; b &= b - 1)
        out.all |= out.reach[lowest_square(b)] = straight_attacks(lowest_square(b), occupied);
    for (Bitboard b = own & bits.type[QUEEN]; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        out.all |= out.reach[s] = straight_attacks(s, occupied) | diagonal_attacks(s, occupied);
    }
    // King and pawns add to `all` but not to reaching, as their moves follow other rules. Pawn
    // diagonals count even when empty, because the enemy king may not step there.
    for (Bitboard b = own & bits.type[KING]; b; b &= b - 1)
        out.all |= geometry.king[lowest_square(b)];
    const Bitboard pawns = own & bits.type[PAWN];
    if (side == 0)
        out.all |= ((pawns & ~FIRST_FILE & ~rank_mask(0)) >> 9) |
                   ((pawns & ~LAST_FILE & ~rank_mask(0)) << 7);
    else
        out.all |= ((pawns & ~FIRST_FILE & ~rank_mask(7)) >> 7) |
                   ((pawns & ~LAST_FILE & ~rank_mask(7)) << 9);
}

int32_t count_side_moves(Position &pos, const PositionBits &pb, int32_t side) {
    if (pb.rules[side].kind == SideRules::PLAYED) return count_played_side_moves(pos, side);
    SideAttacks attacks;
    find_attacks(pb.bits, side, attacks);
    // The other side's attacks are not worked out here, so the null pointer has each king step
    // tested singly.
    return count_moves_by_masks(pos, pb, side, attacks, nullptr);
}
