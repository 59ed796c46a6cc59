#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/search.h"

// The fixed jobs of "vaskel bench": perft counts and depth-limited searches from
// set positions. Their node total changes whenever what the engine visits changes.
struct BenchResult {
    std::string job;
    uint64_t nodes;
    uint32_t ms;
};

// Runs every job on the position and the search state; the searches poll with
// `poll` (which sets the state's stop_flag), or not at all.
std::vector<BenchResult> run_bench_jobs(SearchState &s, Position &pos, SearchPoll &poll);
std::vector<BenchResult> run_bench_jobs(SearchState &s, Position &pos);

// A position of the strong search's bench and the depth its signature counts to.
struct StrongBenchPosition {
    const char *name;
    const char *fen;
    int32_t depth;
};

// The strong search's bench positions, in the order they are searched.
const std::vector<StrongBenchPosition> &strong_bench_positions();

// The strong search's jobs: depth-limited searches, each with a fresh engine,
// with a node total of their own (on one thread; on more, the nodes vary).
std::vector<BenchResult> run_strong_bench_jobs(Position &pos, int32_t threads = 1);
