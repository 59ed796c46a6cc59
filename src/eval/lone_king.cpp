#include "eval/lone_king.h"

#include <algorithm>
#include <cstdlib>

#include "eval/piece_values.h"
#include "movegen/bitboard.h"

namespace {

// A pawn's worth by its advance, counted from its own first rank (a pawn at
// home has advance 1): the nearer it is to queening, the more it is worth.
constexpr int32_t pawn_worth[8] = {0, 100, 105, 115, 155, 250, 400, 0};
// A pawn the bare king cannot catch queens.
constexpr int32_t UNSTOPPABLE = 500;
// Per step of advance and per step the own king is nearer than the bare one to
// the square in front of the pawn.
constexpr int32_t KING_RACE = 3;
// Without pawns, a force that can mate is worth this much more, and more again
// the nearer the bare king is to the edge (or to the right corner) and the
// nearer the kings are to each other.
constexpr int32_t MATE_BASE = 200;
constexpr int32_t PER_EDGE_STEP = 20;
constexpr int32_t PER_KING_STEP = 10;
// With bishops of one colour, a step nearer to a corner of that colour counts
// as this many steps nearer to the edge: in the wrong corner the bare king is
// at the edge too, and only a strong pull gets the search to drive it out.
constexpr int32_t PER_CORNER_STEP = 8;

int32_t distance(int32_t a, int32_t b) {
    return std::max(std::abs(file_of(a) - file_of(b)), std::abs(rank_of(a) - rank_of(b)));
}

int32_t centre_distance(int32_t s) {
    const int32_t f = file_of(s), r = rank_of(s);
    return std::max(3 - f, f - 4) + std::max(3 - r, r - 4);
}

int32_t square_colour(int32_t s) {
    return (file_of(s) + rank_of(s)) & 1;
}

// The squares of one colour: those whose file and rank add up to an even number.
constexpr Bitboard EVEN_SQUARES = 0xaa55aa55aa55aa55u;

// The steps from the square to the nearer corner of the colour.
int32_t corner_distance(int32_t s, int32_t colour) {
    const int32_t a8 = square_of(0, 0), h1 = square_of(7, 7);
    const int32_t a1 = square_of(0, 7), h8 = square_of(7, 0);
    return colour == square_colour(a8) ? std::min(distance(s, a8), distance(s, h1))
                                       : std::min(distance(s, a1), distance(s, h8));
}

int32_t count_of(const BoardBits &bits, int32_t side, PieceCode type) {
    return bits.count[(side == 0 ? WHITE : BLACK) | type];
}

// Pawns of the side that has more than its king, each with what its advance,
// its race against the bare king and the kings' distances make of it.
int32_t pawns_score(const BoardBits &bits, int32_t side, bool side_to_move) {
    const Bitboard own = bits.colour[side];
    const int32_t own_king = lowest_square(own & bits.type[KING]);
    const int32_t bare_king = lowest_square(bits.colour[1 - side] & bits.type[KING]);
    const int32_t step = side == 0 ? -1 : 1; // White moves toward rank index 0
    int32_t score = 0;
    for (Bitboard b = own & bits.type[PAWN]; b; b &= b - 1) {
        const int32_t s = lowest_square(b);
        const int32_t advance = side == 0 ? 7 - rank_of(s) : rank_of(s);
        score += pawn_worth[advance];
        const int32_t front = s + step;
        if (advance >= 3)
            score += (distance(bare_king, front) - distance(own_king, front)) * advance * KING_RACE;
        // The rule of the square: the king must reach the queening square in
        // time, a pawn at home moving two at first; an own man in the way
        // slows the pawn.
        const int32_t queening = square_of(file_of(s), side == 0 ? 0 : 7);
        bool blocked = false;
        for (int32_t t = s; t != queening;) {
            t += step;
            blocked = blocked || (own & bit(t));
        }
        const int32_t steps = std::min(7 - advance, 5);
        if (!blocked && distance(bare_king, queening) - (side_to_move ? 0 : 1) > steps)
            score += UNSTOPPABLE;
    }
    return score;
}

// Mate can be forced: a queen or a rook, or bishops of both colours, or a
// bishop and a knight.
bool can_force_mate(const BoardBits &bits, int32_t side) {
    const Bitboard own = bits.colour[side];
    if (own & (bits.type[QUEEN] | bits.type[ROOK])) return true;
    const Bitboard bishops = own & bits.type[BISHOP];
    if ((bishops & EVEN_SQUARES) && (bishops & ~EVEN_SQUARES)) return true;
    return bishops && (own & bits.type[KNIGHT]);
}

// How near the bare king is to where it can be mated: the edge, or with
// bishops of one colour and no heavy piece, that colour's corners most.
int32_t edge_steps(const BoardBits &bits, int32_t side, int32_t bare_king) {
    const Bitboard own = bits.colour[side];
    const Bitboard bishops = own & bits.type[BISHOP];
    const int32_t edge = centre_distance(bare_king);
    const bool one_colour = !(bishops & EVEN_SQUARES) || !(bishops & ~EVEN_SQUARES);
    if (!bishops || !one_colour || (own & (bits.type[QUEEN] | bits.type[ROOK]))) return edge;
    const int32_t colour = square_colour(lowest_square(bishops));
    return edge + PER_CORNER_STEP * (7 - corner_distance(bare_king, colour));
}

} // namespace

int32_t lone_king_score(const Position &pos) {
    const BoardBits &bits = pos.board.bits;
    const bool white_bare = !(bits.colour[0] & ~bits.type[KING]);
    const bool black_bare = !(bits.colour[1] & ~bits.type[KING]);
    if (white_bare == black_bare) return 0;
    const int32_t side = white_bare ? 1 : 0;
    const bool side_to_move = pos.side_to_move == (side == 0 ? WHITE : BLACK);
    int32_t score = 0;
    for (PieceCode type = KNIGHT; type <= QUEEN; ++type)
        score += count_of(bits, side, type) * strong_piece_value[type];
    const int32_t own_king = lowest_square(bits.colour[side] & bits.type[KING]);
    const int32_t bare_king = lowest_square(bits.colour[1 - side] & bits.type[KING]);
    if (bits.colour[side] & bits.type[PAWN])
        score += pawns_score(bits, side, side_to_move);
    else if (can_force_mate(bits, side))
        score += MATE_BASE + PER_EDGE_STEP * edge_steps(bits, side, bare_king) +
                 PER_KING_STEP * (7 - distance(own_king, bare_king));
    else
        score /= 8; // one minor piece, two knights or bishops of one colour: no mate
    return side_to_move ? score : -score;
}
