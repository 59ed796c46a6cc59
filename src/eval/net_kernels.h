#pragma once

#include <cstdint>

#include "eval/strong_net.h"

// The network's inner loops: plain integer code, the reference, and on x86-64
// vector code too. Every set gives the same results to the bit.
//
// SSE2 is in every x86-64 processor. AVX2 is built for x86-64 too, in
// functions of its own, and taken only where the processor has it. On Windows
// the compiler cannot keep the 32-byte values it spills aligned on the stack,
// so AVX2 is built there only where the assembler writes every aligned vector
// move of those functions as an unaligned one (VASKEL_UNALIGNED_VECTOR_MOVES,
// which CMakeLists.txt sets when it can).
#if defined(__x86_64__)
#define VASKEL_NET_SSE2 1
#if !defined(_WIN32) || defined(VASKEL_UNALIGNED_VECTOR_MOVES)
#define VASKEL_NET_AVX2 1
#endif
#endif

// Each function takes the layer's width, a multiple of 16, so that tests can
// run any width whatever the build's network.
struct NetKernels {
    // One side's hidden layer: `to` is `from` with the `hidden`-long rows
    // `added` added and `removed` taken away, each sum wrapping as an int16.
    void (*accumulate)(int32_t hidden, const int16_t *from, int16_t *to,
                       const int16_t *const *added, int32_t added_count,
                       const int16_t *const *removed, int32_t removed_count);
    // The output before its bias: `us` then `them`, each value clipped to
    // [0, NET_CLIP], times the 2 * `hidden` `weights`; the sum wraps as an int32.
    int32_t (*output)(int32_t hidden, const int16_t *us, const int16_t *them,
                      const int16_t *weights);
    // The same with each clipped value c taken as c * c: (c * weight) as an
    // int16, times c. Weights within ±NET_SQUARED_WEIGHT_LIMIT never wrap.
    int32_t (*output_squared)(int32_t hidden, const int16_t *us, const int16_t *them,
                              const int16_t *weights);
};

extern const NetKernels NET_PLAIN_KERNELS;
#ifdef VASKEL_NET_SSE2
extern const NetKernels NET_SSE2_KERNELS;
#endif
#ifdef VASKEL_NET_AVX2
extern const NetKernels NET_AVX2_KERNELS;
#endif

// The set the network's functions use (net_use_path).
const NetKernels &net_kernels();
