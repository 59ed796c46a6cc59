#include "eval/strong_net.h"

#include <algorithm>

#include "movegen/bitboard.h"

namespace {

// Adds a man's input to both sides' layers, or takes it away.
template <bool ADD>
void change_input(const NetWeights &w, NetAccumulator &acc, int32_t colour, PieceCode type,
                  int32_t square) {
    for (int32_t side = 0; side < 2; ++side) {
        const int16_t *row = w.input[net_input(side, colour, type, square)];
        int16_t *v = acc.side[side];
        for (int32_t i = 0; i < NET_HIDDEN; ++i)
            v[i] = static_cast<int16_t>(ADD ? v[i] + row[i] : v[i] - row[i]);
    }
}

} // namespace

void net_refresh(const NetWeights &w, const BoardBits &bits, NetAccumulator &acc) {
    for (int32_t side = 0; side < 2; ++side)
        std::copy(w.input_bias, w.input_bias + NET_HIDDEN, acc.side[side]);
    for (int32_t colour = 0; colour < 2; ++colour)
        for (PieceCode type = PAWN; type <= KING; ++type)
            for (Bitboard b = bits.colour[colour] & bits.type[type]; b; b &= b - 1)
                change_input<true>(w, acc, colour, type, lowest_square(b));
}

void net_update(const NetWeights &w, const BoardBits &before, const BoardBits &after,
                const NetAccumulator &from, NetAccumulator &to) {
    to = from;
    for (int32_t colour = 0; colour < 2; ++colour)
        for (PieceCode type = PAWN; type <= KING; ++type) {
            const Bitboard was = before.colour[colour] & before.type[type];
            const Bitboard is = after.colour[colour] & after.type[type];
            for (Bitboard b = was & ~is; b; b &= b - 1)
                change_input<false>(w, to, colour, type, lowest_square(b));
            for (Bitboard b = is & ~was; b; b &= b - 1)
                change_input<true>(w, to, colour, type, lowest_square(b));
        }
}

int32_t net_output(const NetWeights &w, const NetAccumulator &acc, int32_t to_move, int32_t men) {
    const int32_t bucket = net_bucket(men);
    int32_t sum = 0;
    for (int32_t half = 0; half < 2; ++half) {
        const int16_t *v = acc.side[half == 0 ? to_move : 1 - to_move];
        const int16_t *out = w.output[bucket] + half * NET_HIDDEN;
        for (int32_t i = 0; i < NET_HIDDEN; ++i)
            sum += std::clamp<int32_t>(v[i], 0, NET_CLIP) * out[i];
    }
    const int64_t total = int64_t{sum} + w.output_bias[bucket];
    return static_cast<int32_t>(total * NET_CENTIPAWNS / (NET_CLIP * NET_OUTPUT_SCALE));
}
