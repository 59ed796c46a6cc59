#pragma once

// The engine: everything one running program holds, made by its entry and handed
// to every command, poll and report.

#include <cstdint>
#include <memory>
#include <string>

#include "board/move.h"
#include "board/zobrist.h"
#include "protocol/debug_log.h"
#include "protocol/engine_io.h"
#include "search/search_state.h"
#include "search/strong_search.h"

class Dialect;

// The settings "setoption" changes (protocol/options.h holds their table, the
// defaults included). Searches read them through the limits or here.
struct StandardOptions {
    bool ponder;
    int32_t move_overhead_ms; // added to the time plan's reserve
    bool strong;              // the strong search plays instead of Classic
    int32_t multipv;          // best lines the strong search reports
    bool chess960;            // positions castle by the Chess960 rules, written as king takes rook
    bool show_wdl;            // the strong search's lines carry win/draw/loss chances
    // Endgame tables: probed in the strong search from this depth, at or below
    // this many men, and with the fifty-move rule taking late wins away.
    int32_t syzygy_probe_depth = 1;
    int32_t syzygy_probe_limit = 7;
    bool syzygy_50_move_rule = true;
};

// What the strong search keeps between searches (the hash table, the move-ordering
// statistics) and the game record the position command keeps for its draw rules.
// The table is made when first needed (the standard dialect's Hash option makes
// it at start-up), so the engine's own dialect never holds one.
struct StrongSession {
    std::unique_ptr<StrongEngine> engine;
    GameHistory history;
};

// The move of the last "mm", and whether "um" may still take it back: only
// while nothing else has changed the position since.
struct DebugMove {
    Move move{};
    bool on_board = false;
    uint64_t changes = 0; // position_changes when it was made
};

// Where the standard dialect's poll has got to in the input during a search.
struct StandardPollState {
    size_t held_until = 0; // lines before this point of the buffer wait for the command loop
    bool go_waits = false; // a "go" line waits there for the command loop
};

struct Engine {
    explicit Engine(const Dialect &chosen);

    const Dialect *dialect;
    Position position;
    // Why the last "position" command set no position (the standard dialect checks
    // what it is given); empty while the position is one to search.
    std::string position_error;
    // Raised by every set-up and by every move played from text, so that a move
    // kept for taking back can tell whether it is still the last change.
    uint64_t position_changes = 0;
    // Room for the move lists of Classic and of every command; the Strong search
    // keeps its own.
    MoveStore move_store;
    SearchState search{move_store};
    InputStream input;
    OutputSink output; // empty: standard output
    // The lines in and out, while the standard dialect's Debug Log File names a file;
    // the input holds it too.
    DebugLog debug_log;
    StandardOptions options{};
    StandardPollState standard_poll;
    StrongSession strong;
    DebugMove debug_move;
};

// Writes one whole line to the engine's output.
inline void send_line(const Engine &e, const std::string &line) {
    if (e.debug_log.on()) e.debug_log.line_out(line);
    send_line(e.output, line);
}
