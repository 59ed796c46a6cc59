#pragma once

// The standard dialect's poll during a search. It ends the search at its limits,
// and reads every line that has arrived: "isready" is answered at once, "stop"
// ends the search, "ponderhit" and empty lines are taken silently, and every
// other line waits for the command loop. "quit" ends the search and waits too,
// so that the lines before it still run before the engine ends. Behind a waiting
// "go" line only "quit" counts: what follows belongs to that next search.
void poll_standard();

// Starts the poll's reading at the command loop's next line; called as a search begins.
void begin_standard_poll();
