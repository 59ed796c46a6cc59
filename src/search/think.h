#pragma once

#include <cstdint>
#include <string>

#include "search/limits.h"

// Deepest iteration a search runs, whatever depth limit it is given.
constexpr int32_t MAX_SEARCH_DEPTH = 127;

// One iteration over the root moves; "ERROR" when no root move raised the score.
std::string search_root(int32_t depth);

// Iterative deepening up to the depth limit within the time budget. Writes an
// "info depth" line per completed iteration and the "bestmove" line; returns
// the best move's text (empty when no iteration completed).
std::string think(int32_t depth_limit, int32_t time_budget_ms);

// A score in engine units as the reports show it.
ReportedScore reported_score(int32_t score);

// "cp N" or "mate N" for a score in engine units.
std::string score_to_text(int32_t score);

// Classic's iterative deepening under the standard dialect (a StandardSearchEntry,
// see search/limits.h): until the first of the limits, "stop" or "quit" ends it,
// over the root moves "searchmoves" allows, a mate search ending at the first
// mate proven within its moves. The root must have a legal move.
SearchResult think_with_limits(const SearchLimits &limits);
