#pragma once

// A UCI engine run as a child process on pipes, as the match tool drives it:
// starting and stopping it, the lines sent and read, and the faults in its
// output.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "match_rules.h"

using MatchClock = std::chrono::steady_clock;

long long ms_since(MatchClock::time_point start);

struct EngineLaunch {
    std::string program, name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> options; // value empty: a button
    int cpu = -1; // the processor the process runs on; -1: any
};

// What went wrong with an engine in a game.
struct Faults {
    int illegal = 0, flags = 0, crashes = 0, hangs = 0, stray = 0;
};

// Where every line sent and read is written with the milliseconds since the start;
// engines playing side by side share it.
struct TrafficLog {
    std::FILE *file = nullptr;
    MatchClock::time_point start = MatchClock::now();
    std::mutex lock;
};

// A running engine: its process and the two ends of its pipes.
struct Engine {
    EngineLaunch launch;
    std::string label; // "engine1" or "engine2"
    int slot = 0;      // which of the games played side by side, from 1; 0 when alone
    TrafficLog *log = nullptr;
    pid_t pid = -1;
    int to_engine = -1, from_engine = -1;
    std::string pending; // read but not yet split into lines
    bool eof = false;
    std::string id_name;
    std::string display_name; // in the output and the PGN
    bool uciok_seen = false;  // lines before it (a banner, blanks) are not judged
    Faults faults;
    long long least_left_ms = -1; // the least time left after a move, -1 before the first
    ClockUse clock_use;           // the share of its clock each move took
    std::string last_score;       // the last exact score and depth read, as a PGN comment
};

enum class Read { LINE, TIMEOUT, END };

constexpr int HANDSHAKE_MS = 10000;

void send(Engine &engine, const std::string &line);
// Ends the process: when asked first, `quit` and a moment to leave; then SIGKILL.
void stop_process(Engine &engine, bool ask_first);
// Reads lines until one starts with the word; every line read is checked and
// `id name` is kept. game is the game's number for the messages, 0 at the start
// and -1 at the end.
Read wait_for(Engine &engine, int game, const std::string &word, MatchClock::time_point deadline,
              std::string &line);
// What is already waiting in the engine's output, read without blocking: all of
// it should be UCI, and none of it a move.
void drain(Engine &engine, int game);
// How the process ended, after its output closed.
std::string describe_exit(Engine &engine);
// Starts the engine if it is not running: `uci`, the options, `isready`.
// Empty on success, else what went wrong.
std::string ready_engine(Engine &engine, int game);
