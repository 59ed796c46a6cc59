// Speed figures of the move generator and the search. Not a test: it asserts
// nothing and only prints nodes, milliseconds and nodes per second per job.

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "movegen/perft.h"
#include "protocol/io.h"
#include "platform/platform.h"
#include "search/think.h"

namespace {

const char *const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char *const CASTLING_FEN =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char *const QUIET_FEN = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8";

void report(const char *job, uint64_t nodes, uint32_t ms) {
    const double nps = ms ? static_cast<double>(nodes) * 1000.0 / ms : 0.0;
    std::printf("%-34s nodes %12llu  ms %8u  nps %12.0f\n", job,
                static_cast<unsigned long long>(nodes), ms, nps);
    std::fflush(stdout);
}

void bench_perft(const char *job, const char *fen, int32_t depth) {
    load_fen(fen);
    const uint32_t start = clock_ms();
    const uint64_t nodes = perft(depth);
    report(job, nodes, clock_ms() - start);
}

// Nodes are the sum of the "nodes" fields of the search's info lines.
void bench_search(const char *job, const char *fen, int32_t depth) {
    load_fen(fen);
    uint64_t nodes = 0;
    set_output_sink([&nodes](const std::string &line) {
        if (line.rfind("info depth ", 0) != 0) return;
        std::istringstream in(line.substr(line.find(" nodes ") + 7));
        uint64_t count = 0;
        in >> count;
        nodes += count;
    });
    const uint32_t start = clock_ms();
    think(depth, 3600000);
    const uint32_t ms = clock_ms() - start;
    set_output_sink(nullptr);
    report(job, nodes, ms);
}

} // namespace

int main() {
    bench_perft("perft 5, start position", START_FEN, 5);
    bench_perft("perft 4, castling position", CASTLING_FEN, 4);
    bench_search("go depth 5, start position", START_FEN, 5);
    bench_search("go depth 1, castling position", CASTLING_FEN, 1);
    bench_search("go depth 3, quiet middlegame", QUIET_FEN, 3);
    return 0;
}
