#pragma once

#include <cstdint>

// Positions where the side to move, White or Black, mates in exactly so many
// moves and no fewer: the searches' tests check the distance they report.
struct MatePosition {
    const char *fen;
    int32_t moves;
};

inline constexpr MatePosition MATE_POSITIONS[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1},
    {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 2},
    {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3},
    {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3},
};
