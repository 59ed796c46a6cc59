// The engine as a process of this system, driven through pipes as a chess
// interface drives it: it keeps a time limit and outlives its output's reader.

#include <chrono>
#include <gtest/gtest.h>

#include "support/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(EngineProcess, MovetimeEndsTheSearchAtItsDeadline) {
    constexpr int MOVETIME_MS = 500;
    ChildProcess engine({engine_path()});
    engine.send_line("position startpos");
    engine.send_line("isready");
    ASSERT_EQ(engine.read_line(), "readyok");
    const Clock::time_point start = Clock::now();
    engine.send_line("go movetime " + std::to_string(MOVETIME_MS));
    const std::vector<std::string> lines = engine.read_until("bestmove", 20000);
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back().rfind("bestmove ", 0), 0u) << "no bestmove";
    EXPECT_GT(lines.back().size(), 9u) << "no iteration completed";
    // Not before the deadline (less a coarse clock tick), and soon after it even
    // on a busy machine.
    EXPECT_GE(spent, MOVETIME_MS - 20);
    EXPECT_LT(spent, MOVETIME_MS + 2500);
}

TEST(EngineProcess, OutlivesTheReaderOfItsOutput) {
    ChildProcess engine({engine_path()});
    engine.close_output();
    // Every answer now goes nowhere; the engine still works through its input.
    engine.send("uci\nposition startpos\ngo depth 3\nisready\nquit\n");
    EXPECT_EQ(engine.wait_exit(20000), 0);
}

} // namespace
