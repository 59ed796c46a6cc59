// UCI_LimitStrength and UCI_Elo through the program: they change Strong's play
// only together, Classic ignores them, and a limited search still stops on
// "stop".

#include <gtest/gtest.h>
#include <regex>

#include "support/child_process.h"
#include "support/programs.h"

namespace {

using Lines = std::vector<std::string>;

// The search's lines with the fields that depend on the clock taken out. Classic
// needs millions of nodes at depth 7 here, too slow under the sanitizers: it
// searches to depth 5.
Lines search_lines(const std::string &setup, int depth = 7) {
    ChildProcess engine({uci_engine_path()});
    engine.send(setup + "position startpos moves e2e4 e7e5\ngo depth " + std::to_string(depth) +
                "\n");
    engine.close_input();
    const std::regex clocked(" (time|nps) \\d+");
    Lines lines;
    for (const std::string &line : engine.read_all(30000))
        if (line.rfind("info depth", 0) == 0 || line.rfind("bestmove", 0) == 0)
            lines.push_back(std::regex_replace(line, clocked, ""));
    EXPECT_EQ(engine.wait_exit(), 0);
    return lines;
}

int64_t last_nodes(const Lines &lines) {
    int64_t nodes = -1;
    const std::regex field(" nodes (\\d+)");
    std::smatch found;
    for (const std::string &line : lines)
        if (std::regex_search(line, found, field)) nodes = std::stoll(found[1]);
    return nodes;
}

} // namespace

TEST(StrengthOption, EloActsOnlyWithLimitStrengthAndOnlyOnStrong) {
    const std::string strong = "setoption name Search value Strong\n";
    const std::string classic = "setoption name Search value Classic\n";
    const std::string low = "setoption name UCI_Elo value 1000\n";
    const std::string on = "setoption name UCI_LimitStrength value true\n";

    const Lines full = search_lines(strong);
    ASSERT_GT(full.size(), 1u);
    EXPECT_EQ(search_lines(strong + low), full);
    const Lines limited = search_lines(strong + low + on);
    ASSERT_FALSE(limited.empty());
    EXPECT_EQ(limited.back().rfind("bestmove ", 0), 0u);
    EXPECT_LT(last_nodes(limited), last_nodes(full));
    // Switched off again, Strong is itself once more.
    EXPECT_EQ(search_lines(strong + low + on + "setoption name UCI_LimitStrength value false\n"),
              full);

    const Lines plain = search_lines(classic, 5);
    ASSERT_GT(plain.size(), 1u);
    EXPECT_EQ(search_lines(classic + low + on, 5), plain);
}

TEST(StrengthOption, ALimitedSearchAnswersStop) {
    for (const char *elo : {"1000", "1800", "2600"}) {
        ChildProcess engine({uci_engine_path()});
        engine.send(std::string("setoption name Search value Strong\n"
                                "setoption name UCI_LimitStrength value true\n"
                                "setoption name UCI_Elo value ") +
                    elo + "\nposition startpos\ngo wtime 3600000 btime 3600000\nstop\n");
        const Lines lines = engine.read_until("bestmove", 30000);
        ASSERT_FALSE(lines.empty()) << elo;
        EXPECT_TRUE(std::regex_match(lines.back(), std::regex("bestmove [a-h][1-8][a-h][1-8]( "
                                                              "ponder [a-h][1-8][a-h][1-8])?")))
            << elo << ": " << lines.back();
        engine.send_line("quit");
        EXPECT_EQ(engine.wait_exit(), 0) << elo;
    }
}
