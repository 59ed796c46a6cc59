/*
 * Computes the network's loops one value at a time, and so defines the results that the vector
 * sets must match, wrapping included.
 */
#include <algorithm>

#include "eval/net_kernels.h"

namespace {

void accumulate(int32_t hidden, const int16_t *from, int16_t *to, const int16_t *const *added,
                int32_t added_count, const int16_t *const *removed, int32_t removed_count) {
    std::copy(from, from + hidden, to);
    // The arithmetic is done in int and then narrowed, so 32767 + 1 becomes -32768 as in an int16
    // lane.
    for (int32_t k = 0; k < removed_count; ++k)
        for (int32_t i = 0; i < hidden; ++i)
            to[i] = static_cast<int16_t>(to[i] - removed[k][i]);
    for (int32_t k = 0; k < added_count; ++k)
        for (int32_t i = 0; i < hidden; ++i)
            to[i] = static_cast<int16_t>(to[i] + added[k][i]);
}

int32_t clipped(int16_t v) {
    return std::clamp<int32_t>(v, 0, NET_CLIP);
}

// Sums wrap as the vector code's int32 lanes do.
int32_t output(int32_t hidden, const int16_t *us, const int16_t *them, const int16_t *weights) {
    // The sum is unsigned because signed overflow is undefined in C++, while unsigned addition
    // wraps.
    uint32_t sum = 0;
    for (int32_t i = 0; i < hidden; ++i)
        sum += static_cast<uint32_t>(clipped(us[i]) * weights[i]);
    for (int32_t i = 0; i < hidden; ++i)
        sum += static_cast<uint32_t>(clipped(them[i]) * weights[hidden + i]);
    return static_cast<int32_t>(sum);
}

int32_t output_squared(int32_t hidden, const int16_t *us, const int16_t *them,
                       const int16_t *weights) {
    uint32_t sum = 0;
    for (int32_t half = 0; half < 2; ++half) {
        const int16_t *v = half == 0 ? us : them;
        const int16_t *w = weights + half * hidden;
        for (int32_t i = 0; i < hidden; ++i) {
            const int32_t c = clipped(v[i]);
            // The inner cast must come before the second multiplication: a product of 40000 turns
            // into -25536 and is then multiplied by c. Dropping it would part from the vector code
            // for large weights.
            sum += static_cast<uint32_t>(static_cast<int16_t>(c * w[i]) * c);
        }
    }
    return static_cast<int32_t>(sum);
}

} // namespace

const NetKernels NET_PLAIN_KERNELS = {accumulate, output, output_squared};
