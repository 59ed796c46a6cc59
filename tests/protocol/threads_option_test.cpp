// The standard dialect with the strong search on several threads: commands that
// arrive at random moments during its searches are answered as on one thread,
// "quit" in the middle of an eight-thread search ends the program cleanly, and
// the most threads keep a short clock.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>
#include <set>

#include "board/fen.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "protocol/options.h"
#include "search/strong_search.h"
#include "support/child_process.h"
#include "support/programs.h"
#include "support/session.h"

// The sanitizers make starting threads and searching several times slower.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VASKEL_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VASKEL_INSTRUMENTED 1
#endif
#endif

namespace {

#ifdef VASKEL_INSTRUMENTED
constexpr int SHORT_CLOCK_ANSWER_MS = 5000;
#else
constexpr int SHORT_CLOCK_ANSWER_MS = 1000;
#endif

using Lines = std::vector<std::string>;

const char *const FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

std::set<std::string> legal_texts(const char *fen) {
    Position position;
    load_fen(position, fen);
    MoveStore store;
    std::set<std::string> texts;
    for (const Move &move : generate_legal_moves(store, position, nullptr))
        texts.insert(standard_move_text(move));
    return texts;
}

bool starts_with(const std::string &line, const std::string &prefix) {
    return line.rfind(prefix, 0) == 0;
}

} // namespace

// Searches of every kind on two to four threads, with "stop", "ponderhit",
// "isready", "ucinewgame", "setoption name Hash" and "setoption name Threads"
// at random moments, and "quit" in the middle of the last: one legal bestmove
// per "go", every "isready" answered, every report whole, nothing after the
// last bestmove.
TEST(ThreadsOption, CommandsAtRandomMomentsAreAnsweredAsOnOneThread) {
    const std::string go_kinds[] = {"go infinite", "go ponder wtime 3000 btime 3000",
                                    "go movetime 30", "go depth 6", "go nodes 40000"};
    const std::string asides[] = {"isready",
                                  "ucinewgame",
                                  "setoption name Hash value 2",
                                  "setoption name Hash value 9",
                                  "setoption name Threads value 2",
                                  "setoption name Threads value 4"};
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        const auto pause = [&random](int most) {
            return static_cast<int>(random() % static_cast<uint32_t>(most + 1));
        };
        std::vector<PacedLine> script = {{0, "uci"},
                                         {0, "setoption name Threads value 3"},
                                         {0, "setoption name Ponder value true"}};
        std::vector<size_t> positions; // the FEN of each search
        int ready_asked = 0;
        for (int search = 0; search < 8; ++search) {
            const size_t fen = random() % 4;
            positions.push_back(fen);
            script.push_back({pause(5), std::string("position fen ") + FENS[fen]});
            const std::string &go = go_kinds[random() % 5];
            script.push_back({0, go});
            for (int n = static_cast<int>(random() % 3); n > 0; --n) {
                const std::string &aside = asides[random() % 6];
                ready_asked += aside == "isready" ? 1 : 0;
                script.push_back({pause(30), aside});
            }
            if (starts_with(go, "go ponder")) script.push_back({pause(30), "ponderhit"});
            if (go == "go infinite" || random() % 2) script.push_back({pause(30), "stop"});
        }
        positions.push_back(0);
        script.push_back({0, std::string("position fen ") + FENS[0]});
        script.push_back({0, "go infinite"});
        script.push_back({pause(40), "quit"});

        const auto engine = make_engine(standard_dialect);
        reset_options(*engine);
        const Lines out = run_session(*engine, script);
        const std::regex bestmove("bestmove ([a-h][1-8][a-h][1-8][nbrq]?)"
                                  "( ponder [a-h][1-8][a-h][1-8][nbrq]?)?");
        // Whole report lines only: a line written by two threads at once would not be.
        const std::regex report(
            "info (depth \\d+ seldepth \\d+ multipv 1 score (cp|mate) -?\\d+ "
            "nodes \\d+ time \\d+ nps \\d+ hashfull \\d+ pv( [a-h1-8nbrq]{4,5})+|"
            "currmove [a-h1-8nbrq]{4,5} currmovenumber \\d+|nps \\d+)");
        size_t searches = 0;
        int ready = 0;
        for (const std::string &line : out) {
            if (line == "readyok") ++ready;
            if (starts_with(line, "info")) {
                EXPECT_TRUE(std::regex_match(line, report)) << "seed " << seed << ": " << line;
            }
            std::smatch m;
            if (!starts_with(line, "bestmove")) continue;
            ASSERT_TRUE(std::regex_match(line, m, bestmove)) << "seed " << seed << ": " << line;
            ASSERT_LT(searches, positions.size()) << "seed " << seed;
            EXPECT_EQ(legal_texts(FENS[positions[searches]]).count(m[1].str()), 1u)
                << "seed " << seed << ": " << line;
            ++searches;
        }
        EXPECT_EQ(searches, positions.size()) << "seed " << seed;
        EXPECT_EQ(ready, ready_asked) << "seed " << seed;
        ASSERT_FALSE(out.empty());
        EXPECT_TRUE(starts_with(out.back(), "bestmove")) << "seed " << seed << ": " << out.back();
    }
}

// "quit" during an endless search on eight threads: the search ends, its
// bestmove is written and the program exits at once.
TEST(ThreadsOption, QuitInTheMiddleOfAnEightThreadSearchEndsTheProgram) {
    ChildProcess engine({uci_engine_path()});
    engine.send("uci\nsetoption name Threads value 8\nsetoption name Hash value 64\n"
                "position startpos\ngo infinite\n");
    const Lines seen = engine.read_until("info depth 5");
    ASSERT_FALSE(seen.empty());
    ASSERT_TRUE(starts_with(seen.back(), "info depth 5")) << seen.back();
    engine.send("quit\n");
    const Lines rest = engine.read_all();
    ASSERT_FALSE(rest.empty());
    EXPECT_TRUE(starts_with(rest.back(), "bestmove")) << rest.back();
    EXPECT_EQ(engine.wait_exit(), 0);
}

// The most threads, far more than the processors: the thread that keeps the
// clock is not starved by the others, which end at the deadline too. Each
// search may use a third of its clock at most; the bound leaves far more for
// a machine under load.
TEST(ThreadsOption, TheMostThreadsKeepAShortClock) {
    ChildProcess engine({uci_engine_path()});
    engine.send("uci\nsetoption name Threads value " + std::to_string(STRONG_MAX_THREADS) +
                "\nisready\n");
    const Lines ready = engine.read_until("readyok");
    ASSERT_FALSE(ready.empty());
    ASSERT_EQ(ready.back(), "readyok");
    const std::string moves[] = {"", " moves e2e4", " moves e2e4 c7c5", " moves e2e4 c7c5 g1f3"};
    for (const int clock_ms : {20, 300})
        for (const std::string &played : moves) {
            const auto start = std::chrono::steady_clock::now();
            engine.send("position startpos" + played + "\ngo wtime " + std::to_string(clock_ms) +
                        " btime " + std::to_string(clock_ms) + "\n");
            const Lines seen = engine.read_until("bestmove");
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            ASSERT_FALSE(seen.empty());
            ASSERT_TRUE(starts_with(seen.back(), "bestmove")) << seen.back();
            EXPECT_LT(took.count(), SHORT_CLOCK_ANSWER_MS)
                << clock_ms << " ms clock, position startpos" << played;
        }
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(), 0);
}
