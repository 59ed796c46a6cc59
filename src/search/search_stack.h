#pragma once

// What the strong search keeps for each ply of the path it is on, ply 0 the
// root: one record per ply, written as the path grows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct PlyState {
    uint64_t key = 0;              // the position's
    int32_t fifty = 0;             // the fifty-move count
    int32_t eval = 0;              // the static score; below every score when in check
    uint16_t killers[2] = {};      // quiet moves that cut nodes off at this ply
    uint16_t excluded = 0;         // the move a singularity test leaves out
    uint16_t move = 0;             // the move played from here; 0: passed
    int8_t piece = 0;              // its piece index; -1: passed
    int8_t to = 0;                 // its destination square
    bool quiet = false;            // whether it neither captures nor promotes
    int32_t double_extensions = 0; // on the path from the root to here
    int32_t cutoffs = 0;           // cut-offs at this ply under the node two plies up
};

// Plies 0 to PLIES - 1, held in place: a search takes no memory per node.
template <int32_t PLIES> class SearchStack {
  public:
    PlyState &operator[](int32_t ply) { return plies_[checked(ply)]; }
    const PlyState &operator[](int32_t ply) const { return plies_[checked(ply)]; }

  private:
    static size_t checked(int32_t ply) {
#ifdef VASKEL_CHECKS
        if (ply < 0 || ply >= PLIES) {
            std::fprintf(stderr, "search stack: ply %d outside 0 to %d\n", ply, PLIES - 1);
            std::abort();
        }
#endif
        return static_cast<size_t>(ply);
    }

    std::array<PlyState, PLIES> plies_{};
};
