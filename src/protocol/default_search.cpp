/*
 * Runs one search through think and reports it as info lines followed by one bestmove line.
 * run_default_search lends think a DefaultReporter for the length of the call; its overrides write
 * the progress lines and pass polling on to poll_stop, which DialectPoll uses too. Move texts come
 * from the engine's dialect, so the same reports serve different notations.
 */
#include "protocol/default_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/platform.h"
#include "protocol/dialect.h"
#include "protocol/engine_io.h"
#include "protocol/poll.h"

namespace {

// Nodes per second, 0 when no time has passed, held inside 32 bits.
int32_t nodes_per_second(int32_t nodes, int32_t elapsed) {
    if (elapsed == 0) return 0;
    // The product is formed in double because nodes * 1000 leaves 32 bits above 2147483 nodes.
    // 3000000 nodes in 1500 ms give 2000000.
    double rate = std::trunc(static_cast<double>(nodes) * 1000.0 / elapsed);
    // Converting a double outside the int32_t range is undefined, so the clamp must come before
    // the cast: 3000000 nodes in 1 ms become 2147483647.
    rate = std::clamp(rate, static_cast<double>(std::numeric_limits<int32_t>::min()),
                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(rate);
}

class DefaultReporter : public ClassicHooks {
  public:
    explicit DefaultReporter(Engine &e) : e(e) {}
    void poll() override { poll_stop(e); }

    void root_move_searched(const RootMoveSearched &searched) override {
        // Depths below 4 send neither the currmove nor the nps line.
        if (searched.depth < 4) return;
        const int32_t elapsed = static_cast<int32_t>(clock_ms() - searched.started_ms);
        send_line(e, "info currmove " + e.dialect->move_text(searched.move) + " currmovenumber " +
                         std::to_string(searched.number));
        send_line(e, "info nps " + std::to_string(nodes_per_second(searched.nodes, elapsed)));
    }

    // The pv field keeps the blank before its first move's own blank.
    void iteration_done(const ClassicIteration &done) override {
        std::string pv;
        for (const Move &move : done.pv)
            pv += " " + e.dialect->move_text(move);
        send_line(e, "info depth " + std::to_string(done.depth) + " score " +
                         score_to_text(done.score) + " nodes " + std::to_string(done.nodes) +
                         " time " + std::to_string(done.time_ms) + " nps " +
                         std::to_string(nodes_per_second(done.nodes, done.time_ms)) + " pv " + pv);
    }

  private:
    Engine &e;
};

} // namespace

void DialectPoll::poll() {
    poll_stop(e_);
}

std::string score_to_text(int32_t score) {
    const ReportedScore reported = reported_score(score);
    return (reported.mate ? "mate " : "cp ") + std::to_string(reported.value);
}

std::string run_default_search(Engine &e, int32_t depth_limit, int32_t time_budget_ms) {
    DefaultReporter reporter(e);
    const ClassicResult result = think(e.search, e.position, depth_limit, time_budget_ms, reporter);
    // completed is tested first, so found matters only for a completed search; one that completed
    // without a move answers ERROR.
    const std::string text = !result.completed ? ""
                             : result.found    ? e.dialect->move_text(result.best)
                                               : "ERROR";
    send_line(e, "bestmove " + text);
    return text;
}
