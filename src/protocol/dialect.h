#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/move.h"
#include "board/text_stream.h"

struct Engine;

// How the engine talks to the program that runs it. The search, the evaluation
// and the commands are the same in every dialect; only what is named here
// differs, and each dialect implements all of it in one place
// (protocol/default_dialect.cpp, protocol/standard_dialect.cpp).
class Dialect {
  public:
    virtual ~Dialect() = default;

    // Written after "id name ".
    virtual const char *id_name() const = 0;
    // Moves in "bestmove", "pv" and "currmove".
    virtual std::string move_text(const Move &move) const = 0;
    // Sets up what the dialect starts from.
    virtual void start(Engine &e) const = 0;
    // The lines "uci" writes between "id" and "uciok".
    virtual std::vector<std::string> option_lines() const = 0;
    // Commands of this dialect alone; false when the word names none of them.
    virtual bool command(Engine &e, const std::string &word, TextStream &rest) const = 0;
    // What a word that names no command gets.
    virtual void unknown_command(Engine &e, const std::string &word) const = 0;
    // "go", the word included: reads the line into limits, searches, writes the
    // reports and the "bestmove" line.
    virtual void go(Engine &e, const std::string &line) const = 0;
    // The search's poll: sets the search's stop_flag once a limit is reached or the
    // input asks for it, and does what the dialect does with input that arrives
    // during a search. Never blocks.
    virtual void poll(Engine &e) const = 0;
    // Nodes between two polls inside the search tree.
    virtual uint32_t poll_nodes() const = 0;
};

// The engine's own dialect: moves as "e2-e4", one limit per "go", only "stop"
// heard during a search.
extern const Dialect &default_dialect;
// The UCI dialect chess programs expect: moves as "e2e4", every "go" limit,
// "isready" and "quit" answered during a search, a time manager, pondering,
// options, the start position from the outset, "d" and "go perft".
extern const Dialect &standard_dialect;

// "e2e4", "e7e8q": the long algebraic text of the standard dialect.
std::string standard_move_text(const Move &move);
