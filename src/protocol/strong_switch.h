#pragma once

// The standard dialect's way to try the strong search: the options "Search"
// (Classic or Strong) and "Hash" (MB), and a "go" that runs the strong search
// when it is chosen.

#include <string>

#include "board/text_stream.h"

// Takes a "setoption" line (behind the word "setoption").
void strong_setoption(TextStream &in);
bool strong_chosen();
// The position command's game record: its set-up and the moves played on it.
struct GameHistory;
GameHistory &strong_game_history();
void strong_new_game();
// Runs the strong search on a "go" line, "go" included.
void strong_go(const std::string &line);
