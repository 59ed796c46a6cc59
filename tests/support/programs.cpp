/*
 * Finds the programs the tests drive and questions one of them over UCI through a child process.
 * Each query sends the whole game again as a position line, so it does not build on earlier
 * queries, then reads the reply up to a known closing text.
 */
#include "support/programs.h"

#include <cstdlib>
#include <unistd.h>

std::string uci_engine_path() {
    return VASKEL_UCI_BINARY;
}

std::string find_program(const std::string &name) {
#ifdef _WIN32
    // The programs the tests drive are Linux programs.
    (void)name;
    return "";
#else
    if (access(("/usr/games/" + name).c_str(), X_OK) == 0) return "/usr/games/" + name;
    const char *path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    // For "a:b" the entries start at 0 and 2, and start 4 ends the loop. An empty entry is
    // skipped, as it would give "/name".
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
#endif
}

bool programs_required() {
#ifdef _WIN32
    return false; // no Linux program can run there
#else
    const char *ci = std::getenv("CI");
    // An empty CI counts as unset.
    return ci != nullptr && *ci != '\0';
#endif
}

namespace {

std::string position_line(const std::string &moves) {
    return "position startpos" + (moves.empty() ? "" : " moves " + moves);
}

} // namespace

Referee::Referee(const std::string &program) : program_({program}) {
    program_.send_line("uci");
    const std::vector<std::string> hello = program_.read_until("uciok");
    ready_ = !hello.empty() && hello.back() == "uciok";
}

std::vector<std::string> Referee::legal_moves(const std::string &moves) {
    program_.send_line(position_line(moves));
    program_.send_line("go perft 1");
    std::vector<std::string> legal;
    for (const std::string &line : program_.read_until("Nodes searched: ")) {
        // A move's line reads "e2e4: 1". With 1 or 10 to 19 moves the total, "Nodes searched: 12",
        // also contains ": 1", hence the second test.
        const size_t colon = line.find(": 1");
        if (colon != std::string::npos && line.rfind("Nodes", 0) != 0)
            legal.push_back(line.substr(0, colon));
    }
    return legal;
}

std::string Referee::fen(const std::string &moves, bool *in_check) {
    program_.send_line(position_line(moves));
    program_.send_line("d");
    std::string fen;
    for (const std::string &line : program_.read_until("Checkers:")) {
        if (line.rfind("Fen: ", 0) == 0) fen = line.substr(5);
        // The label fills indexes 0 to 8, so any non-space from 9 on names a checking piece.
        if (line.rfind("Checkers:", 0) == 0)
            *in_check = line.find_first_not_of(' ', 9) != std::string::npos;
    }
    return fen;
}
