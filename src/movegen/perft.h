#pragma once

#include <cstdint>

#include "board/piece.h"

class MoveStore;

// Asked now and then while a count runs, so that it can be ended early.
class PerftPoll {
  public:
    virtual ~PerftPoll() = default;
    // True ends the count at once.
    virtual bool stop() = 0;
};

// Counts the leaf nodes of the legal move tree to the given depth (0 or more).
// With a poll, the count asks it every few hundred positions and ends at once
// when it says stop; what it returns then is a part of the count.
uint64_t perft(MoveStore &store, Position &pos, int32_t depth, PerftPoll *poll = nullptr);
