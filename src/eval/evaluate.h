#pragma once

#include <cstdint>

// Running sum of the last evaluation, from White's point of view.
extern int32_t material;

// Material plus one unit per legal move of every piece of both colours, from the
// side to move's point of view.
int32_t evaluate();
