// How closely a search keeps its deadline: the standard dialect's "go movetime"
// in positions whose capture search is small and in ones where it explodes.
// Not a test: it prints how many milliseconds each search ran past its time.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/fen.h"
#include "platform/platform.h"
#include "protocol/commands.h"
#include "protocol/dialect.h"
#include "protocol/engine_io.h"

namespace {

struct Job {
    const char *name, *fen;
};

const Job JOBS[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"castling position", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"castling position, castled",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R4RK1 b kq - 1 1"},
    {"quiet middlegame", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"},
};
constexpr int RUNS = 7;

} // namespace

int main() {
    // An input with nothing in it, so the poll finds no command.
    int fds[2];
    if (pipe(fds) != 0) return 1;
    // The engine is large (the search's tables): it lives on the heap.
    const auto engine = std::make_unique<Engine>(standard_dialect);
    Engine &e = *engine;
    set_input_fd(e.input, fds[0]);
    e.output = [](const std::string &) {};
    new_game(e.position);
    for (const int32_t movetime : {10, 100}) {
        for (const Job &job : JOBS) {
            std::vector<int32_t> over;
            for (int run = 0; run < RUNS; ++run) {
                load_fen(e.position, job.fen);
                const uint32_t start = clock_ms();
                cmd_go_standard(e, "go movetime " + std::to_string(movetime));
                over.push_back(static_cast<int32_t>(clock_ms() - start) - movetime);
            }
            std::sort(over.begin(), over.end());
            std::printf("go movetime %-4d %-28s past the deadline: median %3d ms, most %3d ms\n",
                        movetime, job.name, over[RUNS / 2], over.back());
            std::fflush(stdout);
        }
    }
    return 0;
}
