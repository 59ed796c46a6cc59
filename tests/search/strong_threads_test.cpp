// The strong search on several threads: the shared table's entries stay whole,
// the calling thread alone reports, limits count every thread, and one thread
// searches as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <thread>
#include <vector>
#ifdef __linux__
#include <unistd.h>
#endif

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

// A table large enough to be emptied by several threads, each its share: keys
// spread over every bucket, the first and last among them, are gone after
// clear and after a resize to the same size or another.
TEST(StrongThreads, ALargeTableIsEmptiedWholeByItsThreads) {
    HashTable table(96);
    // The high half of a key picks its bucket in proportion.
    std::vector<uint64_t> keys;
    for (uint64_t high = 0; high < (uint64_t{1} << 32); high += uint64_t{1} << 22)
        keys.push_back(high << 32 | 0x5A5Au);
    keys.push_back(uint64_t{0xFFFFFFFF} << 32 | 0x5A5Au);
    const auto fill = [&] {
        for (const uint64_t key : keys)
            table.store(key, 5, 0, 0, 4, Bound::EXACT);
    };
    const auto found = [&] {
        size_t count = 0;
        for (const uint64_t key : keys)
            count += table.probe(key) ? 1 : 0;
        return count;
    };
    std::string error;
    fill();
    ASSERT_EQ(found(), keys.size());
    table.clear();
    EXPECT_EQ(found(), 0u);
    fill();
    ASSERT_TRUE(table.resize(96, error));
    EXPECT_EQ(found(), 0u);
    fill();
    ASSERT_TRUE(table.resize(80, error));
    EXPECT_EQ(found(), 0u);
}

#ifdef __linux__
namespace {

// Resident bytes of this process.
size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

// A table's memory is in place once it is made or resized: the first search does
// not wait for the system to provide its pages.
TEST(StrongThreads, ATableIsInPlaceOnceSized) {
    constexpr size_t MB = size_t{1} << 20;
    const size_t before = resident_bytes();
    HashTable table(64);
    EXPECT_GE(resident_bytes(), before + 60 * MB);
    std::string error;
    ASSERT_TRUE(table.resize(96, error));
    EXPECT_GE(resident_bytes(), before + 90 * MB);
}
#endif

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
    for (const int32_t threads : {3, 32}) {
        StrongEngine engine(4);
        engine.set_threads(threads);
        Recorder recorder;
        StrongLimits limits;
        limits.nodes = 30000;
        const StrongResult r = search_fen(engine, MIDDLEGAME, limits, recorder);
        EXPECT_GE(r.nodes, 30000u) << threads << " threads";
        // Each thread publishes its count and sums the others' at its polls: the
        // calling thread every 1024 of its nodes here, the others every 32. Once
        // what was published reaches the limit (all but a poll's worth of each
        // thread's), each thread stops within a poll more.
        const uint64_t poll_round = 1024 + 32 * static_cast<uint64_t>(threads - 1);
        EXPECT_LE(r.nodes, 30000u + 2 * poll_round) << threads << " threads";
        ASSERT_FALSE(recorder.iterations.empty());
        EXPECT_LE(recorder.iterations.back().nodes, r.nodes);
    }
}

namespace {

// Thread 0's poll held up at one call, as the thread is while it waits long for
// a processor (or a lock that a thread off its processor holds): there it waits,
// up to `most`, for the other threads to end their search without its word.
class HeldPoll : public StrongPoll {
  public:
    HeldPoll(StrongEngine &engine, std::vector<PollAnswer> answers, size_t held_call,
             std::chrono::milliseconds most)
        : engine_(engine), answers_(std::move(answers)), held_call_(held_call), most_(most) {}
    PollAnswer poll() override {
        const size_t call = calls_++;
        if (call == held_call_) {
            held = true;
            helpers_done_ = std::async(std::launch::async, [this] { engine_.pool.wait(); });
            helpers_ended = helpers_done_.wait_for(most_) == std::future_status::ready;
        }
        return answers_[std::min(call, answers_.size() - 1)];
    }
    // Soon held: the poll comes before the helpers start, the next after this many nodes.
    uint32_t interval() const override { return 64; }

    bool held = false;
    bool helpers_ended = false;

  private:
    StrongEngine &engine_;
    std::vector<PollAnswer> answers_; // for each call in turn, the last for every later one
    size_t held_call_;
    std::chrono::milliseconds most_;
    size_t calls_ = 0;
    // Ready once the helpers have ended; kept, so that the wait never blocks the search.
    std::future<void> helpers_done_;
};

} // namespace

// Every thread keeps the clock: with thread 0 held up, the others end at the
// deadline by themselves, after a ponderhit too. While the search ponders, or
// without a clock, they go on until thread 0 says stop.
TEST(StrongThreads, HelpersEndAtTheDeadlineWhileTheCallingThreadIsHeld) {
    using PA = PollAnswer;
    struct Case {
        const char *name;
        int64_t time_left_ms, movetime_ms;
        bool infinite;
        std::vector<PollAnswer> answers;
        size_t held_call;
        bool helpers_end;
    };
    const Case cases[] = {
        {"a clock", 1000, -1, false, {PA::GO_ON}, 1, true},
        {"a time per move", -1, 150, false, {PA::GO_ON}, 1, true},
        {"a clock after ponderhit", 1000, -1, false, {PA::PONDERING, PA::GO_ON}, 2, true},
        {"pondering", 1000, -1, false, {PA::PONDERING, PA::PONDERING, PA::STOP}, 1, false},
        {"an endless search", -1, -1, true, {PA::GO_ON, PA::GO_ON, PA::STOP}, 1, false},
    };
    StrongEngine engine(4);
    engine.set_threads(4);
    for (const Case &c : cases) {
        StrongLimits limits;
        limits.time_left_ms = c.time_left_ms;
        limits.movetime_ms = c.movetime_ms;
        limits.infinite = c.infinite;
        // Those that end are given long; those that must not, well past the deadline.
        HeldPoll poll(engine, c.answers, c.held_call,
                      std::chrono::milliseconds(c.helpers_end ? 20000 : 600));
        Position position;
        load_fen(position, MIDDLEGAME);
        Recorder recorder;
        const StrongResult r = strong_search(engine, position, {}, limits, recorder, poll);
        EXPECT_TRUE(r.has_best) << c.name;
        ASSERT_TRUE(poll.held) << c.name;
        EXPECT_EQ(poll.helpers_ended, c.helpers_end) << c.name;
    }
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
