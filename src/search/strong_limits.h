#pragma once

// What the strong search is asked for: besides the poll, what ends it.

#include <cstdint>
#include <vector>

#include "board/move.h"

// Zero or negative means not given.
struct StrongLimits {
    int32_t depth = 0;
    int64_t nodes = 0;
    int32_t mate = 0;              // stop once a mate in at most this many moves is found
    std::vector<Move> only;        // search only these root moves (squares and promotion count)
    int32_t multipv = 1;           // best lines to find and report
    bool infinite = false;         // until stopped
    int64_t time_left_ms = -1;     // the side to move's clock
    int64_t increment_ms = 0;      // its increment
    int32_t moves_to_go = 0;       // moves until the next time control
    int64_t move_overhead_ms = 10; // time lost per move between the engine and the clock
    int64_t movetime_ms = -1;      // exactly this long
    // Endgame tables, where loaded (search/tablebases.h): probed in the search at
    // or below table_men men from table_depth on; with table_fifty_rule a win the
    // fifty-move rule takes away is a draw.
    int32_t table_men = 7;
    int32_t table_depth = 1;
    bool table_fifty_rule = true;
};
