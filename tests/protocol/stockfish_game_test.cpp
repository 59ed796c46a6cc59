// Whole games of the standard dialect against Debian's stockfish at its lowest
// strength, under a short clock, with a small referee: every move must be in the
// referee's list of legal moves, and the engine's clock must never run out.

#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sstream>

#include "support/child_process.h"
#include "support/programs.h"

namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Both sides begin with this much time, and each move that passes the referee adds INCREMENT_MS to
// the mover's clock.
constexpr int32_t START_MS = 1000;
constexpr int32_t INCREMENT_MS = 10;
// The referee times each move from its side of the pipes on a shared machine.
constexpr int32_t CLOCK_MARGIN_MS = 100;
// Counts half-moves, so 600 is 300 moves by each side. A game that gets this far keeps the ending
// "move cap", which the test refuses.
constexpr int MAX_PLIES = 600;

std::vector<std::string> words_of(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Starts a UCI program and waits until it is ready after the given options.
void start(ChildProcess &program, const Lines &options, Lines *hello = nullptr) {
    // ASSERT macros need a function returning void, so the greeting goes back through hello
    // instead of a return value. Options are sent only after "uciok", and "readyok" then shows
    // that the program has worked through them.
    program.send_line("uci");
    const Lines lines = program.read_until("uciok");
    ASSERT_TRUE(!lines.empty() && lines.back() == "uciok");
    if (hello) *hello = lines;
    for (const std::string &option : options)
        program.send_line(option);
    program.send_line("ucinewgame");
    program.send_line("isready");
    ASSERT_EQ(program.read_until("readyok").back(), "readyok");
}

// The lowest value of stockfish's UCI_Elo option.
std::string lowest_elo(const Lines &hello) {
    // Reads the word after "min": from "option name UCI_Elo type spin default 1500 min 1400 max
    // 2800" it returns "1400". The bound i + 1 keeps a line that ends in "min" from being read
    // past its end.
    for (const std::string &line : hello) {
        if (line.find("name UCI_Elo ") == std::string::npos) continue;
        const std::vector<std::string> words = words_of(line);
        for (size_t i = 0; i + 1 < words.size(); ++i)
            if (words[i] == "min") return words[i + 1];
    }
    return "";
}

// Plays one game; returns how it ended. The engine plays the side given.
std::string play_game(const std::string &stockfish, int engine_side) {
    Referee referee(stockfish);
    EXPECT_TRUE(referee.ready());
    ChildProcess opponent({stockfish});
    Lines hello;
    start(opponent, {}, &hello);
    const std::string elo = lowest_elo(hello);
    EXPECT_FALSE(elo.empty()) << "stockfish offers no UCI_Elo";
    opponent.send_line("setoption name UCI_LimitStrength value true");
    opponent.send_line("setoption name UCI_Elo value " + elo);
    ChildProcess engine({uci_engine_path()});
    start(engine, {});

    // Indexed by side, which is ply % 2, so White's time is clock[0] and engine_side 0 means the
    // engine plays White.
    int32_t clock[2] = {START_MS, START_MS}; // White, Black
    int32_t lowest_engine_clock = START_MS;
    std::map<std::string, int> seen;
    std::string moves, ending = "move cap";
    int ply = 0;
    for (; ply < MAX_PLIES; ++ply) {
        SCOPED_TRACE("ply " + std::to_string(ply) + ":" + moves);
        const int side = ply % 2;
        const std::vector<std::string> legal = referee.legal_moves(moves);
        bool in_check = false;
        // One call gives both the position and, through in_check, what later tells mate from
        // stalemate. A FEN has six fields, and the code below reads them by index, so any other
        // count ends the game here.
        const std::vector<std::string> fen = words_of(referee.fen(moves, &in_check));
        if (fen.size() != 6) {
            ADD_FAILURE() << "the referee gave no position";
            return "referee failed";
        }
        // Tested before the fifty-move rule, so a mate given on the hundredth quiet half-move
        // still counts as mate. The side to move is the one that is mated.
        if (legal.empty()) {
            ending = !in_check             ? "stalemate"
                     : side == engine_side ? "engine mated"
                                           : "engine mates";
            break;
        }
        // The fifth FEN field counts half-moves since the last capture or pawn move; 100 of them
        // are fifty moves by each side.
        if (std::stoi(fen[4]) >= 100) {
            ending = "fifty moves";
            break;
        }
        // The key leaves out the two move counters, which would make every position look new. If
        // both sides move a knight out and back twice from the start, the position is counted at
        // plies 0, 4 and 8, and the third count ends the game.
        if (++seen[fen[0] + fen[1] + fen[2] + fen[3]] == 3) {
            ending = "repetition";
            break;
        }

        ChildProcess &player = side == engine_side ? engine : opponent;
        // Each move in the list carries its own leading space, so " moves" followed by " e2e4"
        // joins correctly. The position is sent before the timer starts.
        player.send_line("position startpos" + (moves.empty() ? "" : " moves" + moves));
        const Clock::time_point start_time = Clock::now();
        player.send_line("go wtime " + std::to_string(clock[0]) + " btime " +
                         std::to_string(clock[1]) + " winc " + std::to_string(INCREMENT_MS) +
                         " binc " + std::to_string(INCREMENT_MS));
        const Lines out = player.read_until("bestmove ", 20000);
        // The increment is added only after the checks below, so a move must fit the time left
        // before it. With 40 ms left, a move of 130 ms gives -90, which is still within the
        // margin.
        clock[side] -= static_cast<int32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_time)
                .count());
        if (out.empty() || out.back().rfind("bestmove ", 0) != 0) {
            ADD_FAILURE() << (side == engine_side ? "the engine" : "stockfish") << " hung";
            return "hang";
        }
        // The second word is the move; a "ponder" move after it is ignored.
        const std::string move = words_of(out.back())[1];
        // The two sides are treated differently: the engine overrunning its clock fails the test,
        // while stockfish doing so merely ends the game.
        if (side == engine_side) {
            lowest_engine_clock = std::min(lowest_engine_clock, clock[side]);
            EXPECT_GE(clock[side], -CLOCK_MARGIN_MS) << "the engine lost on time";
            for (const std::string &line : out)
                EXPECT_TRUE(line.rfind("info ", 0) == 0 || line.rfind("bestmove ", 0) == 0) << line;
        } else if (clock[side] < -CLOCK_MARGIN_MS) {
            ending = "stockfish lost on time";
            break;
        }
        // Checked before the move joins the list, so the referee is never asked about a position
        // reached by an illegal move.
        if (std::find(legal.begin(), legal.end(), move) == legal.end()) {
            ADD_FAILURE() << (side == engine_side ? "the engine" : "stockfish")
                          << " played an illegal move: " << move;
            return "illegal move";
        }
        clock[side] += INCREMENT_MS;
        moves += " " + move;
    }
    std::cout << "[ game ] engine as " << (engine_side == 0 ? "White" : "Black") << ": " << ply
              << " plies, " << ending << "; engine's lowest clock " << lowest_engine_clock
              << " ms\n";
    engine.send_line("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
    return ending;
}

// Who wins doesn't matter: mates either way, draws and a stockfish time loss all pass. Hangs and
// illegal moves have already been recorded as failures inside play_game, so only the move cap is
// left to refuse here.
TEST(StockfishGame, WholeGamesAtOneSecondPlusTenMillisecondsWithEveryMoveRefereed) {
    REQUIRE_PROGRAM(stockfish, "stockfish");
    for (const int engine_side : {0, 1}) {
        SCOPED_TRACE(engine_side == 0 ? "engine as White" : "engine as Black");
        const std::string ending = play_game(stockfish, engine_side);
        EXPECT_NE(ending, "move cap") << "the game did not end";
    }
}

} // namespace
