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

// The same from the share of the search's nodes the best move took: a move that
// takes most of them is seldom overturned by more search; one that shares the
// effort with others may be.
double effort_scale(double best_move_share);
