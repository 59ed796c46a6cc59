#include <gtest/gtest.h>

#include <cstdint>

#include "search/bench.h"
#include "support/session.h"

// The bench's node total is the signature of what perft and the search visit:
// any change to move generation, order, evaluation or pruning moves it.
TEST(Bench, NodeTotalIsTheEnginesSignature) {
    const auto engine = make_engine();
    uint64_t total = 0;
    for (const BenchResult &r : run_bench_jobs(engine->search, engine->position))
        total += r.nodes;
    EXPECT_EQ(total, 11576746u);
}

// The same for the strong search's jobs, with a total of their own.
TEST(Bench, StrongNodeTotalIsTheStrongSearchsSignature) {
    Position position;
    uint64_t total = 0;
    for (const BenchResult &r : run_strong_bench_jobs(position))
        total += r.nodes;
    EXPECT_EQ(total, 423433u);
}
