#pragma once

#include <cstdint>

// What ends a search of the standard dialect besides "stop" and "quit"; the first
// limit reached ends it.
struct SearchLimits {
    int32_t depth = 127;         // deepest iteration
    int64_t nodes = 0;           // nodes over all iterations; 0: no limit
    bool until_mate = false;     // ends once the side to move has a mate in hand
    bool timed = false;          // the two times below apply
    int32_t hard_ms = 0;         // the search ends here, whatever it is doing
    int32_t start_before_ms = 0; // no iteration begins once this much time has passed
    bool open_ended = false;     // no limit at all: the end of input stops it
};

// The running standard search, shared by its driver and its poll.
struct StandardSearch {
    SearchLimits limits;
    int64_t nodes_done = 0; // nodes of the iterations already finished
};

extern StandardSearch standard_search;

// The time one move may take, from the side to move's clock.
struct MoveTime {
    int32_t start_before_ms;
    int32_t hard_ms;
};

// Shares out the remaining time over the moves still to come (moves_to_go, or an
// estimate when it is 0 or less), adds most of the increment, and keeps a reserve
// so that the clock never runs out.
MoveTime plan_move_time(int32_t own_ms, int32_t increment_ms, int32_t moves_to_go);
