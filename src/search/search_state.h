#pragma once

#include <cstdint>

#include "board/move.h"
#include "movegen/move_list.h"
#include "search/limits.h"

// Plies 0 to 127: the deepest iteration allowed reaches its horizon at ply 127.
constexpr int32_t MAX_PLY = 128;

// Triangular table of principal variations: row p holds the best line from
// ply p in entries p to length[p] - 1.
// It also keeps how deep the running iteration went.
struct PvTable {
    Move moves[MAX_PLY][MAX_PLY];
    int32_t length[MAX_PLY];
    int32_t deepest_ply; // the deepest node so far, capture search included (the root is 0)
};

// What a running search, its driver and its poll share. One per engine; a test
// makes its own.
struct SearchState {
    explicit SearchState(MoveStore &store) : move_store(store) {}

    MoveStore &move_store;      // where the search's move lists live
    bool stop_flag = false;     // the running search must end now
    uint32_t deadline_ms = 0;   // clock reading at which the search's time is up
    int32_t root_depth = 0;     // depth of the running iteration
    int32_t node_count = 0;     // nodes of the running iteration
    int32_t polled_at = 0;      // node_count at the last poll
    uint32_t poll_nodes = 1024; // nodes between two polls inside the tree
    int32_t best_score = 0;     // best root score so far, from the root side's view
    SearchLimits limits;        // what the "go" line asked for
    DeadlinePlan plan;          // the dialect's deadline; none for a search with its own clock
    int64_t nodes_done = 0;     // nodes of the iterations already finished
    uint32_t started_ms = 0;    // clock at "go": the reports' time counts from here
    uint32_t clock_from_ms = 0; // clock at "go", or at "ponderhit" for a ponder search
    bool pondering = false;     // "go ponder" and no "ponderhit" yet
    bool awaiting_stop = false; // "go infinite" and no "stop" yet: no answer before it
    PvTable pv_table;
};
