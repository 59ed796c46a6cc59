#pragma once

// The options that set the strong search's strength: UCI_LimitStrength and UCI_Elo.

#include <cstdint>

#include "protocol/engine.h"

void set_limit_strength(Engine &e, bool limited);
void set_strength_elo(Engine &e, int32_t elo);
