#pragma once

#include <memory>
#include <string>
#include <vector>

#include "protocol/dialect.h"
#include "protocol/engine.h"

// A fresh engine, as a new process starts it (on the heap: the search's tables are large).
std::unique_ptr<Engine> make_engine(const Dialect &dialect = default_dialect);

// Drives the engine's command loop in-process: the script goes in through a pipe,
// every line the engine writes is captured. Runs until "quit" or the end of the script.
std::vector<std::string> run_session(Engine &e, const std::string &script);
// The same on a fresh engine of the default dialect.
std::vector<std::string> run_session(const std::string &script);

// A line of a script sent after a pause, so that it arrives at a moment of its own.
struct PacedLine {
    int pause_ms;
    std::string line;
};
std::vector<std::string> run_session(Engine &e, const std::vector<PacedLine> &script);
