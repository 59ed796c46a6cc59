#pragma once

// How long the strong search may think about one move.

#include <cstdint>

struct StrongLimits;

struct TimePlan {
    bool timed = false;
    // Whether the search may end between iterations before the hard limit: on a
    // clock, but not with a fixed time per move or in an endless search.
    bool ends_early = false;
    int64_t soft_ms = 0; // no new iteration should start after this (scaled as below)
    int64_t hard_ms = 0; // the search ends here, whatever it is doing
};

TimePlan plan_strong_time(const StrongLimits &limits);

// What the search shows at the end of an iteration.
struct IterationFigures {
    bool pondering = false; // on the opponent's time: no clock runs
    int64_t elapsed_ms = 0;
    int32_t depth = 0;
    int32_t stable_iterations = 0; // iterations since the best move last changed
    int32_t score_drop_cp = 0;     // the iteration before's score less this one's
    uint64_t best_move_nodes = 0;  // spent on the best move over all iterations
    uint64_t nodes = 0;            // spent on the search so far
};

// Whether to start no new iteration: the soft limit is used less when the best
// move stays and more when it changes or the score falls, and less when the
// best move took most of the nodes (a move that shares the effort with others
// may yet be overturned).
bool stop_after_iteration(const TimePlan &plan, const IterationFigures &figures);
