// The standard dialect against inputs that once left it deaf, answering too early
// or searching without end: an endless search of a settled position, a "go" sent
// during a search, huge mate counts, a long perft, unreadable limits and lines
// ended by carriage returns alone. Each case is a paced script sent through pipes;
// the pauses only order the lines, and the deadlines only catch a hang.

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/programs.h"

namespace {

using Clock = std::chrono::steady_clock;

// Text sent after a pause during which the engine's output is read.
struct Step {
    int pause_ms;
    std::string text;
};

// A line read or sent, with the time since the start.
struct Event {
    int ms;
    bool sent;
    std::string line;
};

using Transcript = std::vector<Event>;

int since(Clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

const char *const OUTPUT_ENDED = "(output ended)";

// Reads for ms; notes when the output has ended.
void read_for(ChildProcess &engine, int ms, Clock::time_point start, Transcript &seen) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    while (const auto line = engine.read_line(remaining_ms(until)))
        seen.push_back({since(start), false, *line});
    if (engine.output_ended() && (seen.empty() || seen.back().line != OUTPUT_ENDED))
        seen.push_back({since(start), false, OUTPUT_ENDED});
}

// Sends the steps, then reads for `last_ms` more, then closes the input and reads
// to the end.
Transcript run_paced(const std::vector<Step> &steps, int last_ms) {
    ChildProcess engine({uci_engine_path()});
    const Clock::time_point start = Clock::now();
    Transcript seen;
    for (const Step &step : steps) {
        read_for(engine, step.pause_ms, start, seen);
        engine.send(step.text);
        seen.push_back({since(start), true, step.text});
    }
    read_for(engine, last_ms, start, seen);
    engine.close_input();
    for (const std::string &line : engine.read_all(20000))
        seen.push_back({since(start), false, line});
    return seen;
}

bool starts_with(const std::string &line, const std::string &prefix) {
    return line.rfind(prefix, 0) == 0;
}

// Indices of the lines read that start with prefix.
std::vector<size_t> found(const Transcript &seen, const std::string &prefix) {
    std::vector<size_t> at;
    for (size_t i = 0; i < seen.size(); ++i)
        if (!seen[i].sent && starts_with(seen[i].line, prefix)) at.push_back(i);
    return at;
}

// Index of the first sent text that starts with prefix.
size_t sent_at(const Transcript &seen, const std::string &prefix) {
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i].sent && starts_with(seen[i].line, prefix)) return i;
    return seen.size();
}

std::string dump(const Transcript &seen) {
    std::string text;
    for (const Event &event : seen)
        if (event.sent || !starts_with(event.line, "info depth"))
            text += std::to_string(event.ms) + (event.sent ? " > " : " < ") + event.line + "\n";
    return text;
}

struct Case {
    const char *name;
    std::vector<Step> steps;
    int last_ms;
    std::function<void(const Transcript &)> check;
};

const char *const MATE_IN_ONE = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n";
const char *const MATE_IN_THREE =
    "position fen r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1\n";

// The search's answer comes only after `after` was sent, and there is exactly one.
std::function<void(const Transcript &)> answers_only_after(const std::string &after) {
    return [after](const Transcript &seen) {
        const std::vector<size_t> best = found(seen, "bestmove ");
        ASSERT_EQ(best.size(), 1u);
        EXPECT_GT(best[0], sent_at(seen, after));
    };
}

const std::vector<Case> &cases() {
    static const std::vector<Case> table = {
        {"go infinite on a mate in one waits for stop",
         {{0, std::string(MATE_IN_ONE) + "go infinite\n"}, {1500, "stop\n"}},
         100,
         answers_only_after("stop")},
        {"Classic's go infinite on bare kings waits for stop",
         {{0, "setoption name Search value Classic\nposition fen 8/8/4k3/8/8/4K3/8/8 w - - 0 "
              "1\ngo infinite\n"},
          {1500, "stop\n"}},
         100,
         answers_only_after("stop")},
        {"go ponder on a mate in one waits for ponderhit",
         {{0, std::string(MATE_IN_ONE) + "go ponder wtime 1000 btime 1000\n"},
          {1500, "ponderhit\n"}},
         100,
         answers_only_after("ponderhit")},
        {"go ponder infinite waits for stop even after ponderhit",
         {{0, std::string(MATE_IN_ONE) + "go ponder infinite\n"},
          {500, "ponderhit\n"},
          {1000, "stop\n"}},
         100,
         answers_only_after("stop")},
        {"a go sent during a search: isready is answered, stop ends both",
         {{0, "position startpos\ngo infinite\n"},
          {300, "go depth 1\n"},
          {300, "isready\n"},
          {1500, "stop\n"}},
         100,
         [](const Transcript &seen) {
             const std::vector<size_t> ready = found(seen, "readyok");
             ASSERT_EQ(ready.size(), 1u);
             EXPECT_LT(ready[0], sent_at(seen, "stop"));
             const std::vector<size_t> best = found(seen, "bestmove ");
             ASSERT_EQ(best.size(), 2u);
             EXPECT_GT(best[0], sent_at(seen, "stop"));
             // The queued search ran, and ran after the first one answered.
             EXPECT_FALSE(found(seen, "info depth 1 ").empty());
         }},
        {"two go lines behind a search: one stop ends all three",
         {{0, "position startpos\ngo infinite\n"},
          {300, "go infinite\ngo infinite\n"},
          {300, "stop\n"}},
         100,
         [](const Transcript &seen) { EXPECT_EQ(found(seen, "bestmove ").size(), 3u); }},
        {"go mate 16000 still finds the mate in three",
         {{0, std::string(MATE_IN_THREE) + "go mate 16000\n"}},
         100,
         [](const Transcript &seen) {
             const std::vector<size_t> best = found(seen, "bestmove ");
             ASSERT_EQ(best.size(), 1u);
             EXPECT_TRUE(starts_with(seen[best[0]].line, "bestmove f8c5"));
             ASSERT_FALSE(found(seen, "info depth").empty());
             EXPECT_NE(seen[found(seen, "info depth").back()].line.find("score mate 3 "),
                       std::string::npos);
         }},
        {"go mate at the 32-bit limit in Classic",
         {{0, "setoption name Search value Classic\n" + std::string(MATE_IN_ONE) +
                  "go mate 2147483647\n"}},
         100,
         [](const Transcript &seen) {
             const std::vector<size_t> best = found(seen, "bestmove ");
             ASSERT_EQ(best.size(), 1u);
             EXPECT_EQ(seen[best[0]].line, "bestmove a1a8");
         }},
        {"go perft hears isready and stop, and writes nothing more after stop",
         {{0, "go perft 9\n"}, {300, "isready\n"}, {300, "stop\nisready\n"}},
         100,
         [](const Transcript &seen) {
             EXPECT_EQ(found(seen, "readyok").size(), 2u);
             EXPECT_TRUE(found(seen, "Nodes searched").empty());
         }},
        {"quit ends a long perft at once",
         {{0, "go perft 9\n"}, {300, "quit\n"}},
         3000,
         [](const Transcript &seen) {
             EXPECT_EQ(found(seen, OUTPUT_ENDED).size(), 1u) << "still counting after quit";
         }},
        {"unreadable limits are named and ignored",
         {{0, "position startpos\ngo depth abc\n"},
          {300, "stop\ngo movetime abc nodes 1000\ngo garbage depth 2\ngo depth\n"},
          {300, "stop\n"}},
         100,
         [](const Transcript &seen) {
             const std::vector<std::string> named = {
                 "info string ignored: depth abc (not a number)",
                 "info string ignored: movetime abc (not a number)",
                 "info string ignored: garbage (no such parameter)",
                 "info string ignored: depth (no value)"};
             for (const std::string &line : named)
                 EXPECT_EQ(found(seen, line).size(), 1u) << line;
             // "go depth abc" and "go depth" search as a plain go: until "stop".
             EXPECT_EQ(found(seen, "bestmove ").size(), 4u);
             EXPECT_FALSE(found(seen, "info depth 2 ").empty());
         }},
        {"carriage returns alone end lines",
         {{0, "isready\rposition startpos moves e2e4\rgo depth 2\rd\r"}},
         100,
         [](const Transcript &seen) {
             EXPECT_EQ(found(seen, "readyok").size(), 1u);
             EXPECT_EQ(found(seen, "bestmove ").size(), 1u);
             EXPECT_EQ(found(seen, "Fen: rnbqkbnr/pppppppp/8/8/4P3/").size(), 1u);
         }},
    };
    return table;
}

class HostileInput : public ::testing::TestWithParam<size_t> {};

TEST_P(HostileInput, TheStandardDialectStaysAttentiveAndAnswersOnlyWhenDue) {
    const Case &c = cases()[GetParam()];
    SCOPED_TRACE(c.name);
    const Transcript seen = run_paced(c.steps, c.last_ms);
    c.check(seen);
    if (HasFailure()) ADD_FAILURE() << dump(seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, ::testing::Range<size_t>(0, cases().size()));

} // namespace
