/*
 * Ties an engine to a dialect, which must outlive it, and sets the search's poll interval.
 */
#include "protocol/engine.h"

#include "protocol/dialect.h"

Engine::Engine(const Dialect &chosen) : dialect(&chosen) {
    search.poll_nodes = chosen.poll_nodes();
}
