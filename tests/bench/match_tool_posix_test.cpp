// The match tool as a program: fixed-node games played side by side, and a
// test that stops once decided. Strong and Classic play, each set explicitly.

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sched.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/child_process.h"
#include "support/programs.h"

namespace {

// The status starts at -1 and run_match also stores -1 when wait_exit yields no value, so a test
// that expects 0 fails on a run with no exit status.
struct MatchRun {
    std::vector<std::string> lines;
    int status = -1;
};

// Both engines are the same program, told apart by their Search option, and the tests look for
// that option in the names printed. Since extra goes after the fixed arguments, a test adds its
// own flags without repeating these. The output is read to its end before the exit status is asked
// for.
MatchRun run_match(const std::vector<std::string> &extra) {
    std::vector<std::string> argv = {VASKEL_MATCH_BINARY,
                                     "--engine1",
                                     "cmd=" + uci_engine_path(),
                                     "--option1",
                                     "Search=Strong",
                                     "--engine2",
                                     "cmd=" + uci_engine_path(),
                                     "--option2",
                                     "Search=Classic",
                                     "--nodes",
                                     "2000",
                                     "--concurrency",
                                     "2",
                                     "--strict"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ChildProcess match(argv);
    MatchRun run;
    run.lines = match.read_all(240000);
    run.status = match.wait_exit().value_or(-1);
    return run;
}

// Every line gets its newline back, so a search in the text may span two lines, as the clock
// test's does.
std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TEST(MatchTool, FixedNodeGamesSideBySideAreAllPlayedInPairs) {
    // The process id in the name keeps test processes that run at the same time from writing to
    // one file.
    const std::string pgn = testing::TempDir() + "match_tool_" + std::to_string(getpid()) + ".pgn";
    const MatchRun run = run_match({"--games", "4", "--pgn", pgn});
    const std::string text = joined(run.lines);
    SCOPED_TRACE(text);
    EXPECT_EQ(run.status, 0);
    // Each game once, with its colours: games 1 and 3 Strong White, 2 and 4 Classic,
    // 1-2 and 3-4 on one opening each.
    const std::regex game_line(R"(^Game (\d)/4: (.*) - (.*) \((.*)\): (1-0|0-1|1/2-1/2) )");
    // With two games running at once a later one may end first, so the numbers go into a set and
    // the order of the lines does not matter.
    std::set<int> numbers;
    for (const std::string &line : run.lines) {
        std::smatch m;
        if (!std::regex_search(line, m, game_line)) continue;
        const int number = std::stoi(m[1]);
        numbers.insert(number);
        // Group 2 is the name before the dash, White's, and group 3 is Black's. For game 3, 3 % 2
        // is 1, so group 2 must hold Search=Strong and group 3 Search=Classic; for game 2 the
        // groups change places.
        const bool strong_white = number % 2 == 1;
        EXPECT_NE(m[strong_white ? 2 : 3].str().find("Search=Strong"), std::string::npos) << line;
        EXPECT_NE(m[strong_white ? 3 : 2].str().find("Search=Classic"), std::string::npos) << line;
        EXPECT_EQ(m[4].str(), number <= 2 ? "Ruy Lopez, Morphy Defence" : "Queen's Gambit Declined")
            << line;
    }
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4}));
    std::smatch totals;
    // An assertion, not an expectation: without a match the groups would be empty and std::stoi
    // would throw. The split into wins, draws and losses is left open; only the sum has to be 4.
    ASSERT_TRUE(std::regex_search(text, totals, std::regex(R"(: \+(\d+) =(\d+) -(\d+) \(wins)")));
    EXPECT_EQ(std::stoi(totals[1]) + std::stoi(totals[2]) + std::stoi(totals[3]), 4);
    EXPECT_NE(text.find("(2 pairs)"), std::string::npos);
    EXPECT_NE(text.find("Elo difference (95% interval, from the pairs): "), std::string::npos);
    // These games are limited by nodes, so there is no remaining time to report.
    EXPECT_NE(text.find("least time left none measured"), std::string::npos);
    std::ifstream file(pgn);
    std::stringstream games;
    games << file.rdbuf();
    const std::string pgn_text = games.str();
    size_t count = 0;
    // Each search starts one character past the last hit; starting at the hit itself would find
    // the same tag for ever.
    for (size_t at = pgn_text.find("[Event "); at != std::string::npos;
         at = pgn_text.find("[Event ", at + 1))
        ++count;
    EXPECT_EQ(count, 4u);
    std::remove(pgn.c_str());
}

TEST(MatchTool, ATestStopsOnceDecided) {
    // Hypotheses 1000 Elo apart with loose error rates: the first pair decides,
    // whatever its result, and the pair in play beside it is given up.
    const MatchRun run = run_match({"--sprt", "elo0=0", "elo1=1000", "alpha=0.4", "beta=0.4"});
    const std::string text = joined(run.lines);
    SCOPED_TRACE(text);
    EXPECT_EQ(run.status, 0);
    // The bounds follow from the error rates: log(0.4 / 0.6) is -0.405 and log(0.6 / 0.4) is
    // +0.405. The pair's number is left open, since either of the two pairs in play may finish
    // first, but the count after it must be 1.
    EXPECT_TRUE(
        std::regex_search(text, std::regex(R"(Pair \d+ \(games \d+, \d+\): [0-9.]+ points, )"
                                           R"(pairs 1  LLR [-+][0-9.]+ \[-0\.405, )"
                                           R"(\+0\.405\]  H[01] accepted)")));
    EXPECT_NE(text.find("(1 pairs"), std::string::npos);
    // A dot does not match a newline in this regex syntax, so the settings, the ratio and the
    // verdict must stand on one line of the joined text.
    EXPECT_TRUE(std::regex_search(
        text, std::regex(R"(SPRT \(logistic Elo\) elo0=0 elo1=1000 alpha=0.4 beta=0.4: LLR .*, )"
                         R"(H[01] accepted)")));
}

// The resume text holds wins/draws/losses, then five counts of pairs by engine1's points, from 0
// to 2 in halves. In 1/0/1 the win and the loss make one point, so the pair is in the middle
// class: 0/0/1/0/0.
TEST(MatchTool, AResumedTestGoesOnFromTheNextPairWithTheEarlierCounts) {
    // One pair already played (a win and a loss for engine1): only games 3 and 4
    // are played, on the second opening, and the totals count all four.
    const MatchRun run =
        run_match({"--games", "4", "--sprt", "elo0=0", "elo1=5", "--resume", "1/0/1 0/0/1/0/0"});
    const std::string text = joined(run.lines);
    SCOPED_TRACE(text);
    EXPECT_EQ(run.status, 0);
    const std::regex game_line(R"(^Game (\d)/4: .* \((.*)\): )");
    std::set<int> numbers;
    for (const std::string &line : run.lines) {
        std::smatch m;
        if (!std::regex_search(line, m, game_line)) continue;
        numbers.insert(std::stoi(m[1]));
        EXPECT_EQ(m[2].str(), "Queen's Gambit Declined") << line;
    }
    // Finding 1 or 2 here would mean the resumed pair was played again.
    EXPECT_EQ(numbers, (std::set<int>{3, 4}));
    // Both the pair's own number and the count of pairs include the resumed one, so the first pair
    // played now is reported as 2.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Pair 2 \(games 3, 4\): .* pairs 2  LLR )")));
    std::smatch totals;
    ASSERT_TRUE(std::regex_search(text, totals, std::regex(R"(: \+(\d+) =(\d+) -(\d+) \(wins)")));
    EXPECT_EQ(std::stoi(totals[1]) + std::stoi(totals[2]) + std::stoi(totals[3]), 4);
    EXPECT_NE(text.find("(2 pairs)"), std::string::npos);
}

// The two halves of the resume text must describe the same games: 30 + 36 + 8 is 74 games, and 1 +
// 4 + 8 + 20 + 4 is 37 pairs. Both give 48 points. The verdict and the totals then have to come
// from these counts alone.
TEST(MatchTool, ADecidedResumedTestPlaysNoGame) {
    const MatchRun run =
        run_match({"--sprt", "elo0=0", "elo1=40", "--resume", "30/36/8 1/4/8/20/4"});
    const std::string text = joined(run.lines);
    SCOPED_TRACE(text);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(text.find("Game "), std::string::npos);
    EXPECT_NE(text.find("H1 accepted"), std::string::npos);
    EXPECT_NE(text.find("+30 =36 -8"), std::string::npos);
}

TEST(MatchTool, ARepeatingControlCountsDownToEachPeriodAndReportsTheClock) {
    // Five moves in a second, repeating, both engines on one processor this
    // test may use: every go line names the moves to go, from 5 down to 1 and
    // back, and the summary tells each engine's share of the clock.
    cpu_set_t allowed;
    // The processor passed to --cpus must be one this process may run on, so it is taken from the
    // affinity mask and not assumed to be 0. Pid 0 asks about the caller.
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    // Takes the lowest allowed processor. The loop ends because a running thread has at least one
    // in its mask, which the assertion above has made sure was filled in.
    while (!CPU_ISSET(cpu, &allowed))
        ++cpu;
    const std::string log = testing::TempDir() + "match_clock_" + std::to_string(getpid()) + ".log";
    // Started without run_match, whose fixed --nodes and --concurrency arguments do not suit a
    // single game played on the clock.
    ChildProcess match({VASKEL_MATCH_BINARY, "--engine1", "cmd=" + uci_engine_path(), "--option1",
                        "Search=Strong", "--engine2", "cmd=" + uci_engine_path(), "--option2",
                        "Search=Classic", "--games", "1", "--tc", "5/1", "--cpus",
                        std::to_string(cpu), "--log", log});
    const std::vector<std::string> lines = match.read_all(240000);
    const std::string text = joined(lines);
    SCOPED_TRACE(text);
    EXPECT_EQ(match.wait_exit().value_or(-1), 0);
    EXPECT_NE(text.find("1 games at 5/1 s"), std::string::npos);
    EXPECT_NE(text.find("engine1's clock by the game's move numbers:\n  moves 1-10: "),
              std::string::npos);
    EXPECT_NE(text.find("engine2's clock by the game's move numbers:\n  moves 1-10: "),
              std::string::npos);

    std::ifstream file(log);
    const std::regex go_line(R"(< go wtime \d+ btime \d+ winc 0 binc 0 movestogo (\d+)$)");
    std::vector<int> to_go;
    for (std::string line; std::getline(file, line);) {
        std::smatch m;
        // The plain search picks out every go line first, so one in an unexpected form fails the
        // assertion below and is not passed over.
        if (line.find(" < go ") == std::string::npos) continue;
        ASSERT_TRUE(std::regex_search(line, m, go_line)) << line;
        to_go.push_back(std::stoi(m[1]));
    }
    std::remove(log.c_str());
    // The engines alternate: each counts down on its own moves.
    ASSERT_GE(to_go.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(to_go[i], 5 - static_cast<int>(i / 2) % 5) << "go line " << i + 1;
}
