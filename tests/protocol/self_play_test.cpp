// One whole game of the engine against itself under a clock, through the binary,
// as a chess interface would drive it.

#include <cctype>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <regex>

#include "support/child_process.h"

namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// "e2-e4" becomes "e2e4", "e7-e8Q" becomes "e7e8q".
std::string to_input_text(const std::string &move) {
    std::string text = move.substr(0, 2) + move.substr(3, 2);
    if (move.size() == 6) text += static_cast<char>(std::tolower(move[5]));
    return text;
}

TEST(SelfPlay, OneGameUnderAClockEndsCleanly) {
    constexpr int MAX_PLIES = 60;
    constexpr int READ_MS = 20000;
    static const std::regex move_text("[a-h][1-8]-[a-h][1-8][QRBN]?");

    ChildProcess engine({engine_path()});
    engine.send_line("ucinewgame");
    int32_t time_left[2] = {2000, 2000}; // White, Black
    std::string moves;
    std::string ending = "move cap";
    int plies = 0;
    for (; plies < MAX_PLIES; ++plies) {
        SCOPED_TRACE("ply " + std::to_string(plies) + ":" + moves);
        const int side = plies % 2;
        const int32_t own = time_left[side];
        engine.send_line("position startpos" + (moves.empty() ? "" : " moves" + moves));
        const Clock::time_point start = Clock::now();
        engine.send_line("go wtime " + std::to_string(time_left[0]) + " btime " +
                         std::to_string(time_left[1]));
        const Lines out = engine.read_until("bestmove", READ_MS);
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        time_left[side] -= static_cast<int32_t>(spent.count());
        ASSERT_GE(out.size(), 2u);
        ASSERT_EQ(out.back().rfind("bestmove ", 0), 0u) << "no bestmove in time";

        // Every move of the list raises the fullmove number, whichever side plays it.
        const int32_t fullmove = 1 + plies;
        EXPECT_EQ(out.front(), std::to_string(own / (fullmove >= 40 ? 30 : 40 - fullmove)));

        const std::string best = out.back().substr(9);
        if (best == "ERROR") {
            // Mate or stalemate: every iteration found no move.
            for (size_t i = 1; i + 1 < out.size(); ++i)
                EXPECT_NE(out[i].find("score mate -1 nodes 0 "), std::string::npos) << out[i];
            ending = "no move";
            break;
        }
        if (best.empty()) {
            // The time rule: the budget ran out before the first iteration ended.
            ending = "time";
            break;
        }
        ASSERT_TRUE(std::regex_match(best, move_text)) << best;
        moves += " " + to_input_text(best);

        // A legal move is played, so the side to move changes.
        engine.send_line("position startpos moves" + moves);
        engine.send_line("print");
        Lines board;
        for (int i = 0; i < 9; ++i)
            if (auto line = engine.read_line(READ_MS)) board.push_back(*line);
        ASSERT_EQ(board.size(), 9u);
        EXPECT_EQ(board.back(), side == 0 ? "16" : "8") << "move not accepted: " << best;
    }
    std::cout << "[ self-play ] " << plies << " plies, ended by " << ending << ", clocks "
              << time_left[0] << " / " << time_left[1] << " ms\n";

    engine.send_line("isready");
    EXPECT_EQ(engine.read_line(READ_MS), "readyok");
    engine.send_line("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}

} // namespace
