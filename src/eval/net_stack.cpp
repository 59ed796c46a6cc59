#include "eval/net_stack.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

NetStack::NetStack(int32_t plies) : layers_(plies), boards_(plies), known_(plies, 0) {}

void NetStack::forget_all() {
    std::fill(known_.begin(), known_.end(), 0);
}

void NetStack::leave_board(int32_t ply, const BoardBits &board) {
    boards_[ply] = board;
    known_[ply + 1] = 0;
}

const NetAccumulator &NetStack::layer_at(int32_t ply, const BoardBits &board) {
    // Catch up from the nearest ply whose layer is known: a move changes a few
    // inputs, where filling the layer afresh adds one per man.
    int32_t known = ply;
    while (known > 0 && !known_[known])
        --known;
    if (!known_[known])
        net_refresh(strong_net_weights, known == ply ? board : boards_[known], layers_[known]);
    known_[known] = 1;
    for (int32_t p = known; p < ply; ++p) {
        net_update(strong_net_weights, boards_[p], p + 1 == ply ? board : boards_[p + 1],
                   layers_[p], layers_[p + 1]);
        known_[p + 1] = 1;
    }
#ifdef VASKEL_CHECKS
    NetAccumulator fresh;
    net_refresh(strong_net_weights, board, fresh);
    if (std::memcmp(&fresh, &layers_[ply], sizeof fresh) != 0) {
        std::fprintf(stderr, "the network's layer carried to ply %d differs from a fresh one\n",
                     ply);
        std::abort();
    }
#endif
    return layers_[ply];
}
