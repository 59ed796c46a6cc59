#pragma once

// What the threads of one strong search share besides the table: the word to
// stop, the moment the clock runs out, each thread's node count, and each
// thread's best line of its last finished iteration. Thread 0 is the one that
// polls and reports.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "search/strong_result.h"

class StrongTeam {
  public:
    explicit StrongTeam(size_t threads) : members_(new Member[threads]), size_(threads) {}

    void stop() { stop_.store(true, std::memory_order_relaxed); }
    bool stopped() const { return stop_.load(std::memory_order_relaxed); }

    // The clock (clock_ms) at which the search must end; thread 0 sets it once
    // its clock runs (not while it ponders). Every thread keeps it: thread 0 may
    // wait long for a processor while many others search.
    void set_deadline(uint32_t ms) {
        deadline_ms_.store(ms, std::memory_order_relaxed);
        timed_.store(true, std::memory_order_release);
    }
    // Whether the search is to end: the word was given, or the deadline has
    // passed, which gives it.
    bool should_stop();

    void publish_nodes(size_t thread, uint64_t nodes) {
        members_[thread].nodes.store(nodes, std::memory_order_relaxed);
    }
    // Every other thread's nodes as last published.
    uint64_t nodes_of_others(size_t thread) const;

    // Written only by its thread while it searches; read by thread 0 once the
    // others have finished. Depth 0: no iteration finished.
    StrongIteration &line(size_t thread) { return members_[thread].line; }
    // The helper (from 1) whose line is deeper than `depth`, or as deep with a
    // score above `score`, the deepest and best such; 0 when none is.
    size_t better_helper(int32_t depth, StrongScore score) const;

  private:
    // A line of its own for each counter, which its thread writes often.
    struct alignas(64) Member {
        std::atomic<uint64_t> nodes{0};
        StrongIteration line;
    };
    std::atomic<bool> stop_{false};
    std::atomic<bool> timed_{false};
    std::atomic<uint32_t> deadline_ms_{0};
    std::unique_ptr<Member[]> members_;
    size_t size_;
};

// Whether the first score is better for the side to move than the second.
bool better_score(const StrongScore &a, const StrongScore &b);
