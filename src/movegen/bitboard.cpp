#include "movegen/bitboard.h"

namespace {

Bitboard square_if_on_board(int32_t file, int32_t rank) {
    return on_board(file, rank) ? bit(square_of(file, rank)) : 0;
}

Geometry make_geometry() {
    Geometry g{};
    for (int32_t square = 0; square < 64; ++square) {
        const int32_t f = file_of(square), r = rank_of(square);
        for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
            const Step s = line_steps[d];
            g.king[square] |= square_if_on_board(f + s.file, r + s.rank);
            Bitboard &lines = d < 4 ? g.straight[square] : g.diagonal[square];
            for (int32_t n = 1; on_board(f + n * s.file, r + n * s.rank); ++n)
                g.ray[d][square] |= bit(square_of(f + n * s.file, r + n * s.rank));
            lines |= g.ray[d][square];
        }
        for (Step s : knight_steps)
            g.knight[square] |= square_if_on_board(f + s.file, r + s.rank);
        // White pawns capture toward lower rank indices, Black pawns toward higher ones.
        g.pawn_attacks[0][square] =
            square_if_on_board(f - 1, r - 1) | square_if_on_board(f + 1, r - 1);
        g.pawn_attacks[1][square] =
            square_if_on_board(f - 1, r + 1) | square_if_on_board(f + 1, r + 1);
    }
    for (int32_t from = 0; from < 64; ++from)
        for (int32_t d = 0; d < LINE_DIRECTIONS; ++d) {
            Bitboard passed = 0;
            for (Bitboard ray = g.ray[d][from]; ray;) {
                const int32_t to = walks_upward(d) ? lowest_square(ray) : highest_square(ray);
                ray ^= bit(to);
                g.between[from][to] = passed;
                passed |= bit(to);
            }
        }
    return g;
}

} // namespace

const Geometry geometry = make_geometry();
