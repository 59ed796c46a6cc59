#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/move.h"
#include "search/wdl_model.h"

// What a search of the standard dialect is given and what it hands back.
//
// How a search plugs into the standard dialect (see protocol/standard_search.h):
// - Its entry gets the engine and the SearchLimits the "go" line asked for, and
//   returns a SearchResult. The driver sets the clock, the deadline and the ponder
//   state in the engine's SearchState, clears its stop_flag, and calls the entry
//   only when the root has a legal move.
// - It polls (the dialect's poll) every poll_nodes nodes and ends as soon as
//   stop_flag is set. The poll keeps the deadline and the node limit (it reads
//   nodes_done plus the running iteration's node_count, so a search keeps both up
//   to date), answers "isready", takes "stop", "quit" and "ponderhit", and holds
//   every other line back for the command loop.
// - A search either keeps its own clock (it reads the raw limits and plans its
//   time itself) or leaves the clock to the dialect, which then ends it at the
//   deadline of plan_deadline(). Before each new iteration a search of the second
//   kind asks whether one may start; root moves it skips unless
//   allows_root_move() says yes ("searchmoves").
// - It reports each completed iteration and each root move as it begins to search it.
// - It returns the principal variation of its last completed iteration: the
//   dialect writes "bestmove" with its first move and "ponder" with its second,
//   after waiting for "ponderhit" or "stop" when the search was pondering.

// What ends a search of the standard dialect besides "stop" and "quit", as the
// "go" line gave it; the first limit reached ends it.
struct SearchLimits {
    int32_t depth = 127;           // deepest iteration (the go line's, at most 127)
    int64_t nodes = 0;             // nodes over all iterations; 0: no limit
    int32_t mate = 0;              // a mate in at most this many moves ends the search; 0: none
    std::vector<Move> searchmoves; // the only root moves to search; empty: every one
    bool ponder = false;           // the clock limits wait for "ponderhit"
    bool infinite = false;
    bool clock = false; // the go line gave the side to move's time (and not "infinite")
    int32_t own_ms = 0, increment_ms = 0, moves_to_go = 0; // the side to move's clock
    int32_t movetime_ms = -1;                              // below 0: not given
    int32_t move_overhead_ms = 0;                          // the Move Overhead option
    bool open_ended = false; // no limit at all: the end of input stops it
};

// The deadline the dialect keeps for a search without a clock of its own;
// counted from "go", or from "ponderhit".
struct DeadlinePlan {
    bool timed = false;          // the two times below apply
    int32_t hard_ms = 0;         // the search ends here, whatever it is doing
    int32_t start_before_ms = 0; // no iteration begins once this much time has passed
};

// The deadline from the limits' clock and movetime (plan_move_time for the clock).
DeadlinePlan plan_deadline(const SearchLimits &limits);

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
    std::optional<Wdl> wdl; // the win/draw/loss chances; written only when set
    int64_t tbhits = 0;     // endgame table probes that found the position; written when any did
};

// What a search ends with: the principal variation of its last completed
// iteration (or the best root move of an interrupted first one).
struct SearchResult {
    std::vector<Move> pv;
};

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
