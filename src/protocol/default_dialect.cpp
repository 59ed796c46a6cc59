#include "protocol/default_dialect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/platform.h"
#include "protocol/dialect.h"
#include "protocol/engine_io.h"
#include "protocol/poll.h"
#include "search/think.h"

namespace {

// Nodes per second, 0 when no time has passed, held inside 32 bits.
int32_t nodes_per_second(int32_t nodes, int32_t elapsed) {
    if (elapsed == 0) return 0;
    double rate = std::trunc(static_cast<double>(nodes) * 1000.0 / elapsed);
    rate = std::clamp(rate, static_cast<double>(std::numeric_limits<int32_t>::min()),
                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(rate);
}

constexpr int32_t DEFAULT_DEPTH = 100;
constexpr int32_t DEFAULT_BUDGET_MS = 360000;
constexpr int32_t INFINITE_BUDGET_MS = 3600000;

// The side to move's clock time shared out over the moves still to come.
int32_t clock_budget(const Position &pos, TextStream &in, std::string word) {
    const char *own = pos.side_to_move == WHITE   ? "wtime"
                      : pos.side_to_move == BLACK ? "btime"
                                                  : "";
    while (word != own)
        if (!in.read_word(word)) break;
    int32_t budget = DEFAULT_BUDGET_MS;
    in.read_int(budget);
    const int32_t n = pos.fullmove_number;
    // 40 - n wraps rather than overflows; below 40 it is never 0 or -1.
    const int32_t moves_left = n >= 40 ? 30 : static_cast<int32_t>(40u - static_cast<uint32_t>(n));
    return budget / moves_left;
}

// "go" with its one limit: depth, movetime, infinite or the side to move's clock.
void go_line(Engine &e, const std::string &line) {
    TextStream in(line);
    std::string word;
    in.read_word(word);
    in.read_word(word);

    int32_t depth = DEFAULT_DEPTH;
    int32_t budget = DEFAULT_BUDGET_MS;
    if (word == "depth") {
        in.read_int(depth);
    } else if (word == "movetime") {
        in.read_int(budget);
    } else if (word == "infinite") {
        budget = INFINITE_BUDGET_MS;
    } else if (word == "wtime" || word == "btime") {
        budget = clock_budget(e.position, in, word);
        send_line(e, std::to_string(budget));
    }
    // Only "go infinite" waits for "stop" alone; the end of input stops it too.
    e.search.limits = SearchLimits{};
    e.search.limits.open_ended = word == "infinite";
    run_default_search(e, depth, budget);
}

class DefaultReporter : public ClassicHooks {
  public:
    explicit DefaultReporter(Engine &e) : e(e) {}
    void poll() override { poll_stop(e); }

    void root_move_searched(const RootMoveSearched &searched) override {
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

std::string score_to_text(int32_t score) {
    const ReportedScore reported = reported_score(score);
    return (reported.mate ? "mate " : "cp ") + std::to_string(reported.value);
}

std::string run_default_search(Engine &e, int32_t depth_limit, int32_t time_budget_ms) {
    DefaultReporter reporter(e);
    const ClassicResult result = think(e.search, e.position, depth_limit, time_budget_ms, reporter);
    const std::string text = !result.completed ? ""
                             : result.found    ? e.dialect->move_text(result.best)
                                               : "ERROR";
    send_line(e, "bestmove " + text);
    return text;
}

namespace {

// Once stopped, the poll leaves the rest of the input to the command loop.
void poll_default(Engine &e) {
    SearchState &s = e.search;
    if (s.stop_flag) return;
    // A signed difference keeps the test right when the clock wraps.
    if (static_cast<int32_t>(clock_ms() - s.deadline_ms) >= 0) {
        s.stop_flag = true;
        return;
    }
    // A "stop" sent together with the "go" line ends the search at its first poll.
    if (take_read_ahead_stop(e.input)) {
        s.stop_flag = true;
        return;
    }
    std::string word;
    if (poll_has_input(e.input) && take_waiting_word(e.input, word) && word == "stop")
        s.stop_flag = true;
    // Once the input has ended no "stop" can come, so an endless search ends.
    if (e.input.ended && s.limits.open_ended) s.stop_flag = true;
}

class DefaultDialect : public Dialect {
  public:
    const char *id_name() const override { return "Vaskel"; }
    std::string move_text(const Move &move) const override { return move_to_text(move); }
    void start(Engine &) const override {}
    std::vector<std::string> option_lines() const override { return {}; }
    bool command(Engine &, const std::string &, TextStream &) const override { return false; }
    void unknown_command(Engine &e, const std::string &word) const override {
        send_line(e, "unknown command: " + word);
    }
    void go(Engine &e, const std::string &line) const override { go_line(e, line); }
    void poll(Engine &e) const override { poll_default(e); }
    uint32_t poll_nodes() const override { return 1024; }
};

const DefaultDialect the_default_dialect;

} // namespace

const Dialect &default_dialect = the_default_dialect;
