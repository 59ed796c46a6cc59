/*
 * Runs the network's loops on 128-bit registers, eight int16 values at a time, with instructions
 * that x86-64 processors have as standard. The layer is updated slice by slice, and output_of
 * serves both the plain and the squared output before sum_lanes reduces its four partial sums to
 * one.
 */
#include "eval/net_kernels.h"

#ifdef VASKEL_NET_SSE2

#include <emmintrin.h>

namespace {

constexpr int32_t LANES = 8;
// The layer is carried through the rows a slice of REGISTERS registers at a
// time, and what is left of it one register at a time.
constexpr int32_t REGISTERS = 8;

// Rows and layers may start at addresses that are not multiples of 16, since the load is an
// unaligned one.
__m128i load(const int16_t *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

template <int32_t COUNT>
void accumulate_slice(int32_t base, const int16_t *from, int16_t *to, const int16_t *const *added,
                      int32_t added_count, const int16_t *const *removed, int32_t removed_count) {
    // The slice is read from `from` once and written to `to` once, however many rows there are
    // between.
    __m128i v[COUNT];
    for (int32_t r = 0; r < COUNT; ++r)
        v[r] = load(from + base + r * LANES);
    for (int32_t k = 0; k < removed_count; ++k)
        for (int32_t r = 0; r < COUNT; ++r)
            v[r] = _mm_sub_epi16(v[r], load(removed[k] + base + r * LANES));
    for (int32_t k = 0; k < added_count; ++k)
        for (int32_t r = 0; r < COUNT; ++r)
            v[r] = _mm_add_epi16(v[r], load(added[k] + base + r * LANES));
    for (int32_t r = 0; r < COUNT; ++r)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + base + r * LANES), v[r]);
}

void accumulate(int32_t hidden, const int16_t *from, int16_t *to, const int16_t *const *added,
                int32_t added_count, const int16_t *const *removed, int32_t removed_count) {
    int32_t base = 0;
    // A full slice is 8 * 8 = 64 values. A width of 80 takes one slice, then single registers at
    // base 64 and 72.
    for (; base + REGISTERS * LANES <= hidden; base += REGISTERS * LANES)
        accumulate_slice<REGISTERS>(base, from, to, added, added_count, removed, removed_count);
    for (; base < hidden; base += LANES)
        accumulate_slice<1>(base, from, to, added, added_count, removed, removed_count);
}

// Swaps the halves and adds, then swaps neighbours and adds: 1, 2, 3, 4 becomes 4, 6, 4, 6 and
// then 10 in each lane, of which the lowest is returned.
int32_t sum_lanes(__m128i sum) {
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4e));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xb1));
    return _mm_cvtsi128_si32(sum);
}

template <bool SQUARED>
int32_t output_of(int32_t hidden, const int16_t *us, const int16_t *them, const int16_t *weights) {
    const __m128i zero = _mm_setzero_si128(), clip = _mm_set1_epi16(NET_CLIP);
    __m128i sum = zero;
    for (int32_t half = 0; half < 2; ++half) {
        const int16_t *v = half == 0 ? us : them;
        // The weights lie in two runs of `hidden` values, the first for `us` and the second for
        // `them`, so swapping the two arguments changes the result.
        const int16_t *w = weights + half * hidden;
        for (int32_t i = 0; i < hidden; i += LANES) {
            // The clip comes before the multiplication, so c is not negative and a negative layer
            // value adds nothing.
            const __m128i c = _mm_min_epi16(_mm_max_epi16(load(v + i), zero), clip);
            const __m128i product = SQUARED ? _mm_mullo_epi16(c, load(w + i)) : load(w + i);
            // One c goes into the product beforehand and the other is applied here, giving c *
            // weight * c when SQUARED.
            sum = _mm_add_epi32(sum, _mm_madd_epi16(c, product));
        }
    }
    return sum_lanes(sum);
}

int32_t output(int32_t hidden, const int16_t *us, const int16_t *them, const int16_t *weights) {
    return output_of<false>(hidden, us, them, weights);
}

int32_t output_squared(int32_t hidden, const int16_t *us, const int16_t *them,
                       const int16_t *weights) {
    return output_of<true>(hidden, us, them, weights);
}

} // namespace

// The entries follow the order of NetKernels' fields. The last two have the same signature, so the
// compiler would not notice a swap.
const NetKernels NET_SSE2_KERNELS = {accumulate, output, output_squared};

#endif
