#pragma once

// What testers and power users type to the standard dialect: "bench", "eval"
// and "compiler". None of them changes the position, the options or the hash
// table.

#include <cstdint>
#include <string>

#include "board/text_stream.h"
#include "protocol/engine.h"
#include "search/bench.h"

// Runs the command the word names; false when it names none of these.
bool tester_command(Engine &e, const std::string &word, TextStream &rest);

// What "bench [depth] [hash]" runs: the Strong search's bench positions, each
// from an empty table of hash_mb MB, to `depth` (0: each position's own, which
// makes the node total the Strong search's signature).
struct BenchSettings {
    int32_t depth = 0;
    int32_t hash_mb = 16;
};

// Reads "[depth] [hash]": a depth from 1 to 127 and a size the Hash option
// takes, either left out from the end. Returns why the words do not fit, or empty.
std::string read_bench_settings(TextStream &args, BenchSettings &settings);

// One line per position, then "Nodes searched: N" and "Nodes/second: N", the
// lines test frameworks read. Meanwhile "isready" is answered, "stop" ends the
// bench (the positions benched in full stay written, nothing more follows) and
// "quit" ends it and then the engine; other lines wait for its end.
void run_standard_bench(Engine &e, const BenchSettings &settings);

// "perft 5, start position: nodes 4865609 time 16 nps 304100562", as both
// benches write a job.
std::string bench_result_line(const BenchResult &result);
