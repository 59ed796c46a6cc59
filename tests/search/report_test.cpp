// What a search writes: the score text, the per-iteration "info depth" lines,
// the root-move progress lines of deeper iterations and the "bestmove" line.

#include <gtest/gtest.h>
#include <regex>

#include "board/fen.h"
#include "movegen/move_list.h"
#include "protocol/default_dialect.h"
#include "search/search.h"
#include "search/think.h"
#include "support/child_process.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// Only the elapsed time and the rate depend on the machine.
std::string mask_clock_fields(const std::string &line) {
    static const std::regex fields(" time -?[0-9]+ nps -?[0-9]+");
    static const std::regex rate("^info nps -?[0-9]+$");
    return std::regex_replace(std::regex_replace(line, fields, " time T nps R"), rate,
                              "info nps R");
}

Lines run_masked(const std::string &script) {
    Lines lines = run_engine_script(script + "quit\n");
    for (std::string &line : lines)
        line = mask_clock_fields(line);
    return lines;
}

// A root without moves spends no nodes, so its rate is 0 whatever the time.
Lines moveless_report(int depths, const std::string &bestmove) {
    Lines lines;
    for (int i = 1; i <= depths; ++i)
        lines.push_back("info depth " + std::to_string(i) +
                        " score mate -1 nodes 0 time T nps 0 pv ");
    lines.push_back("bestmove " + bestmove);
    return lines;
}

Lines mask_time_only(Lines lines) {
    static const std::regex time(" time -?[0-9]+ ");
    for (std::string &line : lines)
        line = std::regex_replace(line, time, " time T ");
    return lines;
}

TEST(ThinkScoreText, MateDistancesAndTenthsOfAUnit) {
    const std::pair<int32_t, const char *> cases[] = {
        {999999, "mate 1"},   {999998, "mate 2"},   {999997, "mate 2"},     {999994, "mate 4"},
        {999900, "mate 51"},  {999899, "cp 99989"}, {-999899, "cp -99989"}, {-999900, "mate -51"},
        {-999998, "mate -2"}, {-999999, "mate -1"}, {-1000000, "mate -1"},  {1000000, "mate 1"},
        {0, "cp 0"},          {9, "cp 0"},          {-9, "cp 0"},           {-15, "cp -1"},
        {15, "cp 1"},         {1234, "cp 123"},
    };
    for (const auto &[score, text] : cases)
        EXPECT_EQ(score_to_text(score), text) << score;
}

TEST(ThinkReport, StartPositionToDepthThree) {
    // Nodes restart with every iteration; the depth-1 figure is 20 root moves at
    // two nodes each plus six re-searched record moves (see the search tests).
    EXPECT_EQ(run_masked("position startpos\ngo depth 3\n"),
              (Lines{"info depth 1 score cp 1 nodes 52 time T nps R pv  e2-e4",
                     "info depth 2 score cp 0 nodes 144 time T nps R pv  e2-e4 e7-e5",
                     "info depth 3 score cp 1 nodes 3609 time T nps R pv  e2-e3 e7-e5 d1-g4",
                     "bestmove e2-e3"}));
}

TEST(ThinkReport, QuietMiddlegameToDepthFourNumbersEveryRootMove) {
    const std::string fen = "r1b2rk1/pp3ppp/2n1pn2/8/8/2N1PN2/PP3PPP/R1B2RK1 w - - 0 1";
    // The last iteration's best move is tried first, the rest follow in board order.
    const Lines root_order = {"e3-e4", "a2-a3", "a2-a4", "a1-b1", "b2-b3", "b2-b4", "c3-a4",
                              "c3-b5", "c3-b1", "c3-d5", "c3-d1", "c3-e4", "c3-e2", "c1-d2",
                              "f3-d4", "f3-d2", "f3-e5", "f3-e1", "f3-g5", "f3-h4", "f1-e1",
                              "f1-d1", "g2-g3", "g2-g4", "g1-h1", "h2-h3", "h2-h4"};
    Position position;
    MoveStore store;
    load_fen(position, fen);
    ASSERT_EQ(generate_legal_moves(store, position, nullptr).size(), root_order.size());

    Lines expected = {"info depth 1 score cp 0 nodes 60 time T nps R pv  f1-d1",
                      "info depth 2 score cp 0 nodes 149 time T nps R pv  f1-d1 c8-d7",
                      "info depth 3 score cp 0 nodes 3014 time T nps R pv  e3-e4 f8-d8 c1-f4"};
    for (size_t i = 0; i < root_order.size(); ++i) {
        expected.push_back("info currmove " + root_order[i] + " currmovenumber " +
                           std::to_string(i + 1));
        expected.push_back("info nps R");
    }
    expected.push_back(
        "info depth 4 score cp 0 nodes 17252 time T nps R pv  e3-e4 e6-e5 c1-e3 c8-e6");
    expected.push_back("bestmove e3-e4");
    EXPECT_EQ(run_masked("position fen " + fen + "\ngo depth 4\n"), expected);
}

TEST(ThinkReport, MateInOneIsMateFourFromTheCaptureSearchThenMateOne) {
    // Every one of White's 17 root moves costs two nodes at depth 1 (after each,
    // Black has no capture, and after a1-a8 no move at all); two of them are
    // searched again as new bests.
    EXPECT_EQ(
        run_masked("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo depth 2\n"),
        (Lines{"info depth 1 score mate 4 nodes 38 time T nps R pv  a1-a8",
               "info depth 2 score mate 1 nodes 35 time T nps R pv  a1-a8", "bestmove a1-a8"}));
}

TEST(ThinkReport, RootWithoutMovesReportsMateMinusOneAndError) {
    for (const char *fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/8/6QK/8/8/8/8/8 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        EXPECT_EQ(mask_time_only(run_engine_script(std::string("position fen ") + fen +
                                                   "\ngo depth 3\nquit\n")),
                  moveless_report(3, "ERROR"));
    }
    // Before any set-up there is no king and no move.
    EXPECT_EQ(mask_time_only(run_engine_script("go depth 2\nquit\n")), moveless_report(2, "ERROR"));
}

TEST(ThinkReport, NoIterationMeansAnEmptyBestMove) {
    EXPECT_EQ(run_engine_script("position startpos\ngo depth 0\ngo depth -3\nquit\n"),
              (Lines{"bestmove ", "bestmove "}));
    EXPECT_EQ(run_engine_script("position fen 7k/8/6QK/8/8/8/8/8 b - - 0 1\ngo depth 0\nquit\n"),
              Lines{"bestmove "});
}

} // namespace
