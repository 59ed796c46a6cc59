#include "eval/net_kernels.h"

#ifdef VASKEL_NET_AVX2

#include <immintrin.h>

// Built for AVX2 function by function, so that the rest of the program runs on
// any x86-64; net_kernels takes these only where the processor has AVX2.
#define VASKEL_AVX2 __attribute__((target("avx2")))

namespace {

constexpr int32_t LANES = 16;
// The layer is carried through the rows a slice at a time, each slice in
// this many registers.
constexpr int32_t REGISTERS = 8;
constexpr int32_t SLICE = LANES * REGISTERS;
static_assert(NET_HIDDEN % SLICE == 0, "the hidden layer must be whole slices");

VASKEL_AVX2 __m256i load(const int16_t *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

VASKEL_AVX2 void accumulate(const int16_t *from, int16_t *to, const int16_t *const *added,
                            int32_t added_count, const int16_t *const *removed,
                            int32_t removed_count) {
    for (int32_t base = 0; base < NET_HIDDEN; base += SLICE) {
        __m256i v[REGISTERS];
        for (int32_t r = 0; r < REGISTERS; ++r)
            v[r] = load(from + base + r * LANES);
        for (int32_t k = 0; k < removed_count; ++k)
            for (int32_t r = 0; r < REGISTERS; ++r)
                v[r] = _mm256_sub_epi16(v[r], load(removed[k] + base + r * LANES));
        for (int32_t k = 0; k < added_count; ++k)
            for (int32_t r = 0; r < REGISTERS; ++r)
                v[r] = _mm256_add_epi16(v[r], load(added[k] + base + r * LANES));
        for (int32_t r = 0; r < REGISTERS; ++r)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + base + r * LANES), v[r]);
    }
}

VASKEL_AVX2 int32_t output(const int16_t *us, const int16_t *them, const int16_t *weights) {
    const __m256i zero = _mm256_setzero_si256(), clip = _mm256_set1_epi16(NET_CLIP);
    __m256i sum = zero;
    for (int32_t half = 0; half < 2; ++half) {
        const int16_t *v = half == 0 ? us : them;
        const int16_t *w = weights + half * NET_HIDDEN;
        for (int32_t i = 0; i < NET_HIDDEN; i += LANES) {
            const __m256i clipped = _mm256_min_epi16(_mm256_max_epi16(load(v + i), zero), clip);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(clipped, load(w + i)));
        }
    }
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4e));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xb1));
    return _mm_cvtsi128_si32(s);
}

} // namespace

const NetKernels NET_AVX2_KERNELS = {accumulate, output};

#endif
