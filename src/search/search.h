#pragma once

#include <cstdint>

#include "board/move.h"
#include "search/search_state.h"

constexpr int32_t MATE_SCORE = 1000000;
constexpr int32_t QUIESCENCE_EVASIONS = 5;

// How a running search learns that it must end: poll() sets the search state's
// stop_flag once the deadline has come or the input asks for it. It never blocks.
class SearchPoll {
  public:
    virtual ~SearchPoll() = default;
    virtual void poll() = 0;
};

void clear_pv(PvTable &pv);
// Makes the move the head of row ply's line and hangs row ply + 1's line behind it.
void store_pv(PvTable &pv, int32_t ply, const Move &move);
// Principal-variation search over all legal moves; fail-hard. Polls every
// poll_nodes nodes.
int32_t alpha_beta(SearchState &s, Position &pos, int32_t depth, int32_t alpha, int32_t beta,
                   SearchPoll &poll);
// Capture search at the horizon; quiet moves only as check evasions, at most
// evasions_left of them in a row. ply is the node's distance from the root.
int32_t quiescence(SearchState &s, Position &pos, int32_t alpha, int32_t beta,
                   int32_t evasions_left, int32_t ply, SearchPoll &poll);
