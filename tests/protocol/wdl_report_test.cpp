// The UCI_ShowWDL option: Strong's info lines carry "wdl W D L" behind the score.

#include <gtest/gtest.h>
#include <regex>

#include "support/child_process.h"
#include "support/programs.h"

namespace {

using Lines = std::vector<std::string>;

// The scripts hold no "quit": after the input is closed, the program must still finish its search
// and exit with 0 by itself.
Lines info_lines(const std::string &script) {
    ChildProcess engine({uci_engine_path()});
    engine.send(script);
    engine.close_input();
    Lines found;
    // The prefix keeps depth reports and drops the other output, such as "bestmove" and "info
    // currmove" lines.
    for (const std::string &line : engine.read_all(30000))
        if (line.rfind("info depth ", 0) == 0) found.push_back(line);
    EXPECT_EQ(engine.wait_exit(), 0) << script;
    return found;
}

// Each setting ends in a newline, so scripts are built by plain joining and the program reads the
// commands in that order.
const std::string STRONG = "setoption name Search value Strong\n";
const std::string SHOW = "setoption name UCI_ShowWDL value true\n";

} // namespace

TEST(WdlReport, StrongLinesCarryTheSharesBetweenScoreAndNodes) {
    // A root without moves gets a line of depth 0 with the score alone.
    const std::regex scored(R"(info depth \d+(?: seldepth \d+ multipv 1)? score (cp|mate) (-?\d+))"
                            R"( wdl (\d+) (\d+) (\d+)(?: nodes \d+ .*)?)");
    struct Case {
        const char *position;
        const char *last_wdl; // of the deepest line; empty: any
    };
    // The shares are seen from the side to move: Black, already mated in the fourth case, gets "0
    // 0 1000", just as White does when about to be mated in the third.
    const Case cases[] = {
        {"position startpos moves e2e4", ""},
        {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "1000 0 0"}, // mates in one
        {"position fen 8/r7/8/8/8/8/5k2/7K w - - 0 1", "0 0 1000"},     // is mated in one
        {"position fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "0 0 1000"}, // no move: mated
        {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "0 1000 0"},    // stalemate
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        const Lines lines = info_lines(STRONG + SHOW + c.position + "\ngo depth 5\n");
        ASSERT_FALSE(lines.empty());
        std::smatch m;
        // The match results point into the matched string, so line must be a reference into lines;
        // with a copy, m would dangle when it is read after the loop.
        for (const std::string &line : lines) {
            ASSERT_TRUE(std::regex_match(line, m, scored)) << line;
            // The shares are parts per thousand, and rounding must not make them add up to 999 or
            // 1001.
            EXPECT_EQ(std::stoi(m[3]) + std::stoi(m[4]) + std::stoi(m[5]), 1000) << line;
            // Only a positive centipawn score is tested for leaning towards a win; mate scores and
            // scores of zero or below skip this check.
            if (m[1] == "cp" && std::stoi(m[2]) > 0) {
                EXPECT_GT(std::stoi(m[3]), std::stoi(m[5])) << line;
            }
        }
        // m holds the deepest line's figures.
        if (*c.last_wdl) {
            EXPECT_EQ(m[3].str() + " " + m[4].str() + " " + m[5].str(), c.last_wdl);
        }
    }
}

TEST(WdlReport, NoSharesWhenOffOrUnderClassic) {
    // The option is left unset, then switched on and off again, then on under Classic, once with a
    // normal search and once at a root that is already mated.
    const std::string scripts[] = {
        STRONG + "position startpos\ngo depth 4\n",
        STRONG + SHOW + "setoption name UCI_ShowWDL value false\nposition startpos\ngo depth 4\n",
        "setoption name Search value Classic\n" + SHOW + "position startpos\ngo depth 3\n",
        "setoption name Search value Classic\n" + SHOW +
            "position fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1\ngo depth 3\n",
    };
    for (const std::string &script : scripts) {
        const Lines lines = info_lines(script);
        // Without this, a run that printed no reports would pass the loop below unchecked.
        ASSERT_FALSE(lines.empty()) << script;
        for (const std::string &line : lines)
            EXPECT_EQ(line.find(" wdl "), std::string::npos) << script << line;
    }
}
