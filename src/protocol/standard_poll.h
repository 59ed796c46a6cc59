#pragma once

// The standard dialect's poll during a search. It ends the search at its limits,
// and reads every line that has arrived: "isready" is answered at once, "stop"
// and "quit" end the search, "ponderhit" and empty lines are taken silently, and
// every other line waits for the command loop. Behind a waiting "go" line nothing
// more is read, since what follows belongs to that next search.
void poll_standard();

// Starts the poll's reading at the command loop's next line; called as a search begins.
void begin_standard_poll();
