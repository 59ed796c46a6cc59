/*
 * Runs short command scripts through an in-process session and checks the exact number and order
 * of the output lines of "perfit" and "ev". Each accepted "perfit" gives two lines, the count and
 * a rate that is checked for form only, while "print" gives nine and "ev" one. The fixed indices
 * in the tests follow from these sizes, so each test asserts the total before it looks at single
 * lines. Printing the board before and after a command shows that the command left the position
 * alone.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// The rate as an output stream writes a double by default: up to six significant digits,
// exponent notation for large values, and inf or nan after a division by zero.
bool is_rate_line(const std::string &line) {
    static const std::regex rate(
        R"(nodes per sec: (-?inf|-?nan|-?[0-9]+(\.[0-9]+)?(e[+-][0-9]+)?))");
    return std::regex_match(line, rate);
}

bool is_integer_line(const std::string &line) {
    static const std::regex integer(R"(-?[0-9]+)");
    return std::regex_match(line, integer);
}

// The nine lines of the board printout, taken from a session's output.
Lines board_at(const Lines &lines, size_t first) {
    // Too few lines give an empty list instead of a read past the end. Two empty lists would
    // compare equal, so the total has to be asserted before two boards are compared.
    if (lines.size() < first + 9) return {};
    return Lines(lines.begin() + first, lines.begin() + first + 9);
}

} // namespace

TEST(PerfitCommand, PrintsTheCountThenTheRate) {
    const Lines out = run_session("ucinewgame\nperfit 2\nperfit 0\n");
    ASSERT_EQ(out.size(), 4u);
    // White has 20 first moves and Black 20 replies to each, hence 400. Depth 0 counts the
    // position itself.
    EXPECT_EQ(out[0], "perfit result for depth 2 is:400");
    EXPECT_TRUE(is_rate_line(out[1])) << out[1];
    EXPECT_EQ(out[2], "perfit result for depth 0 is:1");
    EXPECT_TRUE(is_rate_line(out[3])) << out[3];
}

TEST(PerfitCommand, UnusableDepthPrintsNothingAndChangesNothing) {
    const auto engine = make_engine();
    const Lines out =
        run_session(*engine, "position startpos moves e2e4\nprint\nperfit\nperfit -1\n"
                             "perfit 128\nperfit x\nperfit 99999999999\nprint\nisready\n");
    // Two boards of nine lines and "readyok" make 19, which leaves no room for output from the
    // five unusable depths between them.
    ASSERT_EQ(out.size(), 19u);
    EXPECT_EQ(board_at(out, 9), board_at(out, 0));
    EXPECT_EQ(out[8], "16");
    EXPECT_EQ(out[18], "readyok");
}

TEST(PerfitCommand, DeepestAcceptedDepth) {
    const auto engine = make_engine();
    // Stalemate: the walk ends at once however deep it may go.
    const Lines out =
        run_session(*engine, "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\nperfit 127\n");
    ASSERT_EQ(out.size(), 2u);
    // No line of play reaches depth 127 from a stalemate, so the count is 0. The test above has
    // 128 refused.
    EXPECT_EQ(out[0], "perfit result for depth 127 is:0");
    EXPECT_TRUE(is_rate_line(out[1])) << out[1];
}

TEST(PerfitCommand, BeforeAnySetUp) {
    const Lines out = run_session("ev\nperfit 0\nperfit 1\nprint\n");
    ASSERT_EQ(out.size(), 14u);
    EXPECT_EQ(out[0], "0");
    EXPECT_EQ(out[1], "perfit result for depth 0 is:1");
    EXPECT_TRUE(is_rate_line(out[2])) << out[2];
    EXPECT_EQ(out[3], "perfit result for depth 1 is:0");
    EXPECT_TRUE(is_rate_line(out[4])) << out[4];
    // With no position set up the side line reads 0, where it is 8 for White and 16 for Black.
    EXPECT_EQ(board_at(out, 5), (Lines{"........", "........", "........", "........", "........",
                                       "........", "........", "........", "0"}));
}

TEST(PerfitCommand, EvPrintsOneIntegerAndLeavesThePosition) {
    const auto engine = make_engine();
    const Lines out =
        run_session(*engine, "position startpos moves e2e4\nprint\nev\nperfit 1\nprint\nev\n"
                             "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/"
                             "R3K2R w KQkq - 0 1\nprint\nev\nprint\nperfit 1\n");
    // The first position gives 9+1+2+9+1 = 22 lines and the second 9+1+9+2 = 21, so the second
    // one's first board starts at index 22.
    ASSERT_EQ(out.size(), 43u);
    EXPECT_EQ(out[9], "-12");
    EXPECT_EQ(out[10], "perfit result for depth 1 is:20");
    EXPECT_EQ(board_at(out, 12), board_at(out, 0));
    EXPECT_EQ(out[21], "-12");

    EXPECT_EQ(board_at(out, 22), (Lines{"r...k..r", "p.ppqpb.", "bn..pnp.", "...PN...", ".p..P...",
                                        "..N..Q.p", "PPPBBPPP", "R...K..R", "8"}));
    EXPECT_TRUE(is_integer_line(out[31])) << out[31];
    EXPECT_EQ(board_at(out, 32), board_at(out, 22));
    // Castling rights survived the evaluation: both castlings still count.
    EXPECT_EQ(out[41], "perfit result for depth 1 is:48");
    EXPECT_TRUE(is_rate_line(out[42])) << out[42];
}
