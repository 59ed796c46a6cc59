#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/move.h"

// What a search of the standard dialect is given, what it hands back, and the
// state its driver and its poll share.
//
// How a search plugs into the standard dialect (protocol's classic_entry, which runs
// think_with_limits with the dialect's hooks, is one):
// - Its entry has the type StandardSearchEntry: it gets the SearchLimits the "go"
//   line asked for and returns a SearchResult. cmd_go_standard (standard_go.cpp)
//   hands it to run_standard_search (protocol/standard_search.h), which sets the
//   clock, the deadline and the ponder state in standard_search, clears stop_flag,
//   and calls the entry only when the root has a legal move.
// - It polls (the dialect's poll_stop()) every poll_nodes nodes and ends as soon
//   as stop_flag is set. The poll keeps the deadline and the node limit (it reads
//   standard_search.nodes_done plus the running iteration's node_count, so a
//   search keeps both up to date), answers "isready", takes "stop", "quit" and
//   "ponderhit", and holds every other line back for the command loop.
// - Before each new iteration it asks the dialect's iteration_may_start() (a search with a time
//   manager of its own may read limits, standard_search.clock_from_ms and
//   standard_search.pondering instead); root moves it skips unless
//   allows_root_move() says yes ("searchmoves").
// - It hands each completed iteration to report_iteration() and each root move,
//   as it begins to search it, to report_root_move() (protocol/standard_search.h).
// - It returns the principal variation of its last completed iteration: the
//   dialect writes "bestmove" with its first move and "ponder" with its second,
//   after waiting for "ponderhit" or "stop" when the search was pondering.

// The settings "setoption" changes (protocol/options.h holds their table, the
// defaults included). Searches read them through the limits or here.
struct StandardOptions {
    bool ponder;
    int32_t move_overhead_ms; // added to the time plan's reserve
    bool strong;              // the strong search plays instead of Classic
    int32_t multipv;          // best lines the strong search reports
};

// What ends a search of the standard dialect besides "stop" and "quit"; the first
// limit reached ends it.
struct SearchLimits {
    // As the "go" line gave them (0 or empty: not given).
    int32_t depth = 127;           // deepest iteration
    int64_t nodes = 0;             // nodes over all iterations; 0: no limit
    int32_t mate = 0;              // a mate in at most this many moves ends the search
    std::vector<Move> searchmoves; // the only root moves to search; empty: every one
    bool ponder = false;           // the clock limits wait for "ponderhit"
    bool infinite = false;
    int32_t own_ms = 0, increment_ms = 0, moves_to_go = 0; // the side to move's clock
    bool clock = false; // the go line gave the side to move's time
    int32_t movetime_ms = 0;
    int32_t move_overhead_ms = 0;

    // The time plan made from them; counted from "go", or from "ponderhit".
    bool timed = false;          // the two times below apply
    int32_t hard_ms = 0;         // the search ends here, whatever it is doing
    int32_t start_before_ms = 0; // no iteration begins once this much time has passed
    bool open_ended = false;     // no limit at all: the end of input stops it
};

// Whether a root move may be searched under the limits' "searchmoves".
bool allows_root_move(const SearchLimits &limits, const Move &move);

// A score as the reports write it, from the side to move's view: centipawns, or
// mate in so many moves (negative: the side to move is mated).
struct ReportedScore {
    bool mate = false;
    int32_t value = 0;
};

// One completed iteration, as a search reports it.
struct IterationReport {
    int32_t depth = 0;
    int32_t seldepth = 0; // the deepest ply reached, capture search included
    ReportedScore score;
    int64_t nodes = 0;     // over all iterations so far
    int32_t multipv = 0;   // the line's rank among the best lines; 0: not written
    int32_t hashfull = -1; // per mille of the hash table in use; below 0: not written
    std::vector<Move> pv;
};

// What a search ends with: the principal variation of its last completed
// iteration (or the best root move of an interrupted first one).
struct SearchResult {
    std::vector<Move> pv;
};

using StandardSearchEntry = SearchResult (*)(const SearchLimits &limits);

// The standard dialect's settings and its running search, shared by the driver,
// the search and the poll.
struct StandardSearch {
    StandardOptions options{};
    SearchLimits limits;
    int64_t nodes_done = 0;     // nodes of the iterations already finished
    uint32_t started_ms = 0;    // clock at "go": the reports' time counts from here
    uint32_t clock_from_ms = 0; // clock at "go", or at "ponderhit" for a ponder search
    bool pondering = false;     // "go ponder" and no "ponderhit" yet
};

extern StandardSearch standard_search;

// The time one move may take, from the side to move's clock.
struct MoveTime {
    int32_t start_before_ms;
    int32_t hard_ms;
};

// Shares out the remaining time over the moves still to come (moves_to_go, or an
// estimate when it is 0 or less), adds most of the increment, and keeps a reserve
// (a fixed one plus the overhead a move loses in transit) so that the clock never
// runs out.
MoveTime plan_move_time(int32_t own_ms, int32_t increment_ms, int32_t moves_to_go,
                        int32_t overhead_ms = 0);
