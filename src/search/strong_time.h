#pragma once

// How long the strong search may think about one move.

#include <cstdint>

struct StrongLimits;

struct TimePlan {
    bool timed = false;
    int64_t soft_ms = 0; // the usual time for the move, before the search's own scaling
    int64_t hard_ms = 0; // the search ends here, whatever it is doing
};

// From the clock: a share of the time left over the moves to the next control
// (or over a horizon of moves in a game without one) plus most of the increment;
// the hard limit allows a few times more, never more than a part of the clock.
// A fixed move time is used whole. The move overhead stays off the clock.
TimePlan plan_strong_time(const StrongLimits &limits);

// How the last iterations went, for deciding whether another is worth its time.
struct SearchTrend {
    int32_t stable_iterations = 0; // iterations the best move has stayed
    int32_t score_drop_cp = 0;     // how far the best score fell from the iteration before
    int32_t drop_over_four = 0;    // and from four iterations before
    double best_move_share = 0.5;  // share of the search's nodes the best move took
    bool share_known = false;      // the share is meaningful (deep enough)
};

// The factor on the soft limit: less when the best move stays and takes most of
// the nodes, more when it changes, shares the effort with others, or the score falls.
double time_scale(const SearchTrend &trend);

// Whether to stop after an iteration: the next one would take about twice as
// long as everything so far, so none starts past a part of the scaled soft limit.
bool time_to_stop(const TimePlan &plan, const SearchTrend &trend, int64_t elapsed_ms);
