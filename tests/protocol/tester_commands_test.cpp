// What testers type to the standard dialect: "bench" with the lines test
// frameworks read, "eval" and "compiler"; and the programs' bench and help on
// the command line.

#include <gtest/gtest.h>
#include <regex>

#include "eval/strong_net.h"
#include "protocol/dialect.h"
#include "search/bench.h"
#include "support/child_process.h"
#include "support/programs.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// A session of the standard dialect, started as the program starts it.
Lines run_standard(const std::string &script) {
    const auto engine = make_engine(standard_dialect);
    engine->dialect->start(*engine);
    return run_session(*engine, script);
}

Lines run_program(const std::vector<std::string> &argv, int expected_status = 0) {
    ChildProcess program(argv);
    program.close_input();
    const Lines lines = program.read_all(60000);
    EXPECT_EQ(program.wait_exit(60000), expected_status);
    return lines;
}

// The position lines of a bench, its times and speeds left out.
Lines without_times(const Lines &lines) {
    Lines kept;
    for (const std::string &line : lines)
        kept.push_back(std::regex_replace(line, std::regex(" time [0-9]+ nps [0-9]+$"), ""));
    return kept;
}

// A bench's last lines: "Nodes searched" and "Nodes/second", each on its own line.
void expect_bench_end(const Lines &lines, uint64_t nodes) {
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "");
    EXPECT_EQ(lines[lines.size() - 2], "Nodes searched: " + std::to_string(nodes));
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("Nodes/second: [0-9]+"))) << lines.back();
}

} // namespace

// The standard dialect's bench at its defaults visits what the Strong jobs of
// "vaskel bench" visit, position by position: its node total is that signature.
TEST(TesterCommands, BenchAtItsDefaultsIsTheStrongSignature) {
    Position scratch;
    Lines expected;
    uint64_t total = 0;
    for (const BenchResult &r : run_strong_bench_jobs(scratch)) {
        expected.push_back(r.job + ": nodes " + std::to_string(r.nodes));
        total += r.nodes;
    }
    EXPECT_EQ(total, 423433u);

    // Typed in the command loop, which keeps its position, and on the command line.
    const std::string position = "position startpos moves e2e4 c7c5\nd\n";
    const Lines session = run_standard(position + "bench\n" + "d\n");
    const Lines board_before(session.begin(), session.begin() + 9);
    ASSERT_EQ(session.size(), 9 + expected.size() + 3 + 9);
    EXPECT_EQ(Lines(session.end() - 9, session.end()), board_before);
    const Lines bench(session.begin() + 9, session.end() - 9);
    EXPECT_EQ(without_times(Lines(bench.begin(), bench.begin() + 4)), expected);
    expect_bench_end(bench, total);

    const Lines program = run_program({uci_engine_path(), "bench"});
    ASSERT_EQ(program.size(), expected.size() + 3);
    EXPECT_EQ(without_times(Lines(program.begin(), program.begin() + 4)), expected);
    expect_bench_end(program, total);
}

TEST(TesterCommands, BenchTakesADepthAndATableSize) {
    const Lines deep = run_standard("bench 3\n");
    const Lines deep_and_wide = run_standard("bench 3 64\n");
    const Lines program = run_program({uci_engine_path(), "bench", "3", "1"});
    for (const Lines *lines : {&deep, &deep_and_wide, &program}) {
        ASSERT_EQ(lines->size(), 7u);
        uint64_t total = 0;
        for (int i = 0; i < 4; ++i) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(
                (*lines)[i], match, std::regex("strong go depth 3, [a-zA-Z ]+: nodes ([0-9]+) .*")))
                << (*lines)[i];
            total += std::stoull(match[1]);
        }
        EXPECT_GT(total, 0u);
        expect_bench_end(*lines, total);
    }
    // At depth 3 a table holds a few hundred entries: its size changes no search.
    const Lines searched = without_times(Lines(deep.begin(), deep.end() - 1));
    EXPECT_EQ(without_times(Lines(deep_and_wide.begin(), deep_and_wide.end() - 1)), searched);
    EXPECT_EQ(without_times(Lines(program.begin(), program.end() - 1)), searched);

    const char *const wrong[] = {"bench 0",   "bench 128",    "bench x",      "bench 5x",
                                 "bench 3 0", "bench 3 4097", "bench 3 16 1", "bench -2"};
    const Lines refused = {"info string bench takes [depth] [hash]: a depth from 1 to 127, a "
                           "table of 1 to 4096 MB"};
    for (const char *line : wrong) {
        SCOPED_TRACE(line);
        EXPECT_EQ(run_standard(std::string(line) + "\n"), refused);
    }
    // On the command line the reason goes to standard error, with status 2.
    EXPECT_TRUE(run_program({uci_engine_path(), "bench", "0"}, 2).empty());
    EXPECT_TRUE(run_program({uci_engine_path(), "bench", "threads", "0"}, 2).empty());
}

// A bench too deep to end hears the GUI as a search does.
TEST(TesterCommands, BenchAnswersIsreadyAndEndsOnStopOrQuit) {
    for (const char *end : {"stop", "quit"}) {
        SCOPED_TRACE(end);
        const auto engine = make_engine(standard_dialect);
        engine->dialect->start(*engine);
        const Lines lines = run_session(
            *engine,
            std::vector<PacedLine>{{0, "bench 60"}, {200, "isready"}, {100, end}, {50, "eval"}});
        // Nothing of the bench is written: no position was benched in full.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "readyok");
        // After "stop" the next command runs; "quit" ends the engine.
        EXPECT_EQ(lines.size(), std::string(end) == "stop" ? 5u : 1u);
    }
}

// The engine's own dialect keeps its bench, word for word, and knows none of
// these commands.
TEST(TesterCommands, TheEnginesOwnDialectIsUnchanged) {
    const Lines expected = {"perft 5, start position: nodes 4865609",
                            "perft 4, Kiwipete: nodes 4085603",
                            "go depth 5, start position: nodes 63203",
                            "go depth 3, middlegame: nodes 81716",
                            "go depth 1, Kiwipete: nodes 2480615",
                            "total nodes 11576746",
                            "strong go depth 13, start position: nodes 74646",
                            "strong go depth 12, middlegame: nodes 64191",
                            "strong go depth 10, Kiwipete: nodes 39653",
                            "strong go depth 16, rook ending: nodes 244943",
                            "strong total nodes 423433"};
    EXPECT_EQ(without_times(run_program({engine_path(), "bench"})), expected);
    EXPECT_TRUE(run_program({engine_path(), "bench", "13"}, 2).empty());
    EXPECT_EQ(
        run_session("bench\neval\ncompiler\n"),
        (Lines{"unknown command: bench", "unknown command: eval", "unknown command: compiler"}));
}

TEST(TesterCommands, EvalGivesTheNetworkAndTheLoneKingRuleFromWhitesView) {
    struct Case {
        const char *fen;
        const char *mirrored; // colours swapped, the board turned over, the other side to move
        const char *lone_king;
        const char *material;
    };
    const Case cases[] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
         "rnbqk2r/pppp1ppp/5n2/2b1p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 4 4", "does not apply",
         "Material: White 39, Black 39"},
        {"4k3/8/8/3n4/8/8/2PPP3/R3K3 b - - 0 1", "r3k3/2ppp3/8/8/3N4/8/8/4K3 w - - 0 1",
         "does not apply", "Material: White 8, Black 3"},
        {"8/8/4k3/8/8/8/3QK3/8 w - - 0 1", "8/3qk3/8/8/8/4K3/8/8 b - - 0 1",
         "Black has only its king", "Material: White 9, Black 0"},
        {"8/8/4k3/8/8/8/4K3/8 b - - 0 1", "8/4k3/8/8/8/4K3/8/8 w - - 0 1",
         "both sides have only their kings", "Material: White 0, Black 0"},
    };
    const std::regex network("Network: ([-+]?[0-9]+) cp \\(White's view\\); ([0-9]+) men, output "
                             "bucket ([0-9]) of 8");
    const std::regex rule("Lone king rule: ([-+]?[0-9]+) cp \\(White's view\\): (.*)");
    const std::regex last("Strong's static score: ([-+]?[0-9]+) cp \\(White's view\\), the (.*)");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        // Each board and its mirror: the scores turn over, the material changes sides.
        int32_t scores[2][2] = {};
        for (int mirror = 0; mirror < 2; ++mirror) {
            const std::string fen = mirror ? c.mirrored : c.fen;
            const Lines lines = run_standard("position fen " + fen + "\neval\nd\n");
            ASSERT_EQ(lines.size(), 4u + 9u);
            EXPECT_EQ(lines.back(), "Fen: " + fen); // eval leaves the position as it was
            std::smatch match;
            ASSERT_TRUE(std::regex_match(lines[0], match, network)) << lines[0];
            scores[mirror][0] = std::stoi(match[1]);
            const int32_t men = std::stoi(match[2]);
            EXPECT_EQ(std::stoi(match[3]), net_bucket(men) + 1);
            const bool lone = std::string(c.lone_king) != "does not apply";
            if (lone) {
                ASSERT_TRUE(std::regex_match(lines[1], match, rule)) << lines[1];
                scores[mirror][1] = std::stoi(match[1]);
                if (!mirror) {
                    EXPECT_EQ(match[2], c.lone_king);
                }
            } else {
                EXPECT_EQ(lines[1], "Lone king rule: does not apply");
            }
            const std::string material = lines[2].substr(0, lines[2].find(" ("));
            if (!mirror) {
                EXPECT_EQ(material, c.material);
            }
            ASSERT_TRUE(std::regex_match(lines[3], match, last)) << lines[3];
            EXPECT_EQ(std::stoi(match[1]), scores[mirror][lone ? 1 : 0]);
            EXPECT_EQ(match[2], lone ? "lone king rule's" : "network's");
        }
        EXPECT_EQ(scores[1][0], -scores[0][0]);
        EXPECT_EQ(scores[1][1], -scores[0][1]);
    }
    // The queen's side is far ahead by the rule, whichever side is to move.
    const Lines queen = run_standard("position fen 8/8/4k3/8/8/8/3QK3/8 b - - 0 1\neval\n");
    ASSERT_EQ(queen.size(), 4u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(queen[1], match, rule)) << queen[1];
    EXPECT_GT(std::stoi(match[1]), 300);

    EXPECT_EQ(run_standard("position fen 8/8/8/8/8/8/8/8 w - - 0 1\neval\n"),
              (Lines{"info string position not set: White has no king",
                     "info string no position to evaluate: White has no king"}));
}

TEST(TesterCommands, CompilerNamesTheBuildAndTheKernelThatRuns) {
    const char *const names[] = {"plain", "SSE2", "AVX2"};
    const Lines lines = run_standard("compiler\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("Vaskel 0\\.1 for .+, [A-Za-z]+ build.*")))
        << lines[0];
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex("Compiler: (GCC|clang) [0-9].*, C\\+\\+ 2[0-9]+")))
        << lines[1];
    EXPECT_EQ(lines[2].rfind("Network: ", 0), 0u);
    EXPECT_NE(lines[2].find(std::to_string(NET_HIDDEN) + " hidden"), std::string::npos);
    std::string supported;
    for (NetPath path : {NetPath::PLAIN, NetPath::SSE2, NetPath::AVX2})
        if (net_path_supported(path))
            supported += std::string(supported.empty() ? "" : ", ") + names[static_cast<int>(path)];
    EXPECT_EQ(lines[3], std::string("Network kernel: ") + names[static_cast<int>(net_path())] +
                            " (this build on this processor has " + supported + ")");

    // The program on this machine runs the fastest kernel it has.
    ChildProcess program({uci_engine_path()});
    program.send("compiler\nquit\n");
    const Lines answer = program.read_all();
    ASSERT_EQ(answer.size(), 4u);
    const std::string fastest = supported.substr(supported.rfind(' ') + 1);
    EXPECT_EQ(answer[3].rfind("Network kernel: " + fastest + " (", 0), 0u) << answer[3];
}

// Each program's help names it and lists the standard dialect's options.
TEST(TesterCommands, HelpNamesTheProgram) {
    struct Case {
        std::string program, usage;
    };
    const Case cases[] = {{engine_path(), "Usage: vaskel [--uci"},
                          {uci_engine_path(), "Usage: vaskel-uci [-h"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        const Lines text = run_program({c.program, "--help"});
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text[0].rfind(c.usage, 0), 0u) << text[0];
        EXPECT_NE(std::find(text.begin(), text.end(), "  Hash type spin default 16 min 1 max 4096"),
                  text.end());
    }
}
