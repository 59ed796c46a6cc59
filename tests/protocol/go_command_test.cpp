// "go": the first word behind it picks the limit; clock times become a budget
// line; budgets and depth limits reach the search.

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/platform.h"
#include "protocol/engine_io.h"
#include "support/child_process.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

// Roots without a legal move: their iterations cost nothing and never look at
// the clock, so only the depth limit ends the search.
std::string white_stalemated(int fullmove) {
    return "7K/8/6qk/8/8/8/8/8 w - - 0 " + std::to_string(fullmove);
}
std::string black_stalemated(int fullmove) {
    return "7k/8/6QK/8/8/8/8/8 b - - 0 " + std::to_string(fullmove);
}

// Splits a transcript into the searches it holds, each ending with its "bestmove" line.
std::vector<Lines> searches_of(const Lines &lines) {
    std::vector<Lines> searches(1);
    for (const std::string &line : lines) {
        searches.back().push_back(line);
        if (line.rfind("bestmove", 0) == 0) searches.emplace_back();
    }
    searches.pop_back();
    return searches;
}

int count_prefix(const Lines &lines, const std::string &prefix) {
    int n = 0;
    for (const std::string &line : lines)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

// The first move of the pv of the last completed iteration, or "" when none completed.
std::string last_pv_head(const Lines &lines) {
    std::string head;
    for (const std::string &line : lines) {
        const size_t pv = line.find(" pv  ");
        if (line.rfind("info depth ", 0) == 0 && pv != std::string::npos) {
            head = line.substr(pv + 5);
            head = head.substr(0, head.find(' '));
        }
    }
    return head;
}

TEST(GoCommand, ClockTimesGiveTheOwnTimeOverTheMovesLeft) {
    struct Case {
        std::string setup, go, budget;
    };
    const Case searching[] = {
        {"position startpos", "go wtime 780 btime 500", "20"},
        {"position startpos", "go btime 500 wtime 780", "20"},
        {"position startpos", "go btime 500 winc 1000 wtime 780 movestogo 3", "20"},
        {"position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "go wtime 780 btime 500", "12"},
    };
    for (const Case &c : searching) {
        SCOPED_TRACE(c.go);
        const Lines lines = run_engine_script(c.setup + "\n" + c.go + "\nquit\n");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), c.budget);
        EXPECT_EQ(lines.back(), "bestmove " + last_pv_head(lines));
        EXPECT_EQ(count_prefix(lines, "bestmove"), 1);
    }

    // On a root without moves the search runs its 100 empty iterations whatever
    // the budget, so only the budget line is of interest.
    const Case moveless[] = {
        {"position fen " + white_stalemated(39), "go wtime 780 btime 500", "780"},
        {"position fen " + white_stalemated(38), "go wtime 780 btime 500", "390"},
        {"position fen " + white_stalemated(40), "go wtime 780 btime 500", "26"},
        {"position fen " + white_stalemated(55), "go wtime 780 btime 500", "26"},
        {"position fen " + black_stalemated(40), "go wtime 10 btime 780", "26"},
        // A value that is not a number, or out of range, leaves 360000 / 39.
        {"position fen " + white_stalemated(1), "go wtime abc btime 500", "9230"},
        {"position fen " + white_stalemated(1), "go wtime 2147483648", "9230"},
        {"position fen " + white_stalemated(1), "go wtime", "9230"},
        // The own keyword never comes: the scan ends with the line.
        {"position fen " + black_stalemated(1), "go wtime 780", "9230"},
        // Before any set-up there is no side to move and the fullmove number is 0.
        {"", "go wtime 100 btime 100", "9000"},
        {"position fen " + white_stalemated(1), "go wtime -780", "-20"},
    };
    for (const Case &c : moveless) {
        SCOPED_TRACE(c.setup + " / " + c.go);
        const std::string setup = c.setup.empty() ? "" : c.setup + "\n";
        const Lines lines = run_engine_script(setup + c.go + "\nquit\n");
        ASSERT_EQ(lines.size(), 102u);
        EXPECT_EQ(lines.front(), c.budget);
        EXPECT_EQ(count_prefix(lines, "info depth "), 100);
        EXPECT_EQ(lines.back(), "bestmove ERROR");
    }
}

TEST(GoCommand, OnlyTheFirstWordChoosesTheDepthLimit) {
    // Counting the iterations of a root without moves shows the depth limit.
    const std::pair<const char *, int> cases[] = {
        {"go", 100},
        {"go depth 5", 5},
        {"go depth 5 movetime 500", 5},
        {"go movetime 500 depth 5", 100},
        {"go infinite", 100},
        {"go ponder depth 3", 100},
        {"go depth x", 100},
        {"go depth 1", 1},
        {"go depth 200", 127}, // the deepest iteration there is
        {"go depth 0", 0},
        {"go depth -4", 0},
    };
    std::string script = "position fen " + black_stalemated(1) + "\n";
    for (const auto &[go, depths] : cases)
        script += std::string(go) + "\n";
    const std::vector<Lines> searches = searches_of(run_engine_script(script + "quit\n"));
    ASSERT_EQ(searches.size(), std::size(cases));
    for (size_t i = 0; i < searches.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const int depths = cases[i].second;
        EXPECT_EQ(searches[i].size(), static_cast<size_t>(depths) + 1);
        EXPECT_EQ(count_prefix(searches[i], "info depth "), depths);
        if (depths > 0)
            EXPECT_EQ(searches[i].back(), "bestmove ERROR");
        else
            EXPECT_EQ(searches[i].back(), "bestmove ");
    }
}

TEST(GoCommand, BudgetBecomesTheDeadline) {
    // The deadline left after the search is the budget less the few moments the
    // empty iterations took; a minute of slack tells the budgets apart safely.
    const std::pair<const char *, int32_t> cases[] = {
        {"go", 360000},
        {"go movetime 100000", 100000},
        {"go depth 5 movetime 100000", 360000},
        {"go infinite", 3600000},
        {"go nodes 5", 360000},
    };
    for (const auto &[go, budget] : cases) {
        SCOPED_TRACE(go);
        const auto engine = make_engine();
        run_session(*engine, "position fen " + black_stalemated(1) + "\n" + go + "\n");
        const int32_t left = static_cast<int32_t>(engine->search.deadline_ms - clock_ms());
        EXPECT_LE(left, budget);
        EXPECT_GT(left, budget - 60000);
    }
}

TEST(GoCommand, BudgetOfZeroOrLessEndsTheSearchBeforeItsFirstMove) {
    EXPECT_EQ(run_engine_script("position startpos\ngo movetime -5\ngo movetime 0\n"
                                "go wtime -780 btime 100\nquit\n"),
              (Lines{"bestmove ", "bestmove ", "-20", "bestmove "}));
}

} // namespace
