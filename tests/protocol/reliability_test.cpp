// The running engine against inputs that once left it searching or stalled:
// heavy positions under a deadline, "stop" sent together with "go", a closed
// input, long runs of blanks and long lines. The deadlines
// of the reads here only catch a hang; they are no speed figures.

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "support/child_process.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int HANG_MS = 20000;

bool starts_with(const std::string &line, const std::string &prefix) {
    return line.rfind(prefix, 0) == 0;
}

// Waits for the first report of a search, so that input sent next arrives during it.
void wait_for_first_report(ChildProcess &engine) {
    const Lines seen = engine.read_until("info depth", HANG_MS);
    ASSERT_FALSE(seen.empty());
    ASSERT_TRUE(starts_with(seen.back(), "info depth")) << seen.back();
}

void expect_bestmove(ChildProcess &engine, int timeout_ms = HANG_MS) {
    const Lines seen = engine.read_until("bestmove", timeout_ms);
    ASSERT_FALSE(seen.empty()) << "no answer";
    EXPECT_TRUE(starts_with(seen.back(), "bestmove")) << seen.back();
}

// Sends text from a thread of its own, so that input larger than the pipe can go
// out while the engine's answers are read.
class Sender {
  public:
    Sender(ChildProcess &engine, std::string text)
        : thread_([&engine, text = std::move(text)] { engine.send(text); }) {}
    ~Sender() { thread_.join(); }
    Sender(const Sender &) = delete;
    Sender &operator=(const Sender &) = delete;

  private:
    std::thread thread_;
};

// Positions whose capture searches are large: one poll per 1024 root and inner
// nodes alone would leave the deadline and "stop" unseen for seconds.
const char *const KIWIPETE =
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char *const HEAVY_CAPTURES =
    "position fen 1r2k2r/p2p1pb1/b1pqpnp1/3PN3/np2P1P1/P1N1Q2p/1PPB1P1P/R2BK1R1 w Qk - 0 1";

TEST(Reliability, DeadlineAndStopAreHeardInHeavyCaptureSearches) {
    for (const auto &[position, go] :
         {std::pair{KIWIPETE, "go movetime 500"}, std::pair{HEAVY_CAPTURES, "go movetime 50"}}) {
        ChildProcess engine({engine_path()});
        engine.send_line(position);
        engine.send_line(go);
        expect_bestmove(engine);
    }
    ChildProcess engine({engine_path()});
    engine.send_line(KIWIPETE);
    engine.send_line("go infinite");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine.send_line("stop");
    expect_bestmove(engine);
}

TEST(Reliability, StopSentTogetherWithGoEndsThatSearch) {
    {
        // In the same write as the "go" line.
        ChildProcess engine({engine_path()});
        engine.send("position startpos\ngo infinite\nstop\n");
        expect_bestmove(engine);
        engine.send_line("isready");
        EXPECT_EQ(engine.read_line(HANG_MS), "unknown command: "); // the line end of "stop"
        EXPECT_EQ(engine.read_line(HANG_MS), "readyok");
    }
    {
        // In a write of its own right behind it.
        ChildProcess engine({engine_path()});
        engine.send("position startpos\ngo infinite\n");
        engine.send("stop\n");
        expect_bestmove(engine);
    }
    {
        // A "stop" behind a later "go" line is that search's; other lines wait.
        ChildProcess engine({engine_path()});
        engine.send("position startpos\ngo depth 2\nisready\ngo infinite\nisready\nstop\n");
        Lines seen = engine.read_until("bestmove", HANG_MS);
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string &line) {
            return starts_with(line, "info depth 2 ");
        }));
        ASSERT_TRUE(starts_with(seen.back(), "bestmove ")) << seen.back();
        // The endless search stops at its first poll, before any iteration ends.
        Lines rest;
        for (int i = 0; i < 4; ++i)
            rest.push_back(engine.read_line(HANG_MS).value_or("(nothing)"));
        EXPECT_EQ(rest, (Lines{"readyok", "bestmove ", "readyok", "unknown command: "}));
    }
}

TEST(Reliability, MovesEndsAShortFen) {
    // Read as an en-passant field, "moves" would make a8 a target for b7.
    const Lines lines =
        run_engine_script("position fen 4k3/1P6/8/8/8/8/8/4K3 w - moves\nperfit 1\n", HANG_MS);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "perfit result for depth 1 is:9");
}

TEST(Reliability, ABudgetOfZeroOrLessEndsAtTheFirstPoll) {
    for (const char *budget : {"-2147483648", "-1", "0"}) {
        ChildProcess engine({engine_path()});
        engine.send(std::string("position startpos\ngo movetime ") + budget + "\n");
        EXPECT_EQ(engine.read_line(HANG_MS), "bestmove ") << budget;
    }
}

TEST(Reliability, EndOfInputEndsOnlyAnEndlessSearch) {
    {
        ChildProcess engine({engine_path()});
        engine.send("position startpos\ngo infinite\n");
        engine.close_input();
        const Lines lines = engine.read_all(HANG_MS);
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
        EXPECT_EQ(engine.wait_exit(HANG_MS), 0);
    }
    {
        // Input closed while the search runs, as when the user interface goes away.
        ChildProcess engine({engine_path()});
        engine.send("position startpos\ngo infinite\n");
        wait_for_first_report(engine);
        engine.close_input();
        expect_bestmove(engine);
        EXPECT_EQ(engine.wait_exit(HANG_MS), 0);
    }
    {
        // Any other search runs to its limit first.
        ChildProcess engine({engine_path()});
        engine.send("position startpos\ngo depth 5\n");
        engine.close_input();
        const Lines lines = engine.read_all(HANG_MS);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(starts_with(lines[lines.size() - 2], "info depth 5 ")) << lines.back();
        EXPECT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
        EXPECT_EQ(engine.wait_exit(HANG_MS), 0);
    }
}

TEST(Reliability, LongBlanksAndWordsDuringASearchDelayStopOnlyBriefly) {
    std::string blanks;
    while (blanks.size() < 1024 * 1024)
        blanks += "   \t  \n";
    // Blanks in front of "stop" go with it, and the junk word is dropped by the poll.
    // The poll reads byte by byte, which a sanitizer build on a busy machine makes
    // slow, so only a read taking minutes counts as a hang here.
    for (const std::string &input : {blanks + "stop\n", std::string(80000, 'j') + " stop\n"}) {
        ChildProcess engine({engine_path()});
        engine.send("position startpos\ngo infinite\n");
        wait_for_first_report(engine);
        {
            Sender sender(engine, input);
            expect_bestmove(engine, 120000);
        }
        engine.send_line("isready");
        EXPECT_EQ(engine.read_line(HANG_MS), "unknown command: ");
        EXPECT_EQ(engine.read_line(HANG_MS), "readyok");
    }
}

TEST(Reliability, ADeadlinePassesWhileBlanksKeepArriving) {
    ChildProcess engine({engine_path()});
    engine.send("position startpos\ngo movetime 300\n");
    {
        Sender sender(engine, std::string(8 * 1024 * 1024, ' '));
        expect_bestmove(engine);
    }
    // The blanks left over start the next command line.
    engine.send_line("isready");
    EXPECT_EQ(engine.read_line(HANG_MS), "readyok");
}

TEST(Reliability, AVeryLongLineIsReadInOnePass) {
    ChildProcess engine({engine_path()});
    Sender sender(engine, "isready" + std::string(64 * 1024 * 1024, ' ') + "\nisready\n");
    EXPECT_EQ(engine.read_line(HANG_MS), "readyok");
    EXPECT_EQ(engine.read_line(HANG_MS), "readyok");
}

} // namespace
