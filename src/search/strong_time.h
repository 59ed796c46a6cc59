#pragma once

// How long the strong search may think about one move.

#include <cstdint>

struct StrongLimits;

struct TimePlan {
    bool timed = false;
    int64_t soft_ms = 0; // no new iteration should start after this (scaled by stability)
    int64_t hard_ms = 0; // the search ends here, whatever it is doing
};

TimePlan plan_strong_time(const StrongLimits &limits);

// How much of the soft limit to use, from how the last iterations went: fewer
// when the best move stays, more when it changes or the score falls.
double soft_scale(int32_t stable_iterations, int32_t score_drop_cp);
