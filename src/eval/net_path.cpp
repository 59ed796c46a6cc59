#include "eval/net_kernels.h"

namespace {

// The set for `path`, or null where this build or processor has none.
const NetKernels *kernels_of(NetPath path) {
    switch (path) {
    case NetPath::PLAIN:
        return &NET_PLAIN_KERNELS;
    case NetPath::SSE2:
#ifdef VASKEL_NET_SSE2
        return &NET_SSE2_KERNELS;
#else
        return nullptr;
#endif
    case NetPath::AVX2:
#ifdef VASKEL_NET_AVX2
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? &NET_AVX2_KERNELS : nullptr;
#else
        return nullptr;
#endif
    }
    return nullptr;
}

// Plain until start-up has asked the processor, so that code run before then
// works too.
NetPath active_path = NetPath::PLAIN;
const NetKernels *active = &NET_PLAIN_KERNELS;

// Each path is faster than the one before it: the last supported one stays.
struct TakeTheFastest {
    TakeTheFastest() {
        for (NetPath path : {NetPath::SSE2, NetPath::AVX2})
            net_use_path(path);
    }
} take_the_fastest;

} // namespace

const NetKernels &net_kernels() {
    return *active;
}

bool net_path_supported(NetPath path) {
    return kernels_of(path) != nullptr;
}

NetPath net_path() {
    return active_path;
}

bool net_use_path(NetPath path) {
    const NetKernels *kernels = kernels_of(path);
    if (!kernels) return false;
    active_path = path;
    active = kernels;
    return true;
}
