#pragma once

// Static exchange evaluation: what a capture wins or loses in centipawns once
// both sides have taken on its square with their cheapest pieces as long as it
// pays. Pins and checks are not looked at.

#include <cstdint>

#include "board/move.h"

int32_t static_exchange(const Position &pos, const Move &move);
