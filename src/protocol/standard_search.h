#pragma once

#include <cstdint>

#include "board/move.h"
#include "protocol/engine.h"
#include "search/limits.h"

// The standard dialect's side of a search: its clock, the ponder state, the
// reports and the "bestmove" line. How a search plugs in is told in search/limits.h.

// Runs one search from the "go" line's limits: sets the clock, the deadline and
// the ponder state, calls the search when the root has a legal move, waits while
// it is still pondering, then writes "bestmove X ponder Y" ("bestmove (none)"
// when there is no legal move).
struct StandardSearch {
    // The entry: it searches the engine's position under the limits.
    SearchResult (*entry)(Engine &e, const SearchLimits &limits);
    // The search plans its own time from the limits; the dialect keeps no deadline.
    bool own_clock;
};

void run_standard_search(Engine &e, const SearchLimits &limits, const StandardSearch &search);

// Whether another iteration may begin: always while pondering or without a
// deadline, otherwise only before the plan's start_before_ms has passed since
// "go" (or since "ponderhit").
bool iteration_may_start(const Engine &e);

// "info depth D seldepth S [multipv K] score X [wdl W D L] nodes N time T nps R
// [hashfull H] pv ..." (time from "go").
void report_iteration(const Engine &e, const IterationReport &report);

// "info currmove X currmovenumber N" and "info nps R", once the search has run for
// a second: a GUI needs them only for long searches.
void report_root_move(const Engine &e, const Move &move, int32_t number);
// The same for a search that counts its own nodes (since "go").
void write_root_move(const Engine &e, const Move &move, int32_t number, int64_t nodes);

// Classic's search under the standard dialect: it polls with poll_stop() and its
// reports go to report_root_move() and report_iteration().
extern const StandardSearch classic_search_entry;

// "ponderhit": the clock limits apply from now on.
void ponder_hit(Engine &e);
