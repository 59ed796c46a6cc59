#pragma once

#include <cstdint>
#include <vector>

#include "board/move.h"
#include "search/limits.h"
#include "search/search.h"

// Deepest iteration a search runs, whatever depth limit it is given.
constexpr int32_t MAX_SEARCH_DEPTH = 127;

// A root move whose search has just ended (or been cut short) in the running iteration.
struct RootMoveSearched {
    Move move;
    int32_t number;      // 1 for the first root move searched
    int32_t depth;       // the iteration's
    int32_t nodes;       // of the iteration so far
    uint32_t started_ms; // clock when the iteration began
};

// A completed iteration of Classic's iterative deepening.
struct ClassicIteration {
    int32_t depth;
    int32_t seldepth; // the deepest ply reached, capture search included
    int32_t score;    // in engine units, from the side to move's view
    int32_t nodes;    // of this iteration alone
    int32_t time_ms;  // of this iteration alone
    std::vector<Move> pv;
};

// What Classic's search tells as it goes and how it learns that it must end;
// the dialect turns the reports into text.
class ClassicHooks : public SearchPoll {
  public:
    // Asked before every iteration after the first.
    virtual bool iteration_may_start() { return true; }
    virtual void root_move_started(const Move &, int32_t /*number*/) {}
    virtual void root_move_searched(const RootMoveSearched &) {}
    virtual void iteration_done(const ClassicIteration &) {}
};

// How think ended.
struct ClassicResult {
    bool completed = false; // at least one iteration completed
    bool found = false;     // the last completed iteration had a root move that raised the score
    Move best{};            // that move
};

// One iteration over the root moves; false when no root move raised the score.
bool search_root(SearchState &s, Position &pos, int32_t depth, ClassicHooks &hooks, Move &best);

// Iterative deepening up to the depth limit within the time budget, reporting
// every completed iteration. think and think_with_limits share one driver.
ClassicResult think(SearchState &s, Position &pos, int32_t depth_limit, int32_t time_budget_ms,
                    ClassicHooks &hooks);

// A score in engine units as the reports show it.
ReportedScore reported_score(int32_t score);

// Classic's iterative deepening under the standard dialect's limits (see
// search/limits.h): until the first of the limits, or until the poll sets the
// state's stop_flag, over the root moves "searchmoves" allows, a mate search
// ending at the first mate proven within its moves. Iterations after the first
// begin only when the hooks allow. The root must have a legal move.
SearchResult think_with_limits(SearchState &s, Position &pos, const SearchLimits &limits,
                               ClassicHooks &hooks);
