#pragma once

#include <cstdint>

// Counts the leaf nodes of the legal move tree to the given depth (0 or more).
uint64_t perft(int32_t depth);
