// The strong search on several threads: the shared table's entries stay whole,
// the calling thread alone reports, limits count every thread, and one thread
// searches as before.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "movegen/move_list.h"
#include "protocol/dialect.h"
#include "search/hash_table.h"
#include "search/strong_search.h"
#include "support/mate_positions.h"

namespace {

class Recorder : public StrongReporter {
  public:
    void iteration_done(const StrongIteration &it) override {
        iterations.push_back(it);
        threads.insert(std::this_thread::get_id());
    }
    void root_move_started(const StrongRootMove &) override {
        threads.insert(std::this_thread::get_id());
    }
    void search_finished(const StrongFinished &) override {
        ++finish_count;
        threads.insert(std::this_thread::get_id());
    }
    std::vector<StrongIteration> iterations;
    std::set<std::thread::id> threads;
    int finish_count = 0;
};

class NeverStop : public StrongPoll {
  public:
    PollAnswer poll() override { return PollAnswer::GO_ON; }
};

StrongResult search_fen(StrongEngine &engine, const std::string &fen, const StrongLimits &limits,
                        Recorder &recorder) {
    Position position;
    load_fen(position, fen);
    NeverStop poll;
    return strong_search(engine, position, {}, limits, recorder, poll);
}

const char *const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8";

} // namespace

// Each slot's data words carry their key's mark: a reader that met a slot half
// written by another thread would see a mark that does not fit the key.
TEST(StrongThreads, TableEntriesAreReadWholeOrNotAtAll) {
    HashTable table(1);
    // Keys sharing their high half share a bucket: the threads fight over its four slots.
    const auto key_of = [](uint32_t n) { return 0xABCD000000000000ull | (n * 0x9E3779B1ull); };
    const auto mark = [](uint64_t key) { return static_cast<int32_t>(key & 0x3FFF); };
    std::atomic<int> mismatches{0}, hits{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < 20000; ++i) {
                const uint64_t key = key_of((i * 7 + t) % 12);
                table.store(key, static_cast<int32_t>(i % 1000), mark(key),
                            static_cast<uint16_t>(mark(key)), static_cast<int32_t>(i % 20),
                            Bound::EXACT);
                if (const std::optional<HashEntry> e = table.probe(key_of((i * 5 + t) % 12))) {
                    ++hits;
                    if (e->static_eval != mark(e->key) || e->move != mark(e->key)) ++mismatches;
                }
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GT(hits.load(), 0);
}

// Mates keep their exact distance on four threads; every report, and the one
// end of the search, come from the calling thread. The threads fill the table
// in another order each time: when a pruned quiet check hid Black's mate in
// three, only a few searches in a hundred missed it. So each position is
// searched a dozen times, to depths 8 to 10, each from an empty table: a miss
// mostly left entries that hid the mate from the next search too.
TEST(StrongThreads, MatesAreExactAndOnlyTheCallingThreadReports) {
    StrongEngine engine(4);
    engine.set_threads(4);
    for (int32_t round = 0; round < 12; ++round)
        for (const MatePosition &c : MATE_POSITIONS) {
            engine.new_game();
            Recorder recorder;
            StrongLimits limits;
            limits.depth = 8 + round % 3;
            const StrongResult r = search_fen(engine, c.fen, limits, recorder);
            ASSERT_TRUE(r.has_best) << c.fen;
            EXPECT_TRUE(r.score.mate) << c.fen << " to depth " << limits.depth;
            EXPECT_EQ(r.score.value, c.moves) << c.fen << " to depth " << limits.depth;
            EXPECT_EQ(recorder.finish_count, 1);
            EXPECT_EQ(recorder.threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
}

// "go nodes N" counts the nodes of all threads, which the reports sum too.
TEST(StrongThreads, TheNodeLimitCountsEveryThread) {
    StrongEngine engine(4);
    engine.set_threads(3);
    Recorder recorder;
    StrongLimits limits;
    limits.nodes = 30000;
    const StrongResult r = search_fen(engine, MIDDLEGAME, limits, recorder);
    EXPECT_GE(r.nodes, 30000u);
    // Each thread sums the counts at its polls: the calling thread every 1024 of
    // its nodes here, the others every 256.
    EXPECT_LT(r.nodes, 30000u + 3 * 2048u);
    ASSERT_FALSE(recorder.iterations.empty());
    EXPECT_LE(recorder.iterations.back().nodes, r.nodes);
}

// One thread searches node for node as a fresh engine does, after the engine
// has searched on several; several lines and a restricted root hold on several.
TEST(StrongThreads, OneThreadIsUnchangedAndLinesAndRootMovesHoldOnSeveral) {
    StrongLimits to_depth;
    to_depth.depth = 9;
    StrongEngine fresh(4), used(4);
    Recorder recorder;
    used.set_threads(3);
    EXPECT_EQ(used.threads(), 3);
    search_fen(used, MIDDLEGAME, to_depth, recorder);
    used.set_threads(1);
    used.new_game();
    EXPECT_EQ(search_fen(used, MIDDLEGAME, to_depth, recorder).nodes,
              search_fen(fresh, MIDDLEGAME, to_depth, recorder).nodes);

    used.set_threads(3);
    StrongLimits lines = to_depth;
    lines.multipv = 3;
    Recorder shown;
    search_fen(used, MIDDLEGAME, lines, shown);
    std::set<std::string> first_moves;
    for (const StrongIteration &it : shown.iterations)
        if (it.depth == 9) first_moves.insert(standard_move_text(it.pv.at(0)));
    EXPECT_EQ(first_moves.size(), 3u);

    StrongLimits only = to_depth;
    Position position;
    load_fen(position, MIDDLEGAME);
    MoveStore store;
    for (const Move &move : generate_legal_moves(store, position, nullptr))
        if (standard_move_text(move) == "a2a3") only.only = {move};
    ASSERT_EQ(only.only.size(), 1u);
    Recorder restricted;
    const StrongResult r = search_fen(used, MIDDLEGAME, only, restricted);
    EXPECT_EQ(standard_move_text(r.best), "a2a3");
    for (const StrongIteration &it : restricted.iterations)
        EXPECT_EQ(standard_move_text(it.pv.at(0)), "a2a3");
}
