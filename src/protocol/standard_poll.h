#pragma once

#include "protocol/engine.h"

// The standard dialect's poll during a search. It ends the search at its limits
// (the clock's only once a ponder search has had its "ponderhit"), and reads every
// line that has arrived: "isready" is answered at once, "stop" ends the search,
// "ponderhit" starts the clock of a ponder search, empty lines are taken
// silently, and every other line waits for the command loop. "quit" ends the search and waits too,
// so that the lines before it still run before the engine ends. A "go" that arrives
// during a search waits for the command loop like other lines; a "stop" behind it
// ends the running search and stays for that next one, which then ends at once.
void poll_standard(Engine &e);

// Waits, reading the input as the poll does, while a ponder search has had no
// "ponderhit" or an endless one no "stop": until "ponderhit" (where no endless
// search waits), "stop" or "quit", or the end of input.
void wait_for_search_end(Engine &e);

// Starts the poll's reading at the command loop's next line; called as a search begins.
void begin_standard_poll(Engine &e);

// The same for a command that runs as a search does but has no limit of its own
// (a perft count, a bench): only "stop" and "quit" end it, and the end of input
// lets it finish.
void begin_unlimited_poll(Engine &e);
