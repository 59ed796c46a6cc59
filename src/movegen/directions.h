#pragma once

// The steps every generator and attack test walks, as (file step, rank step).

#include <cstdint>

struct Step {
    int32_t file, rank;
};

// The eight line directions in the order the generators walk them: the four
// straight lines (file up, file down, rank up, rank down), then the four
// diagonals.
constexpr int32_t LINE_DIRECTIONS = 8;
constexpr int32_t FIRST_DIAGONAL = 4;
constexpr Step line_steps[LINE_DIRECTIONS] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                              {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr Step knight_steps[8] = {{1, 2}, {-1, 2}, {1, -2}, {-1, -2},
                                  {2, 1}, {-2, 1}, {2, -1}, {-2, -1}};

// How far a square number moves along the direction (squares are 8 * file + rank).
constexpr int32_t square_step(int32_t direction) {
    return 8 * line_steps[direction].file + line_steps[direction].rank;
}
