#pragma once

// The strong search in the standard dialect: the engine's StrongSession and the
// search's entry for run_standard_search.

#include <cstdint>
#include <string>

#include "protocol/engine.h"
#include "protocol/standard_search.h"
#include "search/limits.h"

// Gives the hash table a new size; returns why it could not (the old table stays).
std::string resize_strong_hash(Engine &e, int32_t megabytes);
void clear_strong_hash(Engine &e);
// The threads the strong search uses (Classic uses one). Lines read during a
// search wait for its end, so a change applies from the next search.
void set_strong_threads(Engine &e, int32_t count);

// "ucinewgame": the table, the statistics and the game record start empty.
void strong_new_game(Engine &e);

// Runs the strong search under the go line's limits; it keeps its own clock.
extern const StandardSearch strong_search_entry;
