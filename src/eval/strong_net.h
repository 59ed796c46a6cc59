#pragma once

#include <cstdint>

#include "board/piece.h"
#include "eval/net_shape.h"

// A small network that scores a board from the men on their squares: one
// input per (own or enemy, type, square) as seen by each side, a hidden layer
// per side that a move changes only a little, and one output, whose weights
// depend on how many men are left. The hidden width (NET_HIDDEN) and the
// activation (NET_ACTIVATION) are the network file's: the build writes them
// into eval/net_shape.h.
constexpr int32_t NET_INPUTS = 768;
static_assert(NET_HIDDEN > 0 && NET_HIDDEN % 16 == 0, "the hidden width must be a multiple of 16");
// Hidden values are clipped to [0, NET_CLIP], and with the squared activation
// squared too (the output then divides by NET_CLIP once more); the output's
// weights are scaled by NET_OUTPUT_SCALE, and the output reads NET_CENTIPAWNS
// per unit.
constexpr int32_t NET_CLIPPED_RELU = 0, NET_SQUARED_CLIPPED_RELU = 1;
static_assert(NET_ACTIVATION == NET_CLIPPED_RELU || NET_ACTIVATION == NET_SQUARED_CLIPPED_RELU,
              "unknown activation");
// With the squared activation a clipped value times an output weight must fit
// an int16: the output weights stay within ±NET_SQUARED_WEIGHT_LIMIT.
constexpr int32_t NET_SQUARED_WEIGHT_LIMIT = 127;
constexpr int32_t NET_CLIP = 255;
constexpr int32_t NET_OUTPUT_SCALE = 64;
constexpr int32_t NET_CENTIPAWNS = 400;
constexpr int32_t NET_BUCKETS = 8;

// Which output weights a board with this many men reads.
constexpr int32_t net_bucket(int32_t men) {
    return (men - 1) / 4 < NET_BUCKETS - 1 ? (men - 1) / 4 : NET_BUCKETS - 1;
}

// Aligned so that each row starts on a vector's boundary.
struct alignas(32) NetWeights {
    int16_t input[NET_INPUTS][NET_HIDDEN];
    int16_t input_bias[NET_HIDDEN];
    int16_t output[NET_BUCKETS][2 * NET_HIDDEN]; // the side to move's half first
    int32_t output_bias[NET_BUCKETS];
};

// The shipped network, which the build makes from the one file in src/eval/nets
// (cmake/embed_net.cmake).
extern const NetWeights strong_net_weights;

// The input a man of `colour` (0 White, 1 Black) and `type` on `square` feeds,
// as seen by `side`: the board is turned over for Black.
constexpr int32_t net_input(int32_t side, int32_t colour, PieceCode type, int32_t square) {
    return (colour == side ? 0 : 384) + (type - 1) * 64 + (side == 0 ? square : square ^ 7);
}

// Both sides' hidden layers for one board.
struct NetAccumulator {
    alignas(32) int16_t side[2][NET_HIDDEN];
};

void net_refresh(const NetWeights &w, const BoardBits &bits, NetAccumulator &acc);
// `to` is `from` moved on from the board `before` to the board `after`.
void net_update(const NetWeights &w, const BoardBits &before, const BoardBits &after,
                const NetAccumulator &from, NetAccumulator &to);
// The score for the side to move (0 White, 1 Black) with `men` on the board,
// in centipawns.
int32_t net_output(const NetWeights &w, const NetAccumulator &acc, int32_t to_move, int32_t men);
// The same from the sum of the output's kernel (net_kernels.h) for `activation`
// and the bucket's bias.
int32_t net_centipawns(int32_t activation, int32_t sum, int32_t bias);

// The code the functions above run: plain integer code, or the processor's
// vector instructions, which give the same results to the bit. The fastest
// that this build and processor have is taken at start-up.
enum class NetPath { PLAIN, SSE2, AVX2 };
bool net_path_supported(NetPath path);
NetPath net_path();
// Runs `path` from now on, so that tests can compare the paths; false, and
// nothing changed, if it is not supported.
bool net_use_path(NetPath path);
