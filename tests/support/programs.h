#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

// The path of the built engine in the standard dialect.
std::string uci_engine_path();

// An installed program: Debian puts games under /usr/games; elsewhere it may be
// on the search path. Empty when it is not installed, and always on Windows,
// which cannot start these Linux programs.
std::string find_program(const std::string &name);

// Whether missing programs fail the tests that need them rather than skip them:
// where the environment variable CI is set, every test must run (on Windows none
// of them can).
bool programs_required();

// Declares `variable` as the path of an installed program, or ends the test:
// skipped where the program is missing, failed there when programs_required().
#define REQUIRE_PROGRAM(variable, name)                                                            \
    const std::string variable = find_program(name);                                               \
    if (variable.empty()) {                                                                        \
        if (programs_required()) FAIL() << name << " is not installed (CI must run every test)";   \
        GTEST_SKIP() << name                                                                       \
                     << " is not installed; install the Debian package (tools/setup test)";        \
    }

// A referee built on Debian's stockfish: the legal moves and the state of a game
// given as moves from the start position.
class Referee {
  public:
    explicit Referee(const std::string &program);
    // Whether the program answered the UCI handshake.
    bool ready() const { return ready_; }
    // The legal moves in long algebraic text ("e2e4", "e7e8q").
    std::vector<std::string> legal_moves(const std::string &moves);
    // The position's FEN and whether the side to move is in check.
    std::string fen(const std::string &moves, bool *in_check);

  private:
    ChildProcess program_;
    bool ready_ = false;
};
