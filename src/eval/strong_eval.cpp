#include "eval/strong_eval.h"

#include <cstdlib>

#include "eval/material_checks.h"
#include "eval/piece_values.h"
#include "movegen/bitboard.h"

namespace {

constexpr int32_t phase_weight[8] = {0, 0, 1, 1, 2, 4, 0, 0};
constexpr int32_t FULL_PHASE = 24;

// A file is a byte of a mask and a rank a bit of it, so a step along the file is
// a shift by one (kept inside the byte) and a step across files a shift by eight.
constexpr Bitboard EIGHTH_RANK = 0x0101010101010101u;
constexpr Bitboard FIRST_RANK = EIGHTH_RANK << 7;

// Pawn masks, built once: the files, and the squares ahead on the same and
// neighbouring files (for a White [0] or Black [1] pawn).
struct PawnMasks {
    Bitboard file[8];
    Bitboard rank[8]; // by rank index, the eighth rank first
    Bitboard passed[2][64];
};

PawnMasks make_pawn_masks() {
    PawnMasks m{};
    for (int32_t f = 0; f < 8; ++f)
        m.file[f] = Bitboard{0xff} << (8 * f);
    for (int32_t r = 0; r < 8; ++r)
        m.rank[r] = EIGHTH_RANK << r;
    for (int32_t s = 0; s < 64; ++s)
        for (int32_t t = 0; t < 64; ++t) {
            if (std::abs(file_of(s) - file_of(t)) > 1) continue;
            if (rank_of(t) < rank_of(s)) m.passed[0][s] |= bit(t);
            if (rank_of(t) > rank_of(s)) m.passed[1][s] |= bit(t);
        }
    return m;
}

const PawnMasks pawn_masks = make_pawn_masks();

// Where a White [0] or Black [1] man on each square reads the piece-square tables.
struct TableIndex {
    uint8_t of[2][64];
};

TableIndex make_table_index() {
    TableIndex t{};
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t s = 0; s < 64; ++s) {
            const int32_t rank = side == 0 ? rank_of(s) : 7 - rank_of(s);
            t.of[side][s] = static_cast<uint8_t>(rank * 8 + file_of(s));
        }
    return t;
}

const TableIndex table_index = make_table_index();

// Every square nearer the first rank (or the eighth) than a square of the set on
// the same file.
Bitboard toward_first_rank(Bitboard b) {
    b |= (b << 1) & ~EIGHTH_RANK;
    b |= (b << 2) & 0xfcfcfcfcfcfcfcfcu;
    b |= (b << 4) & 0xf0f0f0f0f0f0f0f0u;
    return (b << 1) & ~EIGHTH_RANK;
}
Bitboard toward_eighth_rank(Bitboard b) {
    b |= (b >> 1) & ~FIRST_RANK;
    b |= (b >> 2) & 0x3f3f3f3f3f3f3f3fu;
    b |= (b >> 4) & 0x0f0f0f0f0f0f0f0fu;
    return (b >> 1) & ~FIRST_RANK;
}
// The squares ahead of a White [0] or Black [1] pawn on its file; White moves
// toward the eighth rank.
Bitboard ahead_of(Bitboard pawns, int32_t side) {
    return side == 0 ? toward_eighth_rank(pawns) : toward_first_rank(pawns);
}
Bitboard beside(Bitboard b) {
    return (b << 8) | (b >> 8);
}

Bitboard pawn_attacks_of(Bitboard pawns, int32_t side) {
    return beside(side == 0 ? (pawns & ~EIGHTH_RANK) >> 1 : (pawns & ~FIRST_RANK) << 1);
}

int32_t distance(int32_t a, int32_t b) {
    return std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
}

int32_t centre_distance(int32_t s) {
    const int32_t f = file_of(s), r = rank_of(s);
    return std::max(3 - f, f - 4) + std::max(3 - r, r - 4);
}

// Most threat sets are empty: those need no count.
int32_t count_if_any(Bitboard b) {
    return b ? popcount(b) : 0;
}

struct Score {
    int32_t mg = 0, eg = 0;
    void add(int32_t m, int32_t e) {
        mg += m;
        eg += e;
    }
};

// The own king's shelter: its pawns one or two steps in front of it, and no
// open files beside it.
void evaluate_king_shelter(const EvalParams &p, const BoardBits &bits, int32_t side, Score &score) {
    const Bitboard own = bits.colour[side];
    const Bitboard king = own & bits.type[KING];
    if (!king) return;
    const Bitboard own_pawns = own & bits.type[PAWN];
    const Bitboard enemy_pawns = bits.colour[1 - side] & bits.type[PAWN];
    const int32_t ks = lowest_square(king);
    const int32_t ahead = side == 0 ? ks - 1 : ks + 1;
    if (rank_of(ks) != (side == 0 ? 0 : 7)) {
        const Bitboard shelter = (geometry.king[ahead] | bit(ahead)) & pawn_masks.passed[side][ks];
        score.add(std::min(popcount(shelter & own_pawns), 3) * p.shelter_mg, 0);
    }
    for (int32_t f = std::max(file_of(ks) - 1, 0); f <= std::min(file_of(ks) + 1, 7); ++f) {
        if (!(own_pawns & pawn_masks.file[f]))
            score.add(enemy_pawns & pawn_masks.file[f] ? p.king_half_open_file : p.king_open_file,
                      0);
    }
}

// A passed pawn's terms.
void evaluate_passed(const EvalParams &p, const BoardBits &bits, int32_t side, bool to_move,
                     int32_t s, Score &score) {
    const Bitboard own = bits.colour[side], enemy_king = bits.colour[1 - side] & bits.type[KING];
    const int32_t f = file_of(s);
    const int32_t advance = side == 0 ? 7 - rank_of(s) : rank_of(s);
    score.add(p.passed_mg[advance], p.passed_eg[advance]);
    // In the ending the kings race for the square in front of it.
    const int32_t front = side == 0 ? s - 1 : s + 1;
    const Bitboard own_king = own & bits.type[KING];
    const int32_t enemy_king_square = enemy_king ? lowest_square(enemy_king) : 0;
    if (enemy_king && own_king && advance >= 3)
        score.add(0,
                  (distance(enemy_king_square, front) - distance(lowest_square(own_king), front)) *
                      advance * p.passed_king_race);
    // Against pawns alone, a pawn the king cannot catch queens.
    if (enemy_king && !has_pieces(bits, 1 - side)) {
        const int32_t promote = square_of(f, side == 0 ? 0 : 7);
        const int32_t steps = std::min(7 - advance, 5);
        if (distance(enemy_king_square, promote) - (to_move ? 0 : 1) > steps &&
            !(own & ahead_of(bit(s), side)))
            score.add(0, p.unstoppable);
    }
    // A free path to promotion is worth more.
    if (!(bits.occupied & bit(front)))
        score.add(advance * p.passed_free_mg, advance * p.passed_free_eg);
}

// The side's pawn structure: isolated and doubled pawns, and passed pawns.
void evaluate_pawns(const EvalParams &p, const BoardBits &bits, int32_t side, bool to_move,
                    Score &score) {
    const Bitboard own_pawns = bits.colour[side] & bits.type[PAWN];
    const Bitboard enemy_pawns = bits.colour[1 - side] & bits.type[PAWN];
    const Bitboard toward_eighth = toward_eighth_rank(own_pawns);
    const Bitboard toward_first = toward_first_rank(own_pawns);
    const Bitboard files = own_pawns | toward_eighth | toward_first;
    const int32_t isolated = popcount(own_pawns & ~beside(files));
    // Each pawn with another of its side ahead of it on the file.
    const int32_t doubled = popcount(own_pawns & (side == 0 ? toward_first : toward_eighth));
    score.add(isolated * p.isolated_mg + doubled * p.doubled_mg,
              isolated * p.isolated_eg + doubled * p.doubled_eg);
    // Connected: guarded by a pawn, or with one beside it on the same rank.
    const Bitboard connected = own_pawns & (pawn_attacks_of(own_pawns, side) | beside(own_pawns));
    for (Bitboard b = connected; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        const int32_t advance = side == 0 ? 7 - rank_of(s) : rank_of(s);
        score.add(p.connected_mg[advance], p.connected_eg[advance]);
    }
    // Passed: no enemy pawn ahead of it on its own file or the files beside.
    const Bitboard enemy_front = ahead_of(enemy_pawns, 1 - side);
    for (Bitboard b = own_pawns & ~(enemy_front | beside(enemy_front)); b; b &= b - 1)
        evaluate_passed(p, bits, side, to_move, lowest_square(b), score);
}

// What one side's men attack, gathered while its pieces are scored, for the
// terms that weigh both sides' attacks against each other.
struct Attacks {
    Bitboard by[8] = {}; // by piece type
    Bitboard all = 0;
    int32_t king_units = 0, king_attackers = 0;
};

// Everything but the endgame rules and the attacks, for one side. The sums are
// kept here, apart from the weights, so that adding to them never makes the
// weights be read again.
Score evaluate_side(const EvalParams &p, const BoardBits &bits, int32_t side, bool to_move,
                    int32_t &phase, Attacks &found) {
    // Gathered in locals and handed out at the end: a write through the
    // references could change the weights and masks as far as the compiler
    // knows, which would have them read again after each.
    Attacks attacks;
    int32_t material_phase = 0;
    const Bitboard own = bits.colour[side], enemy = bits.colour[1 - side];
    const Bitboard own_pawns = own & bits.type[PAWN], enemy_pawns = enemy & bits.type[PAWN];
    const Bitboard own_pawn_attacks = pawn_attacks_of(own_pawns, side);
    const Bitboard enemy_pawn_attacks = pawn_attacks_of(enemy_pawns, 1 - side);
    const Bitboard safe = ~own & ~enemy_pawn_attacks;
    const Bitboard enemy_king = enemy & bits.type[KING];
    const int32_t enemy_king_square = enemy_king ? lowest_square(enemy_king) : 0;
    const Bitboard king_zone = geometry.king[enemy_king_square] | enemy_king;
    // Squares an enemy pawn attacks or may attack as it advances (and those beside it).
    const Bitboard enemy_pawn_reach = beside(enemy_pawns | ahead_of(enemy_pawns, 1 - side));
    Score score;
    attacks.by[PAWN] = own_pawn_attacks;

    // Material and phase from the counts of the men; their squares from the tables.
    const PieceCode colour = side == 0 ? WHITE : BLACK;
    for (PieceCode type = PAWN; type <= KING; ++type) {
        const int32_t count = bits.count[colour | type];
        score.add(count * p.value_mg[type], count * p.value_eg[type]);
        material_phase += count * phase_weight[type];
    }
    const uint8_t *const index = table_index.of[side];
    const auto place = [&](PieceCode type, int32_t s) {
        score.add(p.pst_mg[type][index[s]], p.pst_eg[type][index[s]]);
    };
    // Mobility counts the safe squares reached; any reach into the king's
    // surroundings joins the attack on it.
    const auto reach = [&](PieceCode type, Bitboard squares) {
        attacks.by[type] |= squares;
        const int32_t count = popcount(squares & safe) - p.mobility_mid[type];
        score.add(count * p.mobility_mg[type], count * p.mobility_eg[type]);
        if (const Bitboard hits = squares & king_zone) {
            attacks.king_units += popcount(hits) * p.king_attack_weight[type];
            ++attacks.king_attackers;
        }
    };
    // A minor piece on the fourth to sixth rank, guarded by a pawn, that no enemy
    // pawn can drive away.
    const auto outpost = [&](int32_t s) {
        const int32_t advance = side == 0 ? 7 - rank_of(s) : rank_of(s);
        return advance >= 3 && advance <= 5 && (own_pawn_attacks & bit(s)) &&
               !(enemy_pawn_reach & bit(s));
    };

    for (Bitboard b = own_pawns; b; b &= b - 1)
        place(PAWN, lowest_square(b));
    evaluate_pawns(p, bits, side, to_move, score);
    for (Bitboard b = own & bits.type[KNIGHT]; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        place(KNIGHT, s);
        reach(KNIGHT, geometry.knight[s]);
        if (outpost(s)) score.add(p.outpost_mg[KNIGHT], p.outpost_eg[KNIGHT]);
    }
    for (Bitboard b = own & bits.type[BISHOP]; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        place(BISHOP, s);
        reach(BISHOP, diagonal_attacks(s, bits.occupied));
        if (outpost(s)) score.add(p.outpost_mg[BISHOP], p.outpost_eg[BISHOP]);
    }
    const Bitboard seventh = pawn_masks.rank[side == 0 ? 1 : 6];
    const Bitboard eighth = pawn_masks.rank[side == 0 ? 0 : 7];
    const bool seventh_matters = (enemy_pawns & seventh) || (enemy_king & eighth);
    for (Bitboard b = own & bits.type[ROOK]; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        place(ROOK, s);
        reach(ROOK, straight_attacks(s, bits.occupied));
        const Bitboard file = pawn_masks.file[file_of(s)];
        if (!(file & own_pawns)) {
            if (!(file & enemy_pawns))
                score.add(p.rook_open_mg, p.rook_open_eg);
            else
                score.add(p.rook_half_open_mg, p.rook_half_open_eg);
        }
        if (seventh_matters && (seventh & bit(s))) score.add(p.rook_seventh_mg, p.rook_seventh_eg);
    }
    for (Bitboard b = own & bits.type[QUEEN]; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        place(QUEEN, s);
        reach(QUEEN, straight_attacks(s, bits.occupied) | diagonal_attacks(s, bits.occupied));
    }
    for (Bitboard b = own & bits.type[KING]; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        place(KING, s);
        attacks.by[KING] = geometry.king[s];
    }
    for (PieceCode t = PAWN; t <= KING; ++t)
        attacks.all |= attacks.by[t];
    const Bitboard bishops = own & bits.type[BISHOP];
    if (bishops & (bishops - 1)) score.add(p.bishop_pair_mg, p.bishop_pair_eg);
    evaluate_king_shelter(p, bits, side, score);
    found = attacks;
    phase += material_phase;
    return score;
}

// The side's pressure on the enemy: the attack on the enemy king, with the
// checks it can give from squares the enemy does not guard, and the enemy men
// it attacks that nothing defends. (Threats to the enemy's pieces need pieces
// on both sides, which a board with a bare king never has.)
Score evaluate_pressure(const EvalParams &p, const BoardBits &bits, int32_t side,
                        const Attacks &own, const Attacks &enemy) {
    Score score;
    const Bitboard enemy_men = bits.colour[1 - side];
    const Bitboard enemy_king = enemy_men & bits.type[KING];
    int32_t units = own.king_units;
    if (enemy_king) {
        const int32_t k = lowest_square(enemy_king);
        const Bitboard safe = ~bits.colour[side] & ~enemy.all;
        const Bitboard straight = straight_attacks(k, bits.occupied);
        const Bitboard diagonal = diagonal_attacks(k, bits.occupied);
        if (own.by[KNIGHT] & geometry.knight[k] & safe) units += p.safe_check[KNIGHT];
        if (own.by[BISHOP] & diagonal & safe) units += p.safe_check[BISHOP];
        if (own.by[ROOK] & straight & safe) units += p.safe_check[ROOK];
        if (own.by[QUEEN] & (straight | diagonal) & safe) units += p.safe_check[QUEEN];
    }
    // Pressure on the enemy king grows faster than the attacks, and only counts
    // with more than one piece joining in.
    if (own.king_attackers >= 2) score.add(std::min(units * units / 4, p.king_attack_cap), 0);

    // Men attacked and not defended at all, pawns among them.
    const int32_t hanging = count_if_any(own.all & ~enemy.all & enemy_men & ~bits.type[KING]);
    score.add(hanging * p.hanging_mg, hanging * p.hanging_eg);
    return score;
}

} // namespace

int32_t strong_evaluate(const Position &pos) {
    const EvalParams &params = strong_eval_params;
    const BoardBits &bits = pos.board.bits;
    int32_t phase = 0;
    Attacks attacks[2];
    Score side_score[2] = {
        evaluate_side(params, bits, 0, pos.side_to_move == WHITE, phase, attacks[0]),
        evaluate_side(params, bits, 1, pos.side_to_move == BLACK, phase, attacks[1])};
    for (int32_t side = 0; side < 2; ++side) {
        const Score pressure =
            evaluate_pressure(params, bits, side, attacks[side], attacks[1 - side]);
        side_score[side].add(pressure.mg, pressure.eg);
    }
    phase = std::min(phase, FULL_PHASE);
    const int32_t mg = side_score[0].mg - side_score[1].mg;
    const int32_t eg = side_score[0].eg - side_score[1].eg;
    int32_t score = (mg * phase + eg * (FULL_PHASE - phase)) / FULL_PHASE;

    // Endings: drive a lone king to the edge and bring the own king close; and
    // without pawns, one minor piece more is rarely enough to win.
    const int32_t strong = score >= 0 ? 0 : 1, weak = 1 - strong;
    const Bitboard weak_men = bits.colour[weak] & ~bits.type[KING];
    const Bitboard strong_pawns = bits.colour[strong] & bits.type[PAWN];
    const Bitboard kings = bits.type[KING];
    if (!strong_pawns && (kings & bits.colour[0]) && (kings & bits.colour[1])) {
        const int32_t strong_king = lowest_square(kings & bits.colour[strong]);
        const int32_t weak_king = lowest_square(kings & bits.colour[weak]);
        auto worth = [&bits](int32_t side) {
            int32_t total = 0;
            for (PieceCode t = KNIGHT; t <= QUEEN; ++t)
                total += popcount(bits.colour[side] & bits.type[t]) * strong_piece_value[t];
            return total;
        };
        const int32_t margin = worth(strong) - worth(weak);
        const int32_t sign = strong == 0 ? 1 : -1;
        if (!weak_men && margin >= strong_piece_value[ROOK])
            score += sign * (200 + 20 * centre_distance(weak_king) +
                             10 * (7 - distance(strong_king, weak_king)));
        else if (margin <= strong_piece_value[BISHOP])
            score /= 8;
    }
    return (pos.side_to_move == WHITE ? score : -score) + params.tempo;
}
