// Feeds arbitrary bytes to the command loop, in-process, through a pipe, and checks
// the board after every command. Each input is a script of command lines, with an
// optional first line "!" that chooses the standard dialect with the strong search
// ("!2" to "!4": on that many threads), then an optional line "#..." of text that
// arrives while a search runs. The standard dialect's answers are held to what it
// promises a GUI (standard_oracle.h).

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "board/board_check.h"
#include "board/text_stream.h"
#include "protocol/commands.h"
#include "protocol/engine_io.h"
#include "standard_oracle.h"
#include "support/board_state.h"
#include "support/session.h"

namespace {

// Perft of the engine's own dialect cannot be stopped: deeper counts would make
// single inputs take seconds.
constexpr int32_t MAX_PERFT_DEPTH = 2;
// Perft depths above this are refused by the engine; they stay as they are.
constexpr int32_t REFUSED_PERFT_DEPTH = 127;
// A search takes up to a second under the sanitizers before it heeds "stop", and a
// perft a tenth of one: past these counts, searches and counts stop at depth 0.
constexpr int MAX_SEARCHES = 4;
constexpr int MAX_PERFTS = 8;
// A command still running after this long is sent "stop", as a GUI would. Only
// a search heeds it (in the standard dialect a count too); it bounds every
// search, whatever its limits say.
constexpr auto STOP_AFTER = std::chrono::milliseconds(30);
// A go command of the standard dialect must end this soon after its "stop"; far
// more than a search under the sanitizers takes, far less than the fuzzer's timeout.
constexpr auto STOP_HEARD_WITHIN = std::chrono::seconds(10);
// The script goes into the pipe before the engine reads, so the command loop reads
// it all ahead. The search's poll sees only what arrives during a search: the
// input's search text, written this long after the search starts, "isready" in
// the standard dialect, and "stop".
constexpr auto SEARCH_TEXT_AFTER = std::chrono::milliseconds(5);
constexpr auto ISREADY_AFTER = std::chrono::milliseconds(10);
constexpr int PIPE_SIZE = 1 << 20;
// The poll takes one word per 1024 nodes, a second apart under the sanitizers:
// the search text keeps only a few words, and words of a few hundred bytes.
constexpr int SEARCH_TEXT_WORDS = 2;
constexpr size_t SEARCH_TEXT_BYTES = 512;
// Nodes a search of the standard dialect may take without a "stop".
constexpr int64_t SEARCH_NODES = 3000;

// Line ends and other control characters as C escapes, for the reports.
std::string escaped(const std::string &text) {
    std::string out;
    for (unsigned char c : text) {
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", c);
        if (c == '\r' || c == '\n')
            out += c == '\r' ? "\\r" : "\\n";
        else
            out += c < ' ' || c > '~' ? std::string(code) : std::string(1, static_cast<char>(c));
    }
    return out;
}

std::string first_word(const std::string &line) {
    TextStream in(line);
    std::string word;
    in.read_word(word);
    return word;
}

// A line of the script and the line end it came with.
struct ScriptLine {
    std::string text;
    std::string end = "\n";
};

// Splits as the command loop does: at line feeds, in the standard dialect at
// carriage returns too (one before a line feed goes with it); the last line may
// lack an end, and gets a line feed.
std::vector<ScriptLine> split_lines(const std::string &text, bool cr_ends_lines) {
    std::vector<ScriptLine> lines;
    size_t start = 0, end;
    while ((end = text.find_first_of(cr_ends_lines ? "\r\n" : "\n", start)) != std::string::npos) {
        const bool pair = text.compare(end, 2, "\r\n") == 0;
        lines.push_back({text.substr(start, end - start), text.substr(end, pair ? 2 : 1)});
        start = end + (pair ? 2 : 1);
    }
    if (start < text.size()) lines.push_back({text.substr(start)});
    return lines;
}

// Text that arrives during a search. Whatever of it the poll leaves is read by the
// command loop once the script has run, so no word of it may be a command: each
// word but "stop" and "ponderhit" (which change no position) gets a '~' in front.
// It ends with a line end, so that the next text sent starts a line of its own.
std::string search_text(const std::string &raw) {
    std::string text;
    int words = 0;
    for (size_t i = 0; i < raw.size() && text.size() < SEARCH_TEXT_BYTES;) {
        if (is_blank(raw[i])) {
            text += raw[i++];
            continue;
        }
        if (words++ == SEARCH_TEXT_WORDS) break;
        size_t end = i;
        while (end < raw.size() && !is_blank(raw[end]))
            ++end;
        const std::string word = raw.substr(i, end - i);
        text += word == "stop" || word == "ponderhit" ? word : '~' + word;
        i = end;
    }
    return text.substr(0, SEARCH_TEXT_BYTES) + '\n';
}

// Bounds the work of one line and keeps its effect on the board plain; counts the
// searches and perfts seen so far.
struct Caps {
    int searches = 0;
    int perfts = 0;
};

// The standard dialect's "go perft N" counts as the other dialect's "perfit N" does.
// The dialect reads "perft" anywhere among the words of a "go" line.
bool is_perft(const std::string &line) {
    TextStream in(line);
    std::string command, word;
    in.read_word(command);
    if (command != "go") return false;
    while (in.read_word(word))
        if (word == "perft") return true;
    return false;
}

std::string capped(const std::string &line, bool standard, Caps &caps) {
    const std::string command = first_word(line);
    // A search may take the word "stop" from a line sent with its "go" line, leaving
    // the rest of the line to the command loop: nothing may follow the word.
    if (command == "stop") return line.substr(0, line.find("stop") + 4);
    if (standard && is_perft(line)) {
        TextStream in(line);
        std::string word;
        int32_t depth;
        while (in.read_word(word) && word != "perft") {
        }
        // The line becomes a plain "go perft N": a count reads none of its other words.
        const int32_t cap = ++caps.perfts > MAX_PERFTS ? 1 : MAX_PERFT_DEPTH;
        if (!in.read_int(depth) || depth > cap) depth = cap;
        return "go perft " + std::to_string(depth);
    }
    if (command == "go" && ++caps.searches > MAX_SEARCHES) return "go depth 0";
    // A table of gigabytes would take the fuzzer's memory: the size is held small.
    if (command == "setoption") {
        std::string lower = line;
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("hash") != std::string::npos && lower.find("clear") == std::string::npos)
            return "setoption name Hash value 2";
        // So are the threads, each of which holds a few megabytes.
        if (lower.find("threads") != std::string::npos) return "setoption name Threads value 3";
        // No file may be written: the debug log goes nowhere.
        if (lower.find("debug") != std::string::npos)
            return "setoption name Debug Log File value /dev/null";
    }
    if (command != "perfit") return line;
    const int32_t cap = ++caps.perfts > MAX_PERFTS ? 0 : MAX_PERFT_DEPTH;
    TextStream in(line);
    std::string word;
    int32_t depth;
    in.read_word(word);
    if (in.read_int(depth) && depth > cap && depth <= REFUSED_PERFT_DEPTH)
        return "perfit " + std::to_string(cap);
    return line;
}

// What the GUI sends while a command runs, besides "stop" after STOP_AFTER.
struct Sends {
    bool search_text = false; // the input's search text, SEARCH_TEXT_AFTER in
    bool isready = false;     // "isready", ISREADY_AFTER in
    bool stop_heard = false;  // and the command must end STOP_HEARD_WITHIN after "stop"
};

// Plays the GUI's part while a command runs: sends what Sends names, and "stop" to
// every command still running after STOP_AFTER. `sending` hears of each text just
// before it goes out.
class Gui {
  public:
    Gui(int fd, std::string search_text, std::function<void(const std::string &)> sending)
        : fd_(fd), search_text_(std::move(search_text)), sending_(std::move(sending)),
          thread_([this] { watch(); }) {}
    ~Gui() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
            close_locked();
        }
        wake_.notify_one();
        thread_.join();
    }
    void command_started(const std::string &line, const Sends &sends) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++command_;
        line_ = line;
        sends_ = sends;
        started_ = std::chrono::steady_clock::now();
        wake_.notify_one();
    }
    void command_ended() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++command_;
        wake_.notify_one();
    }
    // The end of input: nothing more is written.
    void close_pipe() {
        std::lock_guard<std::mutex> lock(mutex_);
        close_locked();
    }

  private:
    void close_locked() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    void send_locked(const std::string &text) {
        if (fd_ < 0) return;
        if (sending_) sending_(text);
        if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    }
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        uint64_t served = 0;
        while (!finished_) {
            // An odd number means a command is running.
            if (command_ % 2 == 0 || command_ == served) {
                wake_.wait(lock);
                continue;
            }
            const uint64_t command = served = command_;
            const Sends sends = sends_;
            const auto ended = [&] { return finished_ || command_ != command; };
            if (sends.search_text && !search_text_.empty()) {
                if (wake_.wait_until(lock, started_ + SEARCH_TEXT_AFTER, ended)) continue;
                send_locked(search_text_);
            }
            if (sends.isready) {
                if (wake_.wait_until(lock, started_ + ISREADY_AFTER, ended)) continue;
                send_locked("isready\n");
            }
            if (wake_.wait_until(lock, started_ + STOP_AFTER, ended)) continue;
            send_locked("stop\n");
            if (sends.stop_heard &&
                !wake_.wait_until(lock, std::chrono::steady_clock::now() + STOP_HEARD_WITHIN,
                                  ended))
                fail(line_,
                     "it went on " + std::to_string(STOP_HEARD_WITHIN.count()) + " s after stop");
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    int fd_;
    const std::string search_text_;
    const std::function<void(const std::string &)> sending_;
    uint64_t command_ = 0;
    std::string line_;
    Sends sends_;
    std::chrono::steady_clock::time_point started_;
    bool finished_ = false;
    std::thread thread_;
};

// What the line's command may do to the board, checked once it has run.
struct Expectation {
    BoardState before_mm; // the state the last played "mm" left
    bool mm_pending = false;
};

void check_command(const Position &position, const std::string &line, bool standard,
                   const BoardState &before, const std::vector<std::string> &output,
                   Expectation &expect) {
    require_sound_board(position, line.c_str());
    const std::string command = first_word(line);
    const BoardState after = snapshot(position);
    if (command == "position" || command == "ucinewgame") {
        // A set-up (or a move list) ends what "um" may take back.
        expect.mm_pending = false;
    } else if (command == "mm") {
        if (!differences(before, after).empty()) {
            expect.before_mm = before;
            expect.mm_pending = true;
        }
    } else if (command == "um") {
        if (expect.mm_pending) {
            const std::string diff = differences(expect.before_mm, after);
            if (!diff.empty()) fail(line, "um did not restore the position:\n" + diff);
        }
        expect.mm_pending = false;
    } else {
        const std::string diff = differences(before, after);
        if (!diff.empty()) fail(line, "the position changed:\n" + diff);
    }
    // The standard dialect's answers are the oracle's.
    if (command == "go" && !standard &&
        (output.empty() || output.back().rfind("bestmove ", 0) != 0))
        fail(line, "the search ended without a bestmove line");
}

// Every search of the standard dialect gets a node limit, so that it ends soon even
// when its "stop" comes late; a "stop" reaches it however many go lines wait
// behind it, so it may ponder or run without end.
void bound_searches(std::vector<ScriptLine> &lines) {
    for (ScriptLine &line : lines)
        if (first_word(line.text) == "go" && !is_perft(line.text))
            line.text += " nodes " + std::to_string(SEARCH_NODES);
}

// Before each line but the first (which the command loop has yet to read, with the
// rest of the script behind it): the command loop is about to read that line, as
// the script holds it, so that the fuzzer and the engine agree on every line's command.
void require_next_line(const InputStream &input, const ScriptLine &line) {
    const std::string text = line.text + line.end;
    if (input.buffer.compare(input.pos, text.size(), text) != 0)
        fail(line.text, "the command loop split the lines elsewhere: next in the script is \"" +
                            escaped(text) + "\", in the engine's input \"" +
                            escaped(input.buffer.substr(input.pos, text.size())) + "\"");
}

bool is_dialect_line(const std::string &line) {
    return line == "!" || line == "!2" || line == "!3" || line == "!4";
}

bool is_quit(const ScriptLine &line) {
    return first_word(line.text) == "quit";
}

StandardOracle::Kind kind_of(const std::string &line) {
    if (first_word(line) != "go") return StandardOracle::Kind::OTHER;
    return is_perft(line) ? StandardOracle::Kind::COUNT : StandardOracle::Kind::SEARCH;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(data, data + size);
    std::vector<ScriptLine> lines = split_lines(input, false);
    const bool standard = !lines.empty() && is_dialect_line(lines[0].text);
    const std::string threads =
        standard && lines[0].text.size() == 2 ? lines[0].text.substr(1) : "1";
    // The standard dialect ends lines at carriage returns too.
    if (standard)
        lines = split_lines(input.substr(std::min(input.size(), lines[0].text.size() + 1)), true);
    const auto engine = make_engine(standard ? standard_dialect : default_dialect);
    engine->dialect->start(*engine);
    Position &position = engine->position;
    // A first line starting with '#' holds the search text instead of a command.
    std::string search_input;
    if (!lines.empty() && !lines[0].text.empty() && lines[0].text[0] == '#') {
        search_input = search_text(lines[0].text.substr(1));
        lines.erase(lines.begin());
    }
    if (standard) {
        // The standard dialect's poll answers "isready" and takes "stop",
        // "ponderhit" and lines without a command from the lines read ahead behind
        // a "go": the command loop would never see them, so they come only from
        // the GUI's side.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const ScriptLine &line) {
                                       const std::string command = first_word(line.text);
                                       return command == "isready" || command == "stop" ||
                                              command == "ponderhit" || command.empty();
                                   }),
                    lines.end());
        bound_searches(lines);
        // The strong search; every option is in reach of the script.
        lines.insert(lines.begin(), {"setoption name Threads value " + threads});
        lines.insert(lines.begin(), {"setoption name Search value Strong"});
    }
    std::string script;
    Caps caps;
    for (ScriptLine &line : lines) {
        line.text = capped(line.text, standard, caps);
        script += line.text + line.end;
    }

    int fds[2];
    if (pipe(fds) != 0) std::abort();
    const int capacity = fcntl(fds[1], F_SETPIPE_SZ, PIPE_SIZE);
    if (capacity < 0 || script.size() > static_cast<size_t>(capacity)) {
        close(fds[0]);
        close(fds[1]);
        return -1; // too long to be read ahead whole; not kept in the corpus
    }
    if (write(fds[1], script.data(), script.size()) != static_cast<ssize_t>(script.size()))
        std::abort();

    // The search's threads may write too.
    std::vector<std::string> output;
    std::mutex output_mutex;
    StandardOracle oracle;
    set_input_fd(engine->input, fds[0]);
    engine->output = [&](const std::string &line) {
        std::lock_guard<std::mutex> lock(output_mutex);
        output.push_back(line);
        if (standard) oracle.written(line);
    };
    {
        Gui gui(fds[1], search_input, [&](const std::string &text) {
            if (standard) oracle.sending(text);
        });
        Expectation expect;
        // A "quit" ends the input before what the GUI sends can be read: no
        // "isready" would get its answer. Lines before the last quit have one behind them.
        const auto last_quit = std::find_if(lines.rbegin(), lines.rend(), is_quit);
        const size_t through_last_quit = static_cast<size_t>(lines.rend() - last_quit);
        bool running = true;
        for (size_t i = 0; running && i < lines.size(); ++i) {
            const std::string &line = lines[i].text;
            const StandardOracle::Kind kind =
                standard ? kind_of(line) : StandardOracle::Kind::OTHER;
            const bool go = first_word(line) == "go";
            if (standard && i > 0) require_next_line(engine->input, lines[i]);
            const BoardState before = snapshot(position);
            {
                std::lock_guard<std::mutex> lock(output_mutex);
                output.clear();
            }
            if (standard) oracle.command_started(*engine, line, kind, i + 1 < through_last_quit);
            gui.command_started(line,
                                {go, standard && go && through_last_quit == 0, standard && go});
            running = handle_command(*engine);
            gui.command_ended();
            check_command(position, line, standard, before, output, expect);
            if (standard) oracle.command_ended(*engine);
        }
        // What is left is what arrived during the commands, less what the poll took:
        // search text, "isready", "stop" and line ends, none of which changes the board.
        gui.close_pipe();
        while (running) {
            const BoardState before = snapshot(position);
            running = handle_command(*engine);
            require_sound_board(position, "input sent during a command");
            const std::string diff = differences(before, snapshot(position));
            if (!diff.empty())
                fail("input sent during a command", "the position changed:\n" + diff);
        }
    }
    if (standard) oracle.finish();
    close(fds[0]);
    return 0;
}
