/*
 * Plays out the captures on one square using bitboards alone, leaving the position untouched. Each
 * side in turn takes with its cheapest attacker, and every step's balance goes into an array.
 * Folding that array from the end then lets each side stop where going on would cost it more.
 */
#include "search/exchange.h"

#include <algorithm>

#include "movegen/bitboard.h"

namespace {

// A king can be the last to take, never taken.
constexpr int32_t exchange_value[8] = {0, 100, 320, 330, 500, 950, 20000, 0};

// Looks outward from the target square and finds attackers of both sides. Pawn attacks are not
// symmetric, so side 0's pawns are found with side 1's pattern, and the other way round.
Bitboard attackers_to(const BoardBits &bits, int32_t square, Bitboard occupied) {
    const Bitboard pawns = bits.type[PAWN];
    return (geometry.knight[square] & bits.type[KNIGHT]) |
           (geometry.king[square] & bits.type[KING]) |
           (geometry.pawn_attacks[1][square] & pawns & bits.colour[0]) |
           (geometry.pawn_attacks[0][square] & pawns & bits.colour[1]) |
           (diagonal_attacks(square, occupied) & (bits.type[BISHOP] | bits.type[QUEEN])) |
           (straight_attacks(square, occupied) & (bits.type[ROOK] | bits.type[QUEEN]));
}

} // namespace

int32_t static_exchange(const Position &pos, const Move &move) {
    const BoardBits &bits = pos.board.bits;
    const Piece *mover = pos.board.squares[move.from_file][move.from_rank];
    // A Chess960 castling names its own rook's square: nothing is exchanged there.
    if (!mover || move.is_castling) return 0;
    const int32_t from = square_of(move.from_file, move.from_rank);
    const int32_t to = square_of(move.to_file, move.to_rank);
    // The mover leaves its square first, so a slider standing behind it already counts as an
    // attacker.
    Bitboard occupied = bits.occupied ^ bit(from);
    if (move.is_en_passant && move.captured)
        occupied ^= bit(square_of(move.captured->file, move.captured->rank));

    int32_t gain[40];
    int32_t depth = 0;
    gain[0] = move.captured ? exchange_value[type_of(move.captured->code)] : 0;
    int32_t on_square = exchange_value[type_of(mover->code)];
    int32_t side = 1 - side_index(colour_of(mover->code));
    // The piece bitboards still hold the mover and a pawn taken en passant; the mask drops both.
    Bitboard attackers = attackers_to(bits, to, occupied) & occupied;
    while (depth < 38) {
        ++depth;
        // The balance if the piece now on the square is taken as well. It is entered before an
        // attacker is known to exist, so the last entry is only a guess.
        gain[depth] = on_square - gain[depth - 1];
        if (std::max(-gain[depth - 1], gain[depth]) < 0) break;
        const Bitboard mine = attackers & bits.colour[side];
        if (!mine) break;
        // Types run from cheapest to dearest, and since `mine` is not empty the loop must find
        // one.
        PieceCode type = PAWN;
        while (!(mine & bits.type[type]))
            ++type;
        const int32_t square = lowest_square(mine & bits.type[type]);
        occupied ^= bit(square);
        // Sliders behind the piece that took join in: only along its own line,
        // and a knight stands on none.
        if (type == PAWN || type == BISHOP || type == QUEEN || type == KING)
            attackers |= diagonal_attacks(to, occupied) & (bits.type[BISHOP] | bits.type[QUEEN]);
        if (type == ROOK || type == QUEEN || type == KING)
            attackers |= straight_attacks(to, occupied) & (bits.type[ROOK] | bits.type[QUEEN]);
        attackers &= occupied;
        on_square = exchange_value[type];
        side = 1 - side;
    }
    // Decrementing first discards the guessed last entry. Rook takes a pawn guarded by a pawn:
    // gain is 100, 400, -300, the loop breaks at depth 2, and gain[0] becomes -max(-100, 400) =
    // -400.
    while (--depth)
        gain[depth - 1] = -std::max(-gain[depth - 1], gain[depth]);
    return gain[0];
}
