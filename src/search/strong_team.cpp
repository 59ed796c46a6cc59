#include "search/strong_team.h"

#include "platform/platform.h"

bool StrongTeam::should_stop() {
    if (stopped()) return true;
    if (!timed_.load(std::memory_order_acquire)) return false;
    // A signed difference keeps the test right when the clock wraps.
    if (static_cast<int32_t>(clock_ms() - deadline_ms_.load(std::memory_order_relaxed)) < 0)
        return false;
    stop();
    return true;
}

uint64_t StrongTeam::nodes_of_others(size_t thread) const {
    uint64_t sum = 0;
    for (size_t i = 0; i < size_; ++i)
        if (i != thread) sum += members_[i].nodes.load(std::memory_order_relaxed);
    return sum;
}

size_t StrongTeam::better_helper(int32_t depth, StrongScore score) const {
    size_t best = 0;
    for (size_t i = 1; i < size_; ++i) {
        const StrongIteration &it = members_[i].line;
        if (it.depth == 0 || it.pv.empty()) continue;
        // The parameters hold the best so far, so a later helper must beat the last one taken; a
        // full tie keeps the lower index.
        if (it.depth > depth || (it.depth == depth && better_score(it.score, score))) {
            best = i;
            depth = it.depth;
            score = it.score;
        }
    }
    return best;
}

// Mating beats any centipawn score, the sooner the better; being mated loses to
// any, the later the better.
bool better_score(const StrongScore &a, const StrongScore &b) {
    const auto rank = [](const StrongScore &s) -> int64_t {
        if (!s.mate) return s.value;
        // A mate value of 2 ranks 2^40 - 2, above 5; -5 ranks -2^40 + 5, above -2.
        return s.value > 0 ? (int64_t{1} << 40) - s.value : -(int64_t{1} << 40) - s.value;
    };
    return rank(a) > rank(b);
}
