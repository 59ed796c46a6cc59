#include "search/wdl_model.h"

#include <algorithm>
#include <cmath>

namespace {

// The fitted parameters (bench/fit_wdl.py, on 861 games of Strong against
// itself at 6000 to 50000 nodes a move; README.md tells how they were played).
// With x the material over 78, held within the range the games covered, the win
// chance is 1 / (1 + exp(-(s - a) / b)) and the loss chance the same at -s, where
// a = A[0] + A[1] x + A[2] x^2 and b = B[0] + B[1] x + B[2] x^2 (centipawns).
constexpr double A[3] = {330.48, -707.59, 467.37};
constexpr double B[3] = {118.73, -180.11, 207.33};
constexpr double X_LOW = 0.077, X_HIGH = 1.000;

int32_t per_mille(double chance) {
    return static_cast<int32_t>(std::lround(1000 * chance));
}

} // namespace

int32_t wdl_material(const BoardBits &bits) {
    constexpr int32_t worth[KING] = {0, 1, 3, 3, 5, 9};
    int32_t total = 0;
    for (PieceCode type = PAWN; type < KING; ++type)
        total += worth[type] * (bits.count[WHITE | type] + bits.count[BLACK | type]);
    return total;
}

Wdl wdl_of_score(int32_t score_cp, int32_t material) {
    const double x = std::clamp(material / 78.0, X_LOW, X_HIGH);
    const double a = A[0] + A[1] * x + A[2] * x * x;
    const double b = B[0] + B[1] * x + B[2] * x * x;
    auto win_chance = [a, b](double s) { return 1 / (1 + std::exp(-(s - a) / b)); };
    Wdl wdl;
    wdl.win = per_mille(win_chance(score_cp));
    wdl.loss = per_mille(win_chance(-static_cast<double>(score_cp)));
    // With a > 0 the two curves never overlap, so the draw share stays at 0 or more.
    wdl.draw = 1000 - wdl.win - wdl.loss;
    // Rounding can still push it to -1: the larger share gives the point back.
    if (wdl.draw < 0) {
        (wdl.win > wdl.loss ? wdl.win : wdl.loss) += wdl.draw;
        wdl.draw = 0;
    }
    return wdl;
}

Wdl wdl_of_mate(int32_t moves) {
    return moves > 0 ? Wdl{1000, 0, 0} : Wdl{0, 0, 1000};
}
