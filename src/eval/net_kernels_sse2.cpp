#include "eval/net_kernels.h"

#ifdef VASKEL_NET_SSE2

#include <emmintrin.h>

namespace {

constexpr int32_t LANES = 8;
// The layer is carried through the rows a slice at a time, each slice in
// this many registers.
constexpr int32_t REGISTERS = 8;
constexpr int32_t SLICE = LANES * REGISTERS;
static_assert(NET_HIDDEN % SLICE == 0, "the hidden layer must be whole slices");

__m128i load(const int16_t *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

void accumulate(const int16_t *from, int16_t *to, const int16_t *const *added, int32_t added_count,
                const int16_t *const *removed, int32_t removed_count) {
    for (int32_t base = 0; base < NET_HIDDEN; base += SLICE) {
        __m128i v[REGISTERS];
        for (int32_t r = 0; r < REGISTERS; ++r)
            v[r] = load(from + base + r * LANES);
        for (int32_t k = 0; k < removed_count; ++k)
            for (int32_t r = 0; r < REGISTERS; ++r)
                v[r] = _mm_sub_epi16(v[r], load(removed[k] + base + r * LANES));
        for (int32_t k = 0; k < added_count; ++k)
            for (int32_t r = 0; r < REGISTERS; ++r)
                v[r] = _mm_add_epi16(v[r], load(added[k] + base + r * LANES));
        for (int32_t r = 0; r < REGISTERS; ++r)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + base + r * LANES), v[r]);
    }
}

int32_t output(const int16_t *us, const int16_t *them, const int16_t *weights) {
    const __m128i zero = _mm_setzero_si128(), clip = _mm_set1_epi16(NET_CLIP);
    __m128i sum = zero;
    for (int32_t half = 0; half < 2; ++half) {
        const int16_t *v = half == 0 ? us : them;
        const int16_t *w = weights + half * NET_HIDDEN;
        for (int32_t i = 0; i < NET_HIDDEN; i += LANES) {
            const __m128i clipped = _mm_min_epi16(_mm_max_epi16(load(v + i), zero), clip);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(clipped, load(w + i)));
        }
    }
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4e));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xb1));
    return _mm_cvtsi128_si32(sum);
}

} // namespace

const NetKernels NET_SSE2_KERNELS = {accumulate, output};

#endif
