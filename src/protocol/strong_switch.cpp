/*
 * Parses the standard dialect's options and "go" lines for the strong search and keeps what must
 * outlive one command in a single session object. Options only record their values until the first
 * "go" builds the engine with the hash size set by then; after that a new size goes straight to
 * the live table. While a search runs, the poll handles input and turns the shared stop_flag into
 * an answer, and the reporter writes the info and bestmove lines.
 */
#include "protocol/strong_switch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "board/zobrist.h"
#include "protocol/dialect.h"
#include "protocol/io.h"
#include "protocol/standard_poll.h"
#include "search/control.h"
#include "search/limits.h"
#include "search/strong_search.h"

namespace {

// The strong search's state between commands; the table is made when the
// search is first chosen.
struct StrongSession {
    bool chosen = false;
    size_t hash_mb = 16;
    std::unique_ptr<StrongEngine> engine;
    GameHistory history;
};

StrongSession session;

class LineReporter : public StrongReporter {
  public:
    void iteration_done(const StrongIteration &it) override {
        std::string line =
            "info depth " + std::to_string(it.depth) + " seldepth " + std::to_string(it.seldepth) +
            " multipv " + std::to_string(it.multipv) + " score " +
            (it.score.mate ? "mate " : "cp ") + std::to_string(it.score.value) + " nodes " +
            std::to_string(it.nodes) + " nps " + std::to_string(it.nps) + " hashfull " +
            std::to_string(it.hashfull) + " time " + std::to_string(it.time_ms) + " pv";
        for (const Move &m : it.pv)
            line += " " + standard_move_text(m);
        send_line(line);
    }
    void search_finished(const StrongFinished &f) override {
        // Without a legal best move the line still goes out, with "0000", so that every finished
        // search is answered.
        std::string line = "bestmove " + (f.has_best ? standard_move_text(f.best) : "0000");
        if (f.has_ponder) line += " ponder " + standard_move_text(f.ponder);
        send_line(line);
    }
};

class InputPoll : public StrongPoll {
  public:
    // Input is handled first and the flag read afterwards, so a stop raised by that input counts
    // in this same poll.
    PollAnswer poll() override {
        poll_standard();
        return stop_flag ? PollAnswer::STOP : PollAnswer::GO_ON;
    }
};

StrongEngine &engine() {
    if (!session.engine) session.engine = std::make_unique<StrongEngine>(session.hash_mb);
    return *session.engine;
}

// Returns -1 both when the word is the last on the line and when what follows is no number or does
// not fit 64 bits.
int64_t number_after(const std::vector<std::string> &words, size_t i) {
    if (i + 1 >= words.size()) return -1;
    try {
        return std::stoll(words[i + 1]);
    } catch (...) {
        return -1;
    }
}

} // namespace

// Takes one-word names and values only: in "name Clear Hash" the word after the name is not
// "value", so the line is ignored.
void strong_setoption(TextStream &in) {
    std::string word, name, value;
    in.read_word(word);
    if (word != "name") return;
    in.read_word(name);
    in.read_word(word);
    if (word != "value") return;
    in.read_word(value);
    if (name == "Search") {
        if (value == "Strong") session.chosen = true;
        if (value == "Classic") session.chosen = false;
    } else if (name == "Hash") {
        int64_t mb = -1;
        try {
            mb = std::stoll(value);
        } catch (...) {
        }
        // The option's range: 1 to 4096 MB.
        if (mb < 1 || mb > 4096) return;
        session.hash_mb = static_cast<size_t>(mb);
        std::string error;
        // Resizing empties a live table; if it fails, the engine goes on with the old one and the
        // reason is sent as an info string.
        if (session.engine && !session.engine->hash.resize(session.hash_mb, error))
            send_line("info string " + error);
    }
}

bool strong_chosen() {
    return session.chosen;
}

// Hands out the session's own record, the one strong_go passes to the search, so changes made
// through it reach the next search.
GameHistory &strong_game_history() {
    return session.history;
}

void strong_new_game() {
    if (session.engine) session.engine->new_game();
}

void strong_go(const std::string &line) {
    std::vector<std::string> words;
    TextStream in(line);
    std::string word;
    while (in.read_word(word))
        words.push_back(word);
    StrongLimits limits;
    const bool white = position.side_to_move == WHITE;
    bool limited = false;
    // Word 0 is "go" itself. Numbers are visited as well but match no keyword.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string &w = words[i];
        // A limit given as nonsense still limits: the smallest sensible value.
        const int64_t n = std::max<int64_t>(number_after(words, i), 0);
        // The cap makes the narrowing to 32 bits harmless: "depth 5000" becomes 1000, while "depth
        // x" goes from -1 to 0 and ends as depth 1.
        const int32_t small = static_cast<int32_t>(std::min<int64_t>(n, 1000));
        if (w == "infinite") limits.infinite = true;
        if (w == "depth") limits.depth = std::max(small, 1);
        if (w == "nodes") limits.nodes = std::max<int64_t>(n, 1);
        if (w == "mate") limits.mate = std::max(small, 1);
        if (w == "movetime") limits.movetime_ms = n;
        if (w == "movestogo") limits.moves_to_go = small;
        if (w == (white ? "wtime" : "btime")) limits.time_left_ms = n;
        if (w == (white ? "winc" : "binc")) limits.increment_ms = n;
        // Only the mover's own clock counts as a limit. With White to move, "go btime 60000" is as
        // open-ended as a bare "go".
        limited = limited || w == "depth" || w == "nodes" || w == "mate" || w == "movetime" ||
                  w == (white ? "wtime" : "btime");
    }
    // The poll reads the input only; the strong search keeps its own time.
    begin_standard_poll();
    standard_search.limits = SearchLimits{};
    standard_search.limits.open_ended = limits.infinite || !limited;
    standard_search.nodes_done = 0;
    // Must be cleared before the search starts, or a stop left from an earlier search would end
    // this one at its first poll.
    stop_flag = false;
    LineReporter reporter;
    InputPoll poll;
    strong_search(engine(), position, session.history, limits, reporter, poll);
}
