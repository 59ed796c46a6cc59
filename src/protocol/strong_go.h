#pragma once

// The strong search in the standard dialect: what it keeps between searches (the
// hash table, the move-ordering statistics), the game record the position command
// keeps for its draw rules, and its entry for run_standard_search.

#include <cstdint>
#include <string>

#include "board/zobrist.h"
#include "search/limits.h"

// The keys of the game's positions since the set-up, and its fifty-move count.
GameHistory &game_history();

// Gives the hash table a new size; returns why it could not (the old table stays).
std::string resize_strong_hash(int32_t megabytes);
void clear_strong_hash();

// "ucinewgame": the table and the statistics start empty.
void strong_new_game();

// Runs the strong search under the go line's limits (an entry of run_standard_search).
SearchResult strong_entry(const SearchLimits &limits);
