#pragma once

#include <cstdint>

#include "board/piece.h"

class MoveStore;

// Counts the leaf nodes of the legal move tree to the given depth (0 or more).
uint64_t perft(MoveStore &store, Position &pos, int32_t depth);
