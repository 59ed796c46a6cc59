#pragma once

#include <string>
#include <vector>

// Drives the command loop in-process: the script goes in through a pipe, every
// line the engine writes is captured. Runs until "quit" or the end of the script.
std::vector<std::string> run_session(const std::string &script);

// Puts the engine's global state back to how a fresh process starts.
void reset_engine_state();
