#pragma once

#include "protocol/engine.h"

// The standard dialect's poll during a search. It ends the search at its limits
// (the clock's only once a ponder search has had its "ponderhit"), and reads every
// line that has arrived: "isready" is answered at once, "stop" ends the search,
// "ponderhit" starts the clock of a ponder search, empty lines are taken
// silently, and every other line waits for the command loop. "quit" ends the search and waits too,
// so that the lines before it still run before the engine ends. Behind a waiting
// "go" line only "quit" counts: what follows belongs to that next search.
void poll_standard(Engine &e);

// Waits, reading the input as the poll does, until a ponder search is no longer
// pondering: after "ponderhit", "stop" or "quit", or at the end of input.
void wait_for_ponder_end(Engine &e);

// Starts the poll's reading at the command loop's next line; called as a search begins.
void begin_standard_poll(Engine &e);
