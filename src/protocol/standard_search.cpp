/*
 * Runs one search for the standard dialect and writes the lines a GUI reads from it.
 * run_standard_search fills e.search with limits, plan and clock, calls the search through its
 * StandardSearch entry, and writes "bestmove" only after wait_for_search_end returns. Classic's
 * search calls back through the hooks meanwhile, to poll, to ask for another iteration and to
 * report. started_ms stays at "go" and gives the reported times, while clock_from_ms and
 * deadline_ms start again in ponder_hit.
 */
#include "protocol/standard_search.h"

#include <algorithm>

#include "movegen/attack.h"
#include "movegen/move_list.h"
#include "platform/platform.h"
#include "protocol/dialect.h"
#include "protocol/engine.h"
#include "protocol/engine_io.h"
#include "protocol/poll.h"
#include "protocol/standard_poll.h"
#include "search/think.h"
#include "search/wdl_model.h"

namespace {

// Root moves are reported only in searches that have run this long.
constexpr int32_t ROOT_MOVE_REPORTS_AFTER_MS = 1000;

int32_t elapsed_since(uint32_t start) {
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 it
    // gives 512 ms.
    return static_cast<int32_t>(clock_ms() - start);
}

int64_t rate(int64_t nodes, int32_t elapsed) {
    // Multiplying first keeps the precision: 50 nodes in 20 ms give 2500. With no time elapsed the
    // rate is 0, not a division by zero.
    return elapsed > 0 ? nodes * 1000 / elapsed : 0;
}

// Runs at "go" and again at "ponderhit". The deadline is set even for a plan that is not timed,
// because the poll looks at plan.timed first.
void start_clock(SearchState &search, uint32_t now) {
    search.clock_from_ms = now;
    // A time of 0 or less has passed at the first poll.
    search.deadline_ms = now + static_cast<uint32_t>(std::max(search.plan.hard_ms, 0));
}

std::string wdl_text(const Wdl &wdl) {
    return " wdl " + std::to_string(wdl.win) + " " + std::to_string(wdl.draw) + " " +
           std::to_string(wdl.loss);
}

void write_bestmove(const Engine &e, const std::vector<Move> &pv) {
    // An empty line of moves means that the root has no legal move, or none that the limits allow.
    if (pv.empty()) {
        send_line(e, "bestmove (none)");
        return;
    }
    std::string line = "bestmove " + standard_move_text(pv[0]);
    if (pv.size() > 1) line += " ponder " + standard_move_text(pv[1]);
    send_line(e, line);
}

} // namespace

void run_standard_search(Engine &e, const SearchLimits &limits, const StandardSearch &search) {
    SearchState &state = e.search;
    state.limits = limits;
    state.plan = search.own_clock ? DeadlinePlan{} : plan_deadline(limits);
    state.nodes_done = 0;
    state.pondering = limits.ponder;
    state.awaiting_stop = limits.infinite;
    state.started_ms = clock_ms();
    start_clock(state, state.started_ms);
    state.stop_flag = false;

    std::vector<Move> pv;
    {
        const MoveList legal = generate_legal_moves(e.move_store, e.position, nullptr);
        if (legal.empty()) {
            // No legal move and in check is mate, otherwise stalemate. The search is not called in
            // either case.
            const bool mated = in_check(e.position.board, e.position.side_to_move);
            std::string line = mated ? "info depth 0 score mate 0" : "info depth 0 score cp 0";
            if (e.options.strong && e.options.show_wdl)
                line += wdl_text(mated ? wdl_of_mate(0) : Wdl{0, 1000, 0});
            send_line(e, line);
        } else {
            pv = search.entry(e, state.limits).pv;
            // A search stopped before any root move was searched plays the first allowed one.
            if (pv.empty())
                for (const Move &move : legal)
                    if (allows_root_move(state.limits, move)) {
                        pv.push_back(move);
                        break;
                    }
        }
    }
    // No "bestmove" while pondering or before an endless search's "stop", however
    // certain the move: a search that ended early waits for the GUI.
    wait_for_search_end(e);
    write_bestmove(e, pv);
}

bool iteration_may_start(const Engine &e) {
    const SearchState &state = e.search;
    return !state.plan.timed || state.pondering ||
           elapsed_since(state.clock_from_ms) < state.plan.start_before_ms;
}

void report_iteration(const Engine &e, const IterationReport &report) {
    const int32_t elapsed = elapsed_since(e.search.started_ms);
    std::string line = "info depth " + std::to_string(report.depth) + " seldepth " +
                       std::to_string(report.seldepth);
    // Values that mean "not given" leave their field out: multipv 0, hashfull below 0, tbhits 0. A
    // hashfull of 0 is still written.
    if (report.multipv > 0) line += " multipv " + std::to_string(report.multipv);
    line += std::string(" score ") + (report.score.mate ? "mate " : "cp ") +
            std::to_string(report.score.value);
    if (report.wdl) line += wdl_text(*report.wdl);
    line += " nodes " + std::to_string(report.nodes) + " time " + std::to_string(elapsed) +
            " nps " + std::to_string(rate(report.nodes, elapsed));
    if (report.hashfull >= 0) line += " hashfull " + std::to_string(report.hashfull);
    if (report.tbhits > 0) line += " tbhits " + std::to_string(report.tbhits);
    // The moves come last because "pv" takes the rest of the line.
    line += " pv";
    for (const Move &move : report.pv)
        line += " " + standard_move_text(move);
    send_line(e, line);
}

void report_root_move(const Engine &e, const Move &move, int32_t number) {
    write_root_move(e, move, number,
                    e.search.nodes_done + static_cast<uint32_t>(e.search.node_count));
}

void write_root_move(const Engine &e, const Move &move, int32_t number, int64_t nodes) {
    const int32_t elapsed = elapsed_since(e.search.started_ms);
    if (elapsed < ROOT_MOVE_REPORTS_AFTER_MS) return;
    send_line(e, "info currmove " + standard_move_text(move) + " currmovenumber " +
                     std::to_string(number));
    send_line(e, "info nps " + std::to_string(rate(nodes, elapsed)));
}

namespace {

class StandardClassicHooks : public ClassicHooks {
  public:
    explicit StandardClassicHooks(Engine &e) : e(e) {}
    void poll() override { poll_stop(e); }
    // The leading :: reaches the free function; the bare name would find this member instead.
    bool iteration_may_start() override { return ::iteration_may_start(e); }
    void root_move_started(const Move &move, int32_t number) override {
        report_root_move(e, move, number);
    }
    void iteration_done(const ClassicIteration &done) override {
        // Added before the report, so that its node count includes the iteration just finished.
        // The 0 and -1 below keep multipv and hashfull out of Classic's lines.
        e.search.nodes_done += static_cast<uint32_t>(done.nodes);
        report_iteration(e, {done.depth, done.seldepth, reported_score(done.score),
                             e.search.nodes_done, 0, -1, done.pv, std::nullopt});
    }

  private:
    Engine &e;
};

SearchResult classic_entry(Engine &e, const SearchLimits &limits) {
    StandardClassicHooks hooks(e);
    return think_with_limits(e.search, e.position, limits, hooks);
}

} // namespace

const StandardSearch classic_search_entry = {classic_entry, false};

void ponder_hit(Engine &e) {
    SearchState &state = e.search;
    // Outside a ponder search the line must change nothing: restarting the clock here would give a
    // running search its full time again.
    if (!state.pondering) return;
    state.pondering = false;
    start_clock(state, clock_ms());
}
