#pragma once

// What the standard dialect promises a GUI, checked over one run of the commands
// fuzzer:
// - every "go" but "go perft" gets exactly one "bestmove", and nothing else does;
// - "go perft N" counts each legal move as the plain generator does, and writes the
//   total once every move is counted, unless "stop" or "quit" cut it short;
// - its move is legal in the position the go was given, a ponder move legal after
//   it, and the move is "(none)" exactly when there is no legal move or the last
//   "position" line set no position up; one of the moves "searchmoves" names, when
//   every word behind it names one;
// - after "go infinite" no "bestmove" comes before a "stop" has been sent, after
//   "go ponder" none before a "stop" or "ponderhit" ("quit" in the script ends
//   both at once);
// - every "isready" gets its "readyok", and no go command keeps one waiting
//   longer than READYOK_WITHIN;
// - a "position" line sets up just the position it describes; one whose FEN
//   cannot be read, or which names neither startpos nor fen, sets none up.
// Lines the GUI sends while a command runs arrive behind the whole script, which
// was read ahead: a "stop" among them may end every search still to come.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "board/text_stream.h"
#include "gui_position.h"
#include "protocol/engine.h"

[[noreturn]] inline void fail(const std::string &line, const std::string &what) {
    std::fprintf(stderr, "after \"%s\": %s\n", line.c_str(), what.c_str());
    std::abort();
}

inline std::vector<std::string> words_of(const std::string &line) {
    TextStream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in.read_word(word))
        words.push_back(word);
    return words;
}

// The sanitized strong search polls every 128 nodes, up to 0.4 s apart on a loaded
// machine: two seconds leave room for one twice as slow.
constexpr auto READYOK_WITHIN = std::chrono::seconds(2);

class StandardOracle {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Kind { OTHER, SEARCH, COUNT }; // a go line: a search or "go perft"

    // From the GUI's thread, just before the text goes to the engine.
    void sending(const std::string &text) {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point now = Clock::now();
        for (const std::string &word : words_of(text)) {
            if (word == "stop") first_stop_ = std::min(first_stop_, now);
            if (word == "ponderhit") first_ponderhit_ = std::min(first_ponderhit_, now);
            if (word == "isready") isready_sent_.push_back(now);
        }
    }

    // Every line the engine writes.
    void written(const std::string &line) {
        std::lock_guard<std::mutex> lock(mutex_);
        written_.push_back({Clock::now(), line});
        if (line == "readyok" && ++readyoks_ > isready_sent_.size())
            fail(line_, "readyok without an isready");
    }

    // Around each line of the script the command loop runs; `quit_follows` when a
    // "quit" comes later in the script.
    void command_started(Engine &e, const std::string &line, Kind kind, bool quit_follows) {
        kind_ = kind;
        quit_follows_ = quit_follows;
        no_position_at_go_ = no_position_;
        if (kind != Kind::OTHER) copy_position(e.position, given_);
        std::lock_guard<std::mutex> lock(mutex_);
        line_ = line;
        first_line_ = written_.size();
        started_ = Clock::now();
    }

    void command_ended(Engine &e) {
        std::vector<Timed> lines;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (kind_ != Kind::OTHER) go_spans_.push_back({line_, started_, Clock::now()});
            lines.assign(written_.begin() + static_cast<std::ptrdiff_t>(first_line_),
                         written_.end());
        }
        if (kind_ == Kind::SEARCH)
            check_search(lines);
        else
            require_no_bestmove(lines, 0);
        if (kind_ == Kind::COUNT) check_count(lines);
        const std::vector<std::string> words = words_of(line_);
        if (!words.empty() && words[0] == "position") check_position(e);
        if (!words.empty() && words[0] == "ucinewgame") no_position_ = false;
        kind_ = Kind::OTHER;
        std::lock_guard<std::mutex> lock(mutex_);
        line_ = "input sent during a command";
        first_line_ = written_.size();
    }

    // Once the engine has read all of its input, or quit.
    void finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point end = Clock::now();
        require_no_bestmove(
            {written_.begin() + static_cast<std::ptrdiff_t>(first_line_), written_.end()}, 0);
        std::vector<Clock::time_point> answers;
        for (const Timed &line : written_)
            if (line.text == "readyok") answers.push_back(line.at);
        for (size_t i = 0; i < isready_sent_.size(); ++i) {
            const Clock::time_point sent = isready_sent_[i];
            const Clock::time_point answered = i < answers.size() ? answers[i] : end;
            for (const Span &span : go_spans_) {
                const auto waited = std::min(answered, span.to) - std::max(sent, span.from);
                if (waited > READYOK_WITHIN)
                    fail(span.line, "it kept an isready waiting " + ms(waited) + " ms");
            }
            if (i >= answers.size()) fail("isready", "it was never answered");
        }
    }

  private:
    struct Timed {
        Clock::time_point at;
        std::string text;
    };
    // A go command, while it ran.
    struct Span {
        std::string line;
        Clock::time_point from, to;
    };

    static std::string ms(Clock::duration span) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(span).count());
    }

    // A move the engine wrote: the legal move's very text.
    static bool written_move(Position &pos, const std::string &word, Move &move) {
        return find_named_move(pos, word, move) && gui_move_text(move) == word;
    }

    static bool is_bestmove(const Timed &line) {
        const std::vector<std::string> words = words_of(line.text);
        return !words.empty() && words[0] == "bestmove";
    }

    void require_no_bestmove(const std::vector<Timed> &lines, size_t allowed) const {
        const size_t count =
            static_cast<size_t>(std::count_if(lines.begin(), lines.end(), is_bestmove));
        if (count != allowed)
            fail(line_, std::to_string(count) + " bestmove lines where " + std::to_string(allowed) +
                            " belong");
    }

    void check_search(const std::vector<Timed> &lines) {
        require_no_bestmove(lines, 1);
        const Timed &answer = *std::find_if(lines.begin(), lines.end(), is_bestmove);
        const std::vector<std::string> words = words_of(answer.text);
        if (words.size() != 2 && !(words.size() == 4 && words[2] == "ponder"))
            fail(line_, "a bestmove line out of form: " + answer.text);
        const std::string where = position_summary(given_);
        const std::vector<std::string> legal = legal_move_texts(given_);
        if (no_position_at_go_ || legal.empty()) {
            if (words[1] != "(none)" || words.size() != 2)
                fail(line_,
                     answer.text + (no_position_at_go_ ? " with no position set up"
                                                       : " where no move is legal: " + where));
        } else {
            Move move;
            if (!written_move(given_, words[1], move))
                fail(line_, answer.text + ": not a legal move of " + where);
            const std::vector<std::string> only = search_moves(legal);
            if (!only.empty() && std::count(only.begin(), only.end(), words[1]) == 0)
                fail(line_, answer.text + ": not among the moves to search");
            make_move(given_, move);
            if (words.size() == 4 && !written_move(given_, words[3], move))
                fail(line_,
                     answer.text + ": the ponder move is not legal after the move in " + where);
        }
        check_answer_time(answer);
    }

    // The moves behind "searchmoves", where each word but a node limit at the end
    // names a legal one; otherwise none, as the words may mean something else.
    std::vector<std::string> search_moves(const std::vector<std::string> &legal) const {
        std::vector<std::string> words = words_of(line_);
        const auto from = std::find(words.begin(), words.end(), "searchmoves");
        if (from == words.end()) return {};
        words.erase(words.begin(), from + 1);
        if (words.size() >= 2 && words[words.size() - 2] == "nodes" &&
            words.back().find_first_not_of("0123456789") == std::string::npos)
            words.resize(words.size() - 2);
        for (std::string &word : words) {
            for (char &c : word)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!std::binary_search(legal.begin(), legal.end(), word)) return {};
        }
        return words;
    }

    // No answer to "go infinite" before "stop", none to "go ponder" before "stop"
    // or "ponderhit"; a position line that set none up is answered at once.
    void check_answer_time(const Timed &answer) {
        const std::vector<std::string> words = words_of(line_);
        const bool infinite = std::count(words.begin(), words.end(), "infinite") > 0;
        const bool ponder = std::count(words.begin(), words.end(), "ponder") > 0;
        if (!(infinite || ponder) || quit_follows_ || no_position_at_go_) return;
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point allowed =
            infinite ? first_stop_ : std::min(first_stop_, first_ponderhit_);
        if (answer.at < allowed)
            fail(line_, answer.text + " " + ms(answer.at - started_) + " ms in, before any " +
                            (infinite ? "stop" : "stop or ponderhit") + " was sent");
    }

    void check_count(const std::vector<Timed> &lines) {
        const std::vector<std::string> words = words_of(line_);
        const int32_t depth = words.size() == 3 ? std::atoi(words[2].c_str()) : -1;
        std::vector<std::string> counted;
        uint64_t sum = 0;
        bool blank = false, total = false;
        for (const Timed &line : lines) {
            // A count answers "isready" as it goes.
            if (line.text.rfind("info string ", 0) == 0 || line.text == "readyok") continue;
            if (no_position_at_go_ || depth < 0)
                fail(line_, "a count without a position or depth wrote " + line.text);
            if (total) fail(line_, "a line after the total: " + line.text);
            const std::vector<std::string> parts = words_of(line.text);
            if (line.text.empty() && !blank) {
                blank = true;
            } else if (blank && parts.size() == 3 && parts[0] == "Nodes" &&
                       parts[1] == "searched:") {
                const bool all = depth == 0 || counted.size() == legal_move_texts(given_).size();
                if (!all || parts[2] != std::to_string(depth == 0 ? 1 : sum))
                    fail(line_, "the total " + line.text + " after " +
                                    std::to_string(counted.size()) + " moves of " +
                                    position_summary(given_));
                total = true;
            } else {
                Move move;
                const bool legal =
                    !blank && parts.size() == 2 && parts[0].back() == ':' &&
                    written_move(given_, parts[0].substr(0, parts[0].size() - 1), move);
                if (!legal || std::count(counted.begin(), counted.end(), parts[0]))
                    fail(line_, "a count line out of place: " + line.text);
                make_move(given_, move);
                const uint64_t count = plain_perft(given_, depth - 1);
                unmake_move(given_, move);
                if (parts[1] != std::to_string(count))
                    fail(line_,
                         line.text + ", where the plain generator counts " + std::to_string(count));
                counted.push_back(parts[0]);
                sum += count;
            }
        }
        if (blank && !total) fail(line_, "the count ended without its total");
    }

    void check_position(Engine &e) {
        const PositionLine parts = read_position_line(line_);
        const bool set_up = e.position_error.empty();
        if (set_up && parts.setup == "fen" && fen_form(parts.fields) == FenForm::UNREADABLE)
            fail(line_, "a FEN that cannot be read set up a position");
        if (set_up && parts.setup != "fen" && parts.setup != "startpos")
            fail(line_, "a line with neither startpos nor fen set up a position");
        no_position_ = !set_up;
        Position described;
        if (!set_up || !set_up_described(described, parts, e.options.chess960)) return;
        Position engine;
        copy_position(e.position, engine);
        const std::string want = position_summary(described), got = position_summary(engine);
        if (want != got)
            fail(line_, "it set up another position than it describes:\n  described: " + want +
                            "\n  set up:    " + got);
    }

    std::mutex mutex_; // for what the GUI's thread and the engine's output touch
    std::vector<Timed> written_;
    size_t readyoks_ = 0;
    std::vector<Clock::time_point> isready_sent_;
    Clock::time_point first_stop_ = Clock::time_point::max();
    Clock::time_point first_ponderhit_ = Clock::time_point::max();
    std::vector<Span> go_spans_;

    // The command running, and what it was given.
    std::string line_ = "the first command";
    Kind kind_ = Kind::OTHER;
    bool quit_follows_ = false;
    size_t first_line_ = 0; // its first line in written_
    Clock::time_point started_;
    Position given_;
    bool no_position_at_go_ = false;
    bool no_position_ = false; // the last position line set none up
};
