/*
 * Referees one game: both engines are readied, then each turn asks the side to move for a move,
 * times the answer and plays it on the Game. The loop looks for an ending first and for
 * abandonment second, and leaves once there is a result or a fault. lose fills in the result for a
 * fault, with side 0 as White. An engine that crashed, hung or played an illegal move is stopped,
 * so the next ready_engine call starts a new process.
 */
#include "match_game.h"

#include <sstream>

namespace {

// Readies both engines for a new game; empty on success, else what went wrong
// with the engine in that seat.
std::string ready_for_game(Engine &engine, int number) {
    std::string why = ready_engine(engine, number);
    if (!why.empty()) return why;
    // A process kept from an earlier game is told that a new one begins, and readyok is awaited so
    // that this work does not run on its clock.
    send(engine, "ucinewgame");
    send(engine, "isready");
    std::string line;
    const Read read = wait_for(engine, number, "readyok",
                               MatchClock::now() + std::chrono::milliseconds(HANDSHAKE_MS), line);
    // describe_exit needs the pid, which stop_process clears below.
    if (read == Read::END) why = "crashed: " + describe_exit(engine);
    if (read == Read::TIMEOUT) why = "hung: no readyok after ucinewgame";
    if (read != Read::LINE) stop_process(engine, false);
    return why;
}

// The clocks, and under a repeating control the moves the side to move has
// left before its next period.
std::string go_command(const GameLimits &limits, const SideClock clocks[2], int side) {
    if (limits.nodes > 0) return "go nodes " + std::to_string(limits.nodes);
    const std::string increment = std::to_string(limits.control.increment_ms);
    std::string go = "go wtime " + std::to_string(clocks[0].left_ms()) + " btime " +
                     std::to_string(clocks[1].left_ms()) + " winc " + increment + " binc " +
                     increment;
    if (clocks[side].moves_to_go() > 0)
        go += " movestogo " + std::to_string(clocks[side].moves_to_go());
    return go;
}

} // namespace

GameResult play_game(Engine *seats[2], Game &game, const GameLimits &limits, int number,
                     const std::atomic<bool> &abandon) {
    GameResult out;
    const char *colour_name[2] = {"White", "Black"};
    auto lose = [&out](int side, GameResult::Fault fault, const std::string &why) {
        out.result = side == 0 ? "0-1" : "1-0";
        out.loser = side;
        out.fault = fault;
        out.termination = why;
    };
    for (int side = 0; side < 2; ++side) {
        const std::string why = ready_for_game(*seats[side], number);
        if (!why.empty()) {
            // The messages from ready_for_game start with "crashed" or "hung", and the fault is
            // chosen by that prefix, so their wording matters.
            lose(side, why.rfind("crashed", 0) == 0 ? GameResult::CRASH : GameResult::HANG,
                 std::string(colour_name[side]) + " " + why);
            return out;
        }
    }
    const bool clocked = limits.nodes <= 0;
    SideClock clocks[2] = {SideClock(limits.control), SideClock(limits.control)};
    out.comments.assign(game.moves().size(), ""); // the opening's moves have none
    for (;;) {
        const Ending ending = game.ending();
        if (ending != Ending::NONE) {
            out.termination = ending_name(ending);
            if (ending == Ending::CHECKMATE)
                out.result = game.white_to_move() ? "0-1" : "1-0";
            else
                out.result = "1/2-1/2";
            return out;
        }
        if (abandon) {
            out.abandoned = true;
            out.termination = "abandoned";
            return out;
        }
        const int side = game.white_to_move() ? 0 : 1;
        Engine &engine = *seats[side];
        // Anything left over, such as a late bestmove, is cleared first; wait_for would otherwise
        // take it as the answer to this go.
        drain(engine, number);
        send(engine, game.position_command());
        // Cleared each turn so that a move without a score gets an empty comment, not the score of
        // an earlier move.
        engine.last_score.clear();
        send(engine, go_command(limits, clocks, side));
        const MatchClock::time_point start = MatchClock::now();
        const long long allowed = clocked ? clocks[side].left_ms() : 0;
        // With 10000 ms left and hang_ms at 5000 the wait lasts 15000 ms: a bestmove after 10200
        // ms is a loss on time, silence to the end is a hang. With nodes, allowed is 0 and hang_ms
        // is the whole wait.
        const MatchClock::time_point deadline =
            start + std::chrono::milliseconds(allowed + limits.hang_ms);
        std::string line;
        const Read read = wait_for(engine, number, "bestmove", deadline, line);
        const long long used = ms_since(start);
        const std::string who = colour_name[side];
        if (read == Read::END) {
            lose(side, GameResult::CRASH, who + " crashed: " + describe_exit(engine));
            stop_process(engine, false);
            return out;
        }
        if (read == Read::TIMEOUT) {
            lose(side, GameResult::HANG,
                 who + " hung: no bestmove " + std::to_string(used - allowed) + " ms after " +
                     (clocked ? "its time ran out" : "go"));
            stop_process(engine, false);
            return out;
        }
        if (clocked) {
            // Using exactly what is left is still in time. The increment comes later, in
            // after_move, so it cannot save a move that overran. The engine did answer, so its
            // process is kept.
            if (used > allowed) {
                lose(side, GameResult::FLAG,
                     who + " lost on time (" + std::to_string(used) + " ms used, " +
                         std::to_string(allowed) + " ms left)");
                return out;
            }
            const long long left = allowed - used;
            if (engine.least_left_ms < 0 || left < engine.least_left_ms)
                engine.least_left_ms = left;
            engine.clock_use.add(game.move_number(), used, allowed);
            clocks[side].after_move(used);
        }
        std::istringstream in(line);
        std::string word, move;
        in >> word >> move;
        // A refused move leaves the move list as it was, so size() + 1 is the ply that was being
        // tried.
        if (!game.play(move)) {
            lose(side, GameResult::ILLEGAL,
                 who + " made an illegal move: \"" + move + "\" at ply " +
                     std::to_string(game.moves().size() + 1));
            // Its idea of the game is no longer the game's.
            stop_process(engine, true);
            return out;
        }
        out.comments.push_back(engine.last_score);
    }
}
