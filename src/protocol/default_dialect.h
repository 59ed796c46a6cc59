#pragma once

#include <cstdint>
#include <string>

#include "protocol/engine.h"

// The engine's own dialect (the Dialect default_dialect names): its "go" line,
// its poll, its report lines and the "bestmove" line.

// "cp N" or "mate N" for a score in engine units.
std::string score_to_text(int32_t score);

// Runs Classic's iterative deepening, writing an "info depth" line per completed
// iteration, the root-move progress of iterations from depth 4 on, and the
// "bestmove" line; returns the best move's text (empty when no iteration
// completed, "ERROR" when the last one found no move that raised the score).
std::string run_default_search(Engine &e, int32_t depth_limit, int32_t time_budget_ms);
