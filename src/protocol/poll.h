#pragma once

// Called by the search between nodes: sets stop_flag once the deadline has come
// or a "stop" word has arrived. Never blocks.
void poll_stop();
