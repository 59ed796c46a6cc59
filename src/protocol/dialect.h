#pragma once

#include <cstdint>
#include <string>

#include <vector>

#include "board/move.h"
#include "board/text_stream.h"

struct Engine;

// How the engine talks to the program that runs it. The search, the evaluation
// and the commands are the same in every dialect; only the points named here
// differ.
struct Dialect {
    const char *id_name;                    // written after "id name "
    std::string (*move_text)(const Move &); // moves in "bestmove", "pv" and "currmove"
    const char *unknown_command;            // written before an unknown command word
    // "setoption", "debug", "register", "ponderhit" and empty lines pass silently.
    bool quiet_extras;
    void (*go)(Engine &e, const std::string &line); // the "go" command, the word "go" included
    void (*poll)(Engine &e);                        // the search's poll: deadline, limits and input
    uint32_t poll_nodes;                            // nodes between two polls inside the tree
    void (*start)(Engine &e); // sets up what the dialect starts from; may be empty
    // Commands of this dialect alone; false when the word names none of them. May be empty.
    bool (*command)(Engine &e, const std::string &word, TextStream &rest);
    // The lines "uci" writes between "id" and "uciok".
    std::vector<std::string> (*option_lines)();
};

// The engine's own dialect: moves as "e2-e4", one limit per "go", only "stop"
// heard during a search.
extern const Dialect default_dialect;
// The UCI dialect chess programs expect: moves as "e2e4", every "go" limit,
// "isready" and "quit" answered during a search, a time manager, pondering,
// options, the start position from the outset, "d" and "go perft".
extern const Dialect standard_dialect;

// "e2e4", "e7e8q": the long algebraic text of the standard dialect.
std::string standard_move_text(const Move &move);
