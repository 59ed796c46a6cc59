/*
 * Runs fixed lists of positions and gives back the nodes and elapsed milliseconds of each job. One
 * list mixes move-generator counts with classic searches, all on the caller's SearchState; the
 * other runs the strong search with an engine of its own per position. Both load each FEN into the
 * caller's Position, so what stood there before is lost. The small classes above the runners are
 * the hooks the two searches call back.
 */
#include "search/bench.h"

#include "board/fen.h"
#include "movegen/perft.h"
#include "platform/platform.h"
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

// Adds up the nodes of a search's completed iterations; polls with the caller's poll.
class NodeCounter : public ClassicHooks {
  public:
    explicit NodeCounter(SearchPoll &poll) : poll_(poll) {}
    void poll() override { poll_.poll(); }
    void iteration_done(const ClassicIteration &done) override { nodes += done.nodes; }
    uint64_t nodes = 0;

  private:
    // Held by reference: the caller's poll must outlive the counter, which lives only for one
    // think() call.
    SearchPoll &poll_;
};

uint64_t search_nodes(SearchState &s, Position &pos, int32_t depth, SearchPoll &poll) {
    NodeCounter counter(poll);
    think(s, pos, depth, 3600000, counter);
    return counter.nodes;
}

class QuietReporter : public StrongReporter {};

class NoStop : public StrongPoll {
  public:
    PollAnswer poll() override { return PollAnswer::GO_ON; }
};

class NoPoll : public SearchPoll {
  public:
    void poll() override {}
};

} // namespace

const std::vector<StrongBenchPosition> &strong_bench_positions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good.
    static const std::vector<StrongBenchPosition> positions = {
        {"start position", START, 13},
        {"middlegame", MIDDLEGAME, 12},
        {"Kiwipete", KIWIPETE, 10},
        {"rook ending", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 16},
    };
    return positions;
}

std::vector<BenchResult> run_strong_bench_jobs(Position &pos, int32_t threads) {
    std::vector<BenchResult> results;
    for (const StrongBenchPosition &job : strong_bench_positions()) {
        load_fen(pos, job.fen);
        // A new engine per position keeps what one search learned out of the next, so a job's node
        // count does not hang on the jobs before it. It is set up before the clock is read, so its
        // table's allocation is not timed.
        StrongEngine engine(16);
        engine.set_threads(threads);
        StrongLimits limits;
        limits.depth = job.depth;
        QuietReporter reporter;
        NoStop poll;
        const uint32_t start = clock_ms();
        const StrongResult r = strong_search(engine, pos, GameHistory{}, limits, reporter, poll);
        // The unsigned difference survives a wrap of the clock: a start of 4294967290 and an end
        // of 10 give 16 ms.
        results.push_back({"strong go depth " + std::to_string(job.depth) + ", " + job.name,
                           r.nodes, clock_ms() - start});
    }
    return results;
}

std::vector<BenchResult> run_bench_jobs(SearchState &s, Position &pos) {
    NoPoll poll;
    return run_bench_jobs(s, pos, poll);
}

std::vector<BenchResult> run_bench_jobs(SearchState &s, Position &pos, SearchPoll &poll) {
    std::vector<BenchResult> results;
    for (const Job &job : jobs) {
        load_fen(pos, job.fen);
        const uint32_t start = clock_ms();
        // Only the searches get the poll; a perft job runs to its end without calling it.
        const uint64_t nodes = job.search ? search_nodes(s, pos, job.depth, poll)
                                          : perft(s.move_store, pos, job.depth);
        results.push_back({job.name, nodes, clock_ms() - start});
    }
    return results;
}
