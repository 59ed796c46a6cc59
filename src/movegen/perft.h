#pragma once

#include <cstdint>

#include "board/piece.h"

// Counts the leaf nodes of the legal move tree to the given depth (0 or more).
uint64_t perft(Position &pos, int32_t depth);
