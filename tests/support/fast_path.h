#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/move.h"

class MoveStore;

// Chooses the preferred move, as the search holds it, from the plain legal
// moves of the position: one of them, or none.
using PreferMove = std::function<const Move *(const std::vector<Move> &plain)>;

// Perft 2 plays every reply to every move: a caller that walks long lines among
// many pieces may ask for it only below a budget of the moves times the other
// side's mobility (as an estimate), and gets perft 1 alone above it.
constexpr int32_t ALWAYS_PERFT_2 = 1 << 30;

// The fast move generation, captures, check, mobility, evaluation and perft
// against the plain make-and-test path on the position: empty when the
// two agree, otherwise one line per difference.
std::string fast_path_differences(MoveStore &store, Position &position, const PreferMove &prefer,
                                  int32_t perft_2_budget);
