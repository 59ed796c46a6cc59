#pragma once

#include <cstdint>
#include <vector>

#include "board/piece.h"
#include "eval/strong_net.h"

// The shipped network's hidden layer at each ply of a search's path, ply 0 the
// root. A layer is made only when its ply's score is asked for, and then from
// the nearest known layer below it, by the few inputs each move between them
// changes.
class NetStack {
  public:
    // Room for plies 0 to plies - 1, taken once.
    explicit NetStack(int32_t plies);

    // Forgets every layer, as when the search starts from another root.
    void forget_all();
    // Notes the board at `ply` that a move or a pass leaves: the layer of
    // ply + 1 follows from it.
    void leave_board(int32_t ply, const BoardBits &board);
    // The layer of `board`, the board now at `ply`. Every ply below it must
    // have had its board on the path to `board` left since the last forget_all.
    const NetAccumulator &layer_at(int32_t ply, const BoardBits &board);

  private:
    std::vector<NetAccumulator> layers_;
    std::vector<BoardBits> boards_;
    std::vector<uint8_t> known_; // whether layers_[ply] is that of the board at ply
};
