#pragma once

// One game between two running engines, refereed move by move.

#include <atomic>
#include <string>
#include <vector>

#include "match_engine.h"
#include "match_rules.h"

// How each move is asked for: on a clock, or a fixed number of nodes.
struct GameLimits {
    TimeControl control;
    long long nodes = 0;      // above 0: `go nodes N`, no clock
    long long hang_ms = 5000; // silence past the flag (or, with nodes, after `go`) that is a hang
};

struct GameResult {
    std::string result;      // "1-0", "0-1", "1/2-1/2"; empty when abandoned
    std::string termination; // the reason, for people
    int loser = -1;          // 0 or 1 (the seats' indices) when a fault decided it
    enum Fault { NONE, ILLEGAL, FLAG, CRASH, HANG } fault = NONE;
    bool abandoned = false;
    std::vector<std::string> comments; // one per move of the game, for the PGN
};

// Plays one game from the game's position; seats[0] has White. Between moves it
// gives up, with an abandoned result, once `abandon` is set.
GameResult play_game(Engine *seats[2], Game &game, const GameLimits &limits, int number,
                     const std::atomic<bool> &abandon);
