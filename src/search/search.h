#pragma once

#include <cstdint>

#include "board/move.h"

constexpr int32_t MATE_SCORE = 1000000;
constexpr int32_t QUIESCENCE_EVASIONS = 5;
// Plies 0 to 127: the deepest iteration allowed reaches its horizon at ply 127.
constexpr int32_t MAX_PLY = 128;

// Triangular table of principal variations: row p holds the best line from
// ply p in entries p to length[p] - 1.
// It also keeps how deep the running iteration went.
struct PvTable {
    Move moves[MAX_PLY][MAX_PLY];
    int32_t length[MAX_PLY];
    int32_t deepest_ply; // the deepest node so far, capture search included (the root is 0)
};

extern PvTable pv_table;

// How a running search learns that it must end: poll() sets stop_flag once the
// deadline has come or the input asks for it. It never blocks.
class SearchPoll {
  public:
    virtual ~SearchPoll() = default;
    virtual void poll() = 0;
};

void clear_pv();
// Makes the move the head of row ply's line and hangs row ply + 1's line behind it.
void store_pv(int32_t ply, const Move &move);
// Principal-variation search over all legal moves; fail-hard. Polls every
// poll_nodes nodes.
int32_t alpha_beta(int32_t depth, int32_t alpha, int32_t beta, SearchPoll &poll);
// Capture search at the horizon; quiet moves only as check evasions, at most
// evasions_left of them in a row. ply is the node's distance from the root.
int32_t quiescence(int32_t alpha, int32_t beta, int32_t evasions_left, int32_t ply,
                   SearchPoll &poll);
