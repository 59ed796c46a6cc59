#pragma once

#include "protocol/engine.h"

// Called by the search between nodes: sets the search's stop_flag once the
// deadline has come or a "stop" word has arrived. Never blocks.
void poll_stop(Engine &e);
