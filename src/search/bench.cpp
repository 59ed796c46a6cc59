#include "search/bench.h"

#include <string>

#include "board/fen.h"
#include "movegen/perft.h"
#include "platform/platform.h"
#include "protocol/io.h"
#include "search/strong_search.h"
#include "search/think.h"

namespace {

const char *const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char *const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char *const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8";

struct Job {
    const char *name;
    const char *fen;
    bool search; // a search to the depth, else a perft count
    int32_t depth;
};

const Job jobs[] = {
    {"perft 5, start position", START, false, 5},   {"perft 4, Kiwipete", KIWIPETE, false, 4},
    {"go depth 5, start position", START, true, 5}, {"go depth 3, middlegame", MIDDLEGAME, true, 3},
    {"go depth 1, Kiwipete", KIWIPETE, true, 1},
};

// The nodes of a search are the sum of the "nodes" fields of its info lines.
uint64_t search_nodes(int32_t depth) {
    uint64_t nodes = 0;
    set_output_sink([&nodes](const std::string &line) {
        const std::string field = " nodes ";
        const size_t at = line.find(field);
        if (line.rfind("info depth ", 0) == 0 && at != std::string::npos)
            nodes += std::stoull(line.substr(at + field.size()));
    });
    think(depth, 3600000);
    set_output_sink(nullptr);
    return nodes;
}

const Job strong_jobs[] = {
    {"strong go depth 13, start position", START, true, 13},
    {"strong go depth 12, middlegame", MIDDLEGAME, true, 12},
    {"strong go depth 10, Kiwipete", KIWIPETE, true, 10},
    {"strong go depth 16, rook ending", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", true, 16},
};

class QuietReporter : public StrongReporter {};

class NoStop : public StrongPoll {
  public:
    PollAnswer poll() override { return PollAnswer::GO_ON; }
};

void write_results(const std::vector<BenchResult> &results, const std::string &total_label) {
    uint64_t total = 0;
    for (const BenchResult &r : results) {
        const uint64_t nps = r.ms ? r.nodes * 1000 / r.ms : 0;
        send_line(r.job + ": nodes " + std::to_string(r.nodes) + " time " + std::to_string(r.ms) +
                  " nps " + std::to_string(nps));
        total += r.nodes;
    }
    send_line(total_label + std::to_string(total));
}

} // namespace

std::vector<BenchResult> run_strong_bench_jobs() {
    std::vector<BenchResult> results;
    for (const Job &job : strong_jobs) {
        load_fen(job.fen);
        StrongEngine engine(16);
        StrongLimits limits;
        limits.depth = job.depth;
        QuietReporter reporter;
        NoStop poll;
        const uint32_t start = clock_ms();
        const StrongResult r =
            strong_search(engine, position, GameHistory{}, limits, reporter, poll);
        results.push_back({job.name, r.nodes, clock_ms() - start});
    }
    return results;
}

std::vector<BenchResult> run_bench_jobs() {
    std::vector<BenchResult> results;
    for (const Job &job : jobs) {
        load_fen(job.fen);
        const uint32_t start = clock_ms();
        const uint64_t nodes = job.search ? search_nodes(job.depth) : perft(job.depth);
        results.push_back({job.name, nodes, clock_ms() - start});
    }
    return results;
}

void run_bench() {
    write_results(run_bench_jobs(), "total nodes ");
    write_results(run_strong_bench_jobs(), "strong total nodes ");
}
