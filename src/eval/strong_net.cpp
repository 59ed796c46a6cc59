/*
 * Scores a board from two running sums, one as each side sees it, of the input rows of the men
 * standing on it. net_refresh builds both sums from the bias and a whole board, while net_update
 * takes an existing pair and applies just the rows that differ between two boards. net_output then
 * reads the pair, the side to move first, and net_centipawns turns the raw sum into a score. An
 * accumulator therefore has to match its board before it is updated or read.
 */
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

// Each square yields one row per side, so a single count serves both lists. The rows are pointers
// into the weights and nothing is copied.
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
        net_kernels().accumulate(NET_HIDDEN, w.input_bias, acc.side[side], men.row[side], men.count,
                                 nullptr, 0);
}

void net_update(const NetWeights &w, const BoardBits &before, const BoardBits &after,
                const NetAccumulator &from, NetAccumulator &to) {
    // The squares whose man changed, so that the types no move touched are passed over.
    Bitboard changed = (before.colour[0] ^ after.colour[0]) | (before.colour[1] ^ after.colour[1]);
    // The colour sets alone miss a square where a man gives way to another type of the same
    // colour.
    for (PieceCode type = PAWN; type <= KING; ++type)
        changed |= before.type[type] ^ after.type[type];
    Rows added, removed;
    for (PieceCode type = PAWN; type <= KING; ++type) {
        // A type with no man on a changed square, before or after, has no rows to swap.
        if (!((before.type[type] | after.type[type]) & changed)) continue;
        for (int32_t colour = 0; colour < 2; ++colour) {
            const Bitboard was = before.colour[colour] & before.type[type];
            const Bitboard is = after.colour[colour] & after.type[type];
            // A capture, for instance, removes two rows per side, the mover's old square and the
            // captured man's, and adds one for the mover's new square.
            note(w, removed, colour, type, was & ~is);
            note(w, added, colour, type, is & ~was);
        }
    }
    for (int32_t side = 0; side < 2; ++side)
        net_kernels().accumulate(NET_HIDDEN, from.side[side], to.side[side], added.row[side],
                                 added.count, removed.row[side], removed.count);
}

int32_t net_output(const NetWeights &w, const NetAccumulator &acc, int32_t to_move, int32_t men) {
    const int32_t bucket = net_bucket(men);
    const int16_t *us = acc.side[to_move], *them = acc.side[1 - to_move];
    const int32_t sum = NET_ACTIVATION == NET_SQUARED_CLIPPED_RELU
                            ? net_kernels().output_squared(NET_HIDDEN, us, them, w.output[bucket])
                            : net_kernels().output(NET_HIDDEN, us, them, w.output[bucket]);
    return net_centipawns(NET_ACTIVATION, sum, w.output_bias[bucket]);
}

int32_t net_centipawns(int32_t activation, int32_t sum, int32_t bias) {
    // The squared values are scaled by NET_CLIP twice.
    const int64_t scaled = activation == NET_SQUARED_CLIPPED_RELU ? sum / NET_CLIP : sum;
    // The product is taken in 64 bits, and the division cuts toward zero. With no bias, a scaled
    // sum of 16320 (255 * 64) gives 400 centipawns, and 8160 gives 200.
    return static_cast<int32_t>((scaled + bias) * NET_CENTIPAWNS / (NET_CLIP * NET_OUTPUT_SCALE));
}
