#include "eval/strong_eval.h"

#include <cstdlib>

#include "movegen/bitboard.h"

namespace {

// Piece-square values as published, in the familiar layout: the eighth rank
// first, files a to h, from White's point of view.
using Table = int16_t[64];

constexpr int32_t mg_value[8] = {0, 82, 337, 365, 477, 1025, 0, 0};
constexpr int32_t eg_value[8] = {0, 94, 281, 297, 512, 936, 0, 0};
constexpr int32_t phase_weight[8] = {0, 0, 1, 1, 2, 4, 0, 0};
constexpr int32_t FULL_PHASE = 24;

constexpr Table mg_pawn = {0,   0,  0,   0,   0,   0,  0,  0,   98,  134, 61, 95,  68, 126, 34, -11,
                           -6,  7,  26,  31,  65,  56, 25, -20, -14, 13,  6,  21,  23, 12,  17, -23,
                           -27, -2, -5,  12,  17,  6,  10, -25, -26, -4,  -4, -10, 3,  3,   33, -12,
                           -35, -1, -20, -23, -15, 24, 38, -22, 0,   0,   0,  0,   0,  0,   0,  0};
constexpr Table eg_pawn = {0,  0,   0,  0,  0,  0,  0,  0,  178, 173, 158, 134, 147, 132, 165, 187,
                           94, 100, 85, 67, 56, 53, 82, 84, 32,  24,  13,  5,   -2,  4,   17,  17,
                           13, 9,   -3, -7, -7, -8, 3,  -1, 4,   7,   -6,  1,   0,   -5,  -1,  -8,
                           13, 8,   8,  10, 13, 0,  2,  -7, 0,   0,   0,   0,   0,   0,   0,   0};
constexpr Table mg_knight = {-167, -89, -34, -49, 61,   -97, -15, -107, -73, -41, 72,  36,  23,
                             62,   7,   -17, -47, 60,   37,  65,  84,   129, 73,  44,  -9,  17,
                             19,   53,  37,  69,  18,   22,  -13, 4,    16,  13,  28,  19,  21,
                             -8,   -23, -9,  12,  10,   19,  17,  25,   -16, -29, -53, -12, -3,
                             -1,   18,  -14, -19, -105, -21, -58, -33,  -17, -28, -19, -23};
constexpr Table eg_knight = {-58, -38, -13, -28, -31, -27, -63, -99, -25, -8,  -25, -2,  -9,
                             -25, -24, -52, -24, -20, 10,  9,   -1,  -9,  -19, -41, -17, 3,
                             22,  22,  22,  11,  8,   -18, -18, -6,  16,  25,  16,  17,  4,
                             -18, -23, -3,  -1,  15,  10,  -3,  -20, -22, -42, -20, -10, -5,
                             -2,  -20, -23, -44, -29, -51, -23, -15, -22, -18, -50, -64};
constexpr Table mg_bishop = {-29, 4,  -82, -37, -25, -42, 7,   -8,  -26, 16,  -18, -13, 30,
                             59,  18, -47, -16, 37,  43,  40,  35,  50,  37,  -2,  -4,  5,
                             19,  50, 37,  37,  7,   -2,  -6,  13,  13,  26,  34,  12,  10,
                             4,   0,  15,  15,  15,  14,  27,  18,  10,  4,   15,  16,  0,
                             7,   21, 33,  1,   -33, -3,  -14, -21, -13, -12, -39, -21};
constexpr Table eg_bishop = {-14, -21, -11, -8,  -7,  -9, -17, -24, -8,  -4,  7,   -12, -3,
                             -13, -4,  -14, 2,   -8,  0,  -1,  -2,  6,   0,   4,   -3,  9,
                             12,  9,   14,  10,  3,   2,  -6,  3,   13,  19,  7,   10,  -3,
                             -9,  -12, -3,  8,   10,  13, 3,   -7,  -15, -14, -18, -7,  -1,
                             4,   -9,  -15, -27, -23, -9, -23, -5,  -9,  -16, -5,  -17};
constexpr Table mg_rook = {32,  42,  32,  51,  63,  9,   31,  43,  27,  32,  58,  62,  80,
                           67,  26,  44,  -5,  19,  26,  36,  17,  45,  61,  16,  -24, -11,
                           7,   26,  24,  35,  -8,  -20, -36, -26, -12, -1,  9,   -7,  6,
                           -23, -45, -25, -16, -17, 3,   0,   -5,  -33, -44, -16, -20, -9,
                           -1,  11,  -6,  -71, -19, -13, 1,   17,  16,  7,   -37, -26};
constexpr Table eg_rook = {13, 10, 18, 15, 12, 12, 8,   5,   11, 13, 13, 11, -3, 3,   8,  3,
                           7,  7,  7,  5,  4,  -3, -5,  -3,  4,  3,  13, 1,  2,  1,   -1, 2,
                           3,  5,  8,  4,  -5, -6, -8,  -11, -4, 0,  -5, -1, -7, -12, -8, -16,
                           -6, -6, 0,  2,  -9, -9, -11, -3,  -9, 2,  3,  -1, -5, -13, 4,  -20};
constexpr Table mg_queen = {-28, 0,   29, 12,  59,  44,  43, 45,  -24, -39, -5,  1,   -16,
                            57,  28,  54, -13, -17, 7,   8,  29,  56,  47,  57,  -27, -27,
                            -16, -16, -1, 17,  -2,  1,   -9, -26, -9,  -10, -2,  -4,  3,
                            -3,  -14, 2,  -11, -2,  -5,  2,  14,  5,   -35, -8,  11,  2,
                            8,   15,  -3, 1,   -1,  -18, -9, 10,  -15, -25, -31, -50};
constexpr Table eg_queen = {-9,  22,  22,  27,  27,  19,  10,  20,  -17, 20,  32,  41,  58,
                            25,  30,  0,   -20, 6,   9,   49,  47,  35,  19,  9,   3,   22,
                            24,  45,  57,  40,  57,  36,  -18, 28,  19,  47,  31,  34,  39,
                            23,  -16, -27, 15,  6,   9,   17,  10,  5,   -22, -23, -30, -16,
                            -16, -23, -36, -32, -33, -28, -22, -43, -5,  -32, -20, -41};
constexpr Table mg_king = {-65, 23,  16,  -15, -56, -34, 2,   13,  29,  -1,  -20, -7,  -8,
                           -4,  -38, -29, -9,  24,  2,   -16, -20, 6,   22,  -22, -17, -20,
                           -12, -27, -30, -25, -14, -36, -49, -1,  -27, -39, -46, -44, -33,
                           -51, -14, -14, -22, -46, -44, -30, -15, -27, 1,   7,   -8,  -64,
                           -43, -16, 9,   8,   -15, 36,  12,  -54, 8,   -28, 24,  14};
constexpr Table eg_king = {-74, -35, -18, -18, -11, 15,  4,   -17, -12, 17,  14,  17, 17,
                           38,  23,  11,  10,  17,  23,  15,  20,  45,  44,  13,  -8, 22,
                           24,  27,  26,  33,  26,  3,   -18, -4,  21,  24,  27,  23, 9,
                           -11, -19, -3,  11,  21,  23,  16,  7,   -9,  -27, -11, 4,  13,
                           14,  4,   -5,  -17, -53, -34, -21, -11, -28, -14, -24, -43};

constexpr const int16_t *mg_table[8] = {nullptr, mg_pawn,  mg_knight, mg_bishop,
                                        mg_rook, mg_queen, mg_king,   nullptr};
constexpr const int16_t *eg_table[8] = {nullptr, eg_pawn,  eg_knight, eg_bishop,
                                        eg_rook, eg_queen, eg_king,   nullptr};

// Bonuses by how far a passed pawn has come (1: still at home, 6: one step from
// promoting).
constexpr int32_t passed_mg[8] = {0, 0, 5, 10, 20, 40, 70, 0};
constexpr int32_t passed_eg[8] = {0, 5, 10, 20, 40, 70, 120, 0};

// Per square reached, around a typical count.
constexpr int32_t mobility_mg[8] = {0, 0, 4, 4, 2, 1, 0, 0};
constexpr int32_t mobility_eg[8] = {0, 0, 4, 5, 4, 2, 0, 0};
constexpr int32_t mobility_mid[8] = {0, 0, 4, 6, 6, 12, 0, 0};
// Weight of one attack on the squares around the enemy king.
constexpr int32_t king_attack_weight[8] = {0, 0, 2, 2, 3, 5, 0, 0};

// Pawn masks, built once: the files beside, and the squares ahead on the same
// and neighbouring files (for a White [0] or Black [1] pawn).
struct PawnMasks {
    Bitboard file[8];
    Bitboard neighbours[8];
    Bitboard passed[2][64];
};

PawnMasks make_pawn_masks() {
    PawnMasks m{};
    for (int32_t f = 0; f < 8; ++f)
        m.file[f] = Bitboard{0xff} << (8 * f);
    for (int32_t f = 0; f < 8; ++f)
        m.neighbours[f] = (f > 0 ? m.file[f - 1] : 0) | (f < 7 ? m.file[f + 1] : 0);
    for (int32_t s = 0; s < 64; ++s)
        for (int32_t t = 0; t < 64; ++t) {
            if (std::abs(file_of(s) - file_of(t)) > 1) continue;
            if (rank_of(t) < rank_of(s)) m.passed[0][s] |= bit(t);
            if (rank_of(t) > rank_of(s)) m.passed[1][s] |= bit(t);
        }
    return m;
}

const PawnMasks pawn_masks = make_pawn_masks();

Bitboard make_light_squares() {
    Bitboard light = 0;
    for (int32_t s = 0; s < 64; ++s)
        if ((file_of(s) + rank_of(s)) % 2 == 1) light |= bit(s);
    return light;
}

const Bitboard LIGHT_SQUARES = make_light_squares();

int32_t table_index(int32_t side, int32_t square) {
    const int32_t rank = side == 0 ? rank_of(square) : 7 - rank_of(square);
    return rank * 8 + file_of(square);
}

Bitboard pawn_attacks_of(Bitboard pawns, int32_t side) {
    Bitboard attacks = 0;
    for (; pawns; pawns &= pawns - 1)
        attacks |= geometry.pawn_attacks[side][lowest_square(pawns)];
    return attacks;
}

int32_t distance(int32_t a, int32_t b) {
    return std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
}

int32_t centre_distance(int32_t s) {
    const int32_t f = file_of(s), r = rank_of(s);
    return std::max(3 - f, f - 4) + std::max(3 - r, r - 4);
}

struct Score {
    int32_t mg = 0, eg = 0;
    void add(int32_t m, int32_t e) {
        mg += m;
        eg += e;
    }
};

// Everything but the endgame rules, for one side, added to its score.
void evaluate_side(const BoardBits &bits, int32_t side, bool to_move, Score &score,
                   int32_t &phase) {
    const Bitboard own = bits.colour[side], enemy = bits.colour[1 - side];
    const Bitboard own_pawns = own & bits.type[PAWN], enemy_pawns = enemy & bits.type[PAWN];
    const Bitboard enemy_pawn_attacks = pawn_attacks_of(enemy_pawns, 1 - side);
    const Bitboard safe = ~own & ~enemy_pawn_attacks;
    const Bitboard enemy_king = enemy & bits.type[KING];
    const int32_t enemy_king_square = enemy_king ? lowest_square(enemy_king) : 0;
    const Bitboard king_zone = geometry.king[enemy_king_square] | enemy_king;
    int32_t attack_units = 0, attackers = 0;

    for (PieceCode type = PAWN; type <= KING; ++type) {
        for (Bitboard b = own & bits.type[type]; b; b &= b - 1) {
            const int32_t s = lowest_square(b), i = table_index(side, s);
            score.add(mg_value[type] + mg_table[type][i], eg_value[type] + eg_table[type][i]);
            phase += phase_weight[type];
            Bitboard reach = 0;
            switch (type) {
            case PAWN: {
                const int32_t f = file_of(s);
                if (!(enemy_pawns & pawn_masks.passed[side][s])) {
                    const int32_t advance = side == 0 ? 7 - rank_of(s) : rank_of(s);
                    score.add(passed_mg[advance], passed_eg[advance]);
                    // In the ending the kings race for the square in front of it.
                    const int32_t front = side == 0 ? s - 1 : s + 1;
                    const Bitboard own_king = own & bits.type[KING];
                    if (enemy_king && own_king && advance >= 3)
                        score.add(0, (distance(enemy_king_square, front) -
                                      distance(lowest_square(own_king), front)) *
                                         advance * 3);
                    // Against pawns alone, a pawn the king cannot catch queens.
                    if (enemy_king && !has_pieces(bits, 1 - side)) {
                        const int32_t promote = square_of(file_of(s), side == 0 ? 0 : 7);
                        const int32_t steps = std::min(7 - advance, 5);
                        if (distance(enemy_king_square, promote) - (to_move ? 0 : 1) > steps &&
                            !(own & pawn_masks.passed[side][s] & pawn_masks.file[f]))
                            score.add(0, 500);
                    }
                    // A free path to promotion is worth more.
                    if (!(bits.occupied & bit(front))) score.add(advance * 2, advance * 4);
                }
                if (!(own_pawns & pawn_masks.neighbours[f])) score.add(-10, -15);
                // Each pawn with another of its side ahead of it on the file.
                if (own_pawns & pawn_masks.passed[side][s] & pawn_masks.file[f])
                    score.add(-10, -20);
                continue;
            }
            case KNIGHT:
                reach = geometry.knight[s];
                break;
            case BISHOP:
                reach = diagonal_attacks(s, bits.occupied);
                break;
            case ROOK: {
                reach = straight_attacks(s, bits.occupied);
                const Bitboard file = pawn_masks.file[file_of(s)];
                if (!(file & own_pawns)) {
                    if (!(file & enemy_pawns))
                        score.add(25, 10);
                    else
                        score.add(12, 6);
                }
                break;
            }
            case QUEEN:
                reach = straight_attacks(s, bits.occupied) | diagonal_attacks(s, bits.occupied);
                break;
            default:
                continue;
            }
            const int32_t count = popcount(reach & safe) - mobility_mid[type];
            score.add(count * mobility_mg[type], count * mobility_eg[type]);
            if (const int32_t hits = popcount(reach & king_zone)) {
                attack_units += hits * king_attack_weight[type];
                ++attackers;
            }
        }
    }
    if (popcount(own & bits.type[BISHOP]) >= 2) score.add(30, 50);
    // Pressure on the enemy king grows faster than the attacks, and only counts
    // with more than one piece joining in.
    if (attackers >= 2) score.add(std::min(attack_units * attack_units / 4, 300), 0);

    // The own king's shelter: pawns one or two steps in front of it, and no
    // open files beside it.
    const Bitboard king = own & bits.type[KING];
    if (king) {
        const int32_t ks = lowest_square(king);
        const int32_t ahead = side == 0 ? ks - 1 : ks + 1;
        if (rank_of(ks) != (side == 0 ? 0 : 7)) {
            const Bitboard shelter =
                (geometry.king[ahead] | bit(ahead)) & pawn_masks.passed[side][ks];
            score.add(std::min(popcount(shelter & own_pawns), 3) * 12, 0);
        }
        for (int32_t f = std::max(file_of(ks) - 1, 0); f <= std::min(file_of(ks) + 1, 7); ++f) {
            if (own_pawns & pawn_masks.file[f]) continue;
            score.add(enemy_pawns & pawn_masks.file[f] ? -15 : -25, 0);
        }
    }
}

} // namespace

bool insufficient_material(const BoardBits &bits) {
    if (bits.type[PAWN] | bits.type[ROOK] | bits.type[QUEEN]) return false;
    return popcount(bits.type[KNIGHT] | bits.type[BISHOP]) <= 1;
}

bool has_pieces(const BoardBits &bits, int32_t side) {
    return bits.colour[side] &
           (bits.type[KNIGHT] | bits.type[BISHOP] | bits.type[ROOK] | bits.type[QUEEN]);
}

int32_t strong_evaluate(const Position &pos) {
    const BoardBits &bits = pos.board.bits;
    Score side_score[2];
    int32_t phase = 0;
    evaluate_side(bits, 0, pos.side_to_move == WHITE, side_score[0], phase);
    evaluate_side(bits, 1, pos.side_to_move == BLACK, side_score[1], phase);
    phase = std::min(phase, FULL_PHASE);
    const int32_t mg = side_score[0].mg - side_score[1].mg;
    int32_t eg = side_score[0].eg - side_score[1].eg;
    // Bishops on squares of different colours and nothing else but pawns: the
    // side behind holds many of these endings a pawn or two down.
    const Bitboard bishops = bits.type[BISHOP];
    if ((bits.type[KNIGHT] | bits.type[ROOK] | bits.type[QUEEN]) == 0 &&
        popcount(bishops & bits.colour[0]) == 1 && popcount(bishops & bits.colour[1]) == 1 &&
        popcount(bishops & LIGHT_SQUARES) == 1)
        eg /= 2;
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
                total += popcount(bits.colour[side] & bits.type[t]) * mg_value[t];
            return total;
        };
        const int32_t margin = worth(strong) - worth(weak);
        const int32_t sign = strong == 0 ? 1 : -1;
        if (!weak_men && margin >= mg_value[ROOK])
            score += sign * (200 + 20 * centre_distance(weak_king) +
                             10 * (7 - distance(strong_king, weak_king)));
        else if (margin <= mg_value[BISHOP])
            score /= 8;
    }
    const int32_t tempo = 10;
    return (pos.side_to_move == WHITE ? score : -score) + tempo;
}
