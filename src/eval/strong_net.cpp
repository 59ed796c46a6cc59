#include "eval/strong_net.h"

#include "eval/net_kernels.h"
#include "movegen/bitboard.h"

namespace {

// The input rows a change of board adds or takes away, for each side's layer.
// A board holds at most one man a square.
struct Rows {
    const int16_t *row[2][64];
    int32_t count = 0;
};

void note(const NetWeights &w, Rows &rows, int32_t colour, PieceCode type, Bitboard squares) {
    for (; squares; squares &= squares - 1) {
        const int32_t square = lowest_square(squares);
        for (int32_t side = 0; side < 2; ++side)
            rows.row[side][rows.count] = w.input[net_input(side, colour, type, square)];
        ++rows.count;
    }
}

} // namespace

void net_refresh(const NetWeights &w, const BoardBits &bits, NetAccumulator &acc) {
    Rows men;
    for (int32_t colour = 0; colour < 2; ++colour)
        for (PieceCode type = PAWN; type <= KING; ++type)
            note(w, men, colour, type, bits.colour[colour] & bits.type[type]);
    for (int32_t side = 0; side < 2; ++side)
        net_kernels().accumulate(w.input_bias, acc.side[side], men.row[side], men.count, nullptr,
                                 0);
}

void net_update(const NetWeights &w, const BoardBits &before, const BoardBits &after,
                const NetAccumulator &from, NetAccumulator &to) {
    // The squares whose man changed, so that the types no move touched are passed over.
    Bitboard changed = (before.colour[0] ^ after.colour[0]) | (before.colour[1] ^ after.colour[1]);
    for (PieceCode type = PAWN; type <= KING; ++type)
        changed |= before.type[type] ^ after.type[type];
    Rows added, removed;
    for (PieceCode type = PAWN; type <= KING; ++type) {
        if (!((before.type[type] | after.type[type]) & changed)) continue;
        for (int32_t colour = 0; colour < 2; ++colour) {
            const Bitboard was = before.colour[colour] & before.type[type];
            const Bitboard is = after.colour[colour] & after.type[type];
            note(w, removed, colour, type, was & ~is);
            note(w, added, colour, type, is & ~was);
        }
    }
    for (int32_t side = 0; side < 2; ++side)
        net_kernels().accumulate(from.side[side], to.side[side], added.row[side], added.count,
                                 removed.row[side], removed.count);
}

int32_t net_output(const NetWeights &w, const NetAccumulator &acc, int32_t to_move, int32_t men) {
    const int32_t bucket = net_bucket(men);
    const int32_t sum =
        net_kernels().output(acc.side[to_move], acc.side[1 - to_move], w.output[bucket]);
    const int64_t total = int64_t{sum} + w.output_bias[bucket];
    return static_cast<int32_t>(total * NET_CENTIPAWNS / (NET_CLIP * NET_OUTPUT_SCALE));
}
