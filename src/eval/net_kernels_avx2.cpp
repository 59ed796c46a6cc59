/*
 * Runs the network's loops on 256-bit registers, sixteen int16 values at a time. accumulate walks
 * the layer in slices and carries each slice through all the rows before storing it, which spares
 * a load and store per row. Both output functions share output_of, whose flag is settled at
 * compile time. The table at the end is the way in for other code.
 */
#include "eval/net_kernels.h"

#ifdef VASKEL_NET_AVX2

#include <immintrin.h>

// Built for AVX2 function by function, so that the rest of the program runs on
// any x86-64; net_kernels takes these only where the processor has AVX2.
#define VASKEL_AVX2 __attribute__((target("avx2")))

namespace {

constexpr int32_t LANES = 16;
// The layer is carried through the rows a slice of REGISTERS registers at a
// time, and what is left of it one register at a time.
constexpr int32_t REGISTERS = 8;

// The unaligned load puts no demand on where the callers' arrays start.
VASKEL_AVX2 __m256i load(const int16_t *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// COUNT is a template argument so that the inner loops have a fixed length and the values can stay
// in registers between rows.
template <int32_t COUNT>
VASKEL_AVX2 void accumulate_slice(int32_t base, const int16_t *from, int16_t *to,
                                  const int16_t *const *added, int32_t added_count,
                                  const int16_t *const *removed, int32_t removed_count) {
    __m256i v[COUNT];
    for (int32_t r = 0; r < COUNT; ++r)
        v[r] = load(from + base + r * LANES);
    // Additions and subtractions wrap, so the order of the rows does not affect the result.
    for (int32_t k = 0; k < removed_count; ++k)
        for (int32_t r = 0; r < COUNT; ++r)
            v[r] = _mm256_sub_epi16(v[r], load(removed[k] + base + r * LANES));
    for (int32_t k = 0; k < added_count; ++k)
        for (int32_t r = 0; r < COUNT; ++r)
            v[r] = _mm256_add_epi16(v[r], load(added[k] + base + r * LANES));
    for (int32_t r = 0; r < COUNT; ++r)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + base + r * LANES), v[r]);
}

VASKEL_AVX2 void accumulate(int32_t hidden, const int16_t *from, int16_t *to,
                            const int16_t *const *added, int32_t added_count,
                            const int16_t *const *removed, int32_t removed_count) {
    int32_t base = 0;
    // A full slice is 8 * 16 = 128 values. A width of 144 takes one slice and then one single
    // register at base 128; a width that is no multiple of 16 would run past the end.
    for (; base + REGISTERS * LANES <= hidden; base += REGISTERS * LANES)
        accumulate_slice<REGISTERS>(base, from, to, added, added_count, removed, removed_count);
    for (; base < hidden; base += LANES)
        accumulate_slice<1>(base, from, to, added, added_count, removed, removed_count);
}

template <bool SQUARED>
VASKEL_AVX2 int32_t output_of(int32_t hidden, const int16_t *us, const int16_t *them,
                              const int16_t *weights) {
    const __m256i zero = _mm256_setzero_si256(), clip = _mm256_set1_epi16(NET_CLIP);
    __m256i sum = zero;
    for (int32_t half = 0; half < 2; ++half) {
        const int16_t *v = half == 0 ? us : them;
        const int16_t *w = weights + half * hidden;
        for (int32_t i = 0; i < hidden; i += LANES) {
            const __m256i c = _mm256_min_epi16(_mm256_max_epi16(load(v + i), zero), clip);
            // The low 16 bits of c * weight are kept, which is the int16 wrap the plain code makes
            // with a cast.
            const __m256i product = SQUARED ? _mm256_mullo_epi16(c, load(w + i)) : load(w + i);
            // madd multiplies int16 pairs and adds neighbours, giving eight int32 sums, so the
            // products themselves are not cut to 16 bits.
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(c, product));
        }
    }
    // The upper four sums are folded onto the lower four, then halves and neighbours are added
    // until lane 0 holds the total.
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4e));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xb1));
    return _mm_cvtsi128_si32(s);
}

VASKEL_AVX2 int32_t output(int32_t hidden, const int16_t *us, const int16_t *them,
                           const int16_t *weights) {
    return output_of<false>(hidden, us, them, weights);
}

VASKEL_AVX2 int32_t output_squared(int32_t hidden, const int16_t *us, const int16_t *them,
                                   const int16_t *weights) {
    return output_of<true>(hidden, us, them, weights);
}

} // namespace

const NetKernels NET_AVX2_KERNELS = {accumulate, output, output_squared};

#endif
