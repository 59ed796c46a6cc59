#pragma once

// What the strong search hands back: the lines of its iterations, the root
// moves as it starts them, and the move it chose.

#include <cstdint>
#include <vector>

#include "board/move.h"

// A score as a user reads it: centipawns, or mate in so many moves (negative:
// the side to move is mated).
struct StrongScore {
    bool mate = false;
    int32_t value = 0;
};

// One finished line of an iteration.
struct StrongIteration {
    int32_t depth = 0;
    int32_t seldepth = 0;
    int32_t multipv = 1; // 1 for the best line
    StrongScore score;
    uint64_t nodes = 0; // since the search began
    int64_t time_ms = 0;
    uint64_t nps = 0;
    int32_t hashfull = 0; // per mille
    std::vector<Move> pv;
    uint64_t tbhits = 0; // endgame table probes that found the position, since the search began
};

struct StrongRootMove {
    int32_t depth = 0;
    Move move{};
    int32_t number = 0; // 1 for the first root move searched
    uint64_t nodes = 0; // since the search began
};

struct StrongFinished {
    bool has_best = false; // false: no legal move
    Move best{};
    bool has_ponder = false;
    Move ponder{};
};

struct StrongResult {
    bool has_best = false;
    Move best{};
    bool has_ponder = false;
    Move ponder{};
    StrongScore score;
    int32_t depth = 0;
    uint64_t nodes = 0;
};
