#include <algorithm>

#include "eval/net_kernels.h"

namespace {

void accumulate(const int16_t *from, int16_t *to, const int16_t *const *added, int32_t added_count,
                const int16_t *const *removed, int32_t removed_count) {
    std::copy(from, from + NET_HIDDEN, to);
    for (int32_t k = 0; k < removed_count; ++k)
        for (int32_t i = 0; i < NET_HIDDEN; ++i)
            to[i] = static_cast<int16_t>(to[i] - removed[k][i]);
    for (int32_t k = 0; k < added_count; ++k)
        for (int32_t i = 0; i < NET_HIDDEN; ++i)
            to[i] = static_cast<int16_t>(to[i] + added[k][i]);
}

int32_t output(const int16_t *us, const int16_t *them, const int16_t *weights) {
    int32_t sum = 0;
    for (int32_t i = 0; i < NET_HIDDEN; ++i)
        sum += std::clamp<int32_t>(us[i], 0, NET_CLIP) * weights[i];
    for (int32_t i = 0; i < NET_HIDDEN; ++i)
        sum += std::clamp<int32_t>(them[i], 0, NET_CLIP) * weights[NET_HIDDEN + i];
    return sum;
}

} // namespace

const NetKernels NET_PLAIN_KERNELS = {accumulate, output};
