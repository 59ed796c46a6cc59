#include "protocol/strong_go.h"

#include <algorithm>
#include <memory>

#include "protocol/engine.h"
#include "protocol/poll.h"
#include "protocol/standard_search.h"
#include "search/strong_search.h"
#include "search/wdl_model.h"

namespace {

StrongEngine &engine(Engine &e) {
    if (!e.strong.engine) e.strong.engine = std::make_unique<StrongEngine>();
    return *e.strong.engine;
}

class DialectReporter : public StrongReporter {
  public:
    explicit DialectReporter(const Engine &e) : e(e) {}
    void iteration_done(const StrongIteration &it) override {
        IterationReport report;
        report.depth = it.depth;
        report.seldepth = it.seldepth;
        report.score = {it.score.mate, it.score.value};
        report.nodes = static_cast<int64_t>(it.nodes);
        report.multipv = it.multipv;
        report.hashfull = it.hashfull;
        report.pv = it.pv;
        report.tbhits = static_cast<int64_t>(it.tbhits);
        if (e.options.show_wdl)
            report.wdl = it.score.mate
                             ? wdl_of_mate(it.score.value)
                             : wdl_of_score(it.score.value, wdl_material(e.position.board.bits));
        report_iteration(e, report);
    }
    void root_move_started(const StrongRootMove &root) override {
        write_root_move(e, root.move, root.number, static_cast<int64_t>(root.nodes));
    }

  private:
    const Engine &e;
};

// The dialect's poll reads the input (stop, quit, isready, ponderhit); the strong
// search keeps its own clock.
class StrongDialectPoll : public StrongPoll {
  public:
    explicit StrongDialectPoll(Engine &e) : e(e) {}
    PollAnswer poll() override {
        poll_stop(e);
        if (e.search.stop_flag) return PollAnswer::STOP;
        return e.search.pondering ? PollAnswer::PONDERING : PollAnswer::GO_ON;
    }
    // The dialect's: where nodes are slow, input and "stop" are still read promptly.
    uint32_t interval() const override { return e.search.poll_nodes; }

  private:
    Engine &e;
};

StrongLimits strong_limits(const SearchLimits &limits, const StandardOptions &options) {
    StrongLimits strong;
    // A mate search without a depth goes as deep as it needs: the mate ends it.
    const bool depth_given = limits.depth < 127 || limits.mate <= 0;
    strong.depth = depth_given ? std::max(limits.depth, 1) : 0;
    strong.nodes = limits.nodes;
    strong.mate = limits.mate;
    strong.only = limits.searchmoves;
    strong.multipv = options.multipv;
    strong.infinite = limits.infinite;
    if (limits.clock) {
        // A clock already run out (GUIs send negative times after a lag) is still
        // a clock: the move is due at once, not after a search without end.
        strong.time_left_ms = std::max(limits.own_ms, 0);
        strong.increment_ms = limits.increment_ms;
        strong.moves_to_go = limits.moves_to_go;
    }
    strong.move_overhead_ms = limits.move_overhead_ms;
    strong.movetime_ms = limits.movetime_ms;
    strong.table_men = options.syzygy_probe_limit;
    strong.table_depth = options.syzygy_probe_depth;
    strong.table_fifty_rule = options.syzygy_50_move_rule;
    return strong;
}

SearchResult strong_entry(Engine &e, const SearchLimits &limits) {
    DialectReporter reporter(e);
    StrongDialectPoll poll(e);
    const StrongResult found = strong_search(engine(e), e.position, e.strong.history,
                                             strong_limits(limits, e.options), reporter, poll);
    SearchResult result;
    if (found.has_best) result.pv.push_back(found.best);
    if (found.has_best && found.has_ponder) result.pv.push_back(found.ponder);
    return result;
}

} // namespace

std::string resize_strong_hash(Engine &e, int32_t megabytes) {
    std::string error;
    if (!engine(e).hash.resize(static_cast<size_t>(megabytes), error)) return error;
    return "";
}

void clear_strong_hash(Engine &e) {
    engine(e).hash.clear();
}

void set_strong_threads(Engine &e, int32_t count) {
    engine(e).set_threads(count);
}

void strong_new_game(Engine &e) {
    engine(e).new_game();
    e.strong.history.reset(0);
}

const StandardSearch strong_search_entry = {strong_entry, true};
