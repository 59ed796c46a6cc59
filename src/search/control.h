#pragma once

#include <cstdint>

// Values through which the search, its driver and the input poll talk.
extern bool stop_flag;       // the running search must end now
extern uint32_t deadline_ms; // clock reading at which the search's time is up
extern bool infinite_search; // the search runs until "stop" ("go infinite")
extern int32_t root_depth;   // depth of the running iteration
extern int32_t node_count;   // nodes of the running iteration
extern int32_t polled_at;    // node_count at the last poll
extern uint32_t poll_nodes;  // nodes between two polls inside the tree
extern int32_t best_score;   // best root score so far, from the root side's view
