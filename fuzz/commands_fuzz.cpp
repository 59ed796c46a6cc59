// Feeds arbitrary bytes to the command loop, in-process, through a pipe, and checks
// the board after every command. Each input is a script of command lines, with an
// optional first line "!" that chooses the standard dialect with the strong search
// ("!2" to "!4": on that many threads), then an optional line "#..." of text that
// arrives while a search runs.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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
#include "support/board_state.h"
#include "support/session.h"

namespace {

// Perft cannot be stopped: deeper counts would make single inputs take seconds.
constexpr int32_t MAX_PERFT_DEPTH = 2;
// Perft depths above this are refused by the engine; they stay as they are.
constexpr int32_t REFUSED_PERFT_DEPTH = 127;
// A search takes up to a second under the sanitizers before it heeds "stop", and a
// perft a tenth of one: past these counts, searches and counts stop at depth 0.
constexpr int MAX_SEARCHES = 4;
constexpr int MAX_PERFTS = 8;
// A command still running after this long is sent "stop", as a GUI would. Only
// a search heeds it; it bounds every search, whatever its limits say.
constexpr auto STOP_AFTER = std::chrono::milliseconds(30);
// The script goes into the pipe before the engine reads, so the command loop reads
// it all ahead. The search's poll sees only what arrives during a search: the
// input's search text, written this long after the search starts, and "stop".
constexpr auto SEARCH_TEXT_AFTER = std::chrono::milliseconds(5);
constexpr int PIPE_SIZE = 1 << 20;
// The poll takes one word per 1024 nodes, a second apart under the sanitizers:
// the search text keeps only a few words, and words of a few hundred bytes.
constexpr int SEARCH_TEXT_WORDS = 2;
constexpr size_t SEARCH_TEXT_BYTES = 512;
// Nodes a search of the standard dialect may take without a "stop".
constexpr int64_t QUEUED_SEARCH_NODES = 3000;

std::string first_word(const std::string &line) {
    TextStream in(line);
    std::string word;
    in.read_word(word);
    return word;
}

// Splits as the command loop does: at line feeds, the last line may lack one.
std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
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

// Plays the GUI's part while a command runs: a search is sent the input's search
// text shortly after it starts, and every command still running after STOP_AFTER
// is sent "stop".
class Gui {
  public:
    Gui(int fd, std::string search_text)
        : fd_(fd), search_text_(std::move(search_text)), thread_([this] { watch(); }) {}
    ~Gui() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
            close_locked();
        }
        wake_.notify_one();
        thread_.join();
    }
    void command_started(bool search) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++command_;
        search_ = search;
        started_ = std::chrono::steady_clock::now();
        wake_.notify_one();
    }
    void command_ended() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++command_;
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
        if (fd_ >= 0 && write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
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
            const auto ended = [&] { return finished_ || command_ != command; };
            if (search_ && !search_text_.empty()) {
                if (wake_.wait_until(lock, started_ + SEARCH_TEXT_AFTER, ended)) continue;
                send_locked(search_text_);
            }
            if (wake_.wait_until(lock, started_ + STOP_AFTER, ended)) continue;
            send_locked("stop\n");
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    int fd_;
    const std::string search_text_;
    uint64_t command_ = 0;
    bool search_ = false;
    std::chrono::steady_clock::time_point started_;
    bool finished_ = false;
    std::thread thread_;
};

[[noreturn]] void fail(const std::string &line, const std::string &what) {
    std::fprintf(stderr, "after \"%s\": %s\n", line.c_str(), what.c_str());
    std::abort();
}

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
    if (command == "go" && !(standard && is_perft(line)) &&
        (output.empty() || output.back().rfind("bestmove ", 0) != 0))
        fail(line, "the search ended without a bestmove line");
}

// The standard dialect's poll leaves the lines behind a waiting "go" to that
// search, a "go perft" too, so the GUI's "stop" reaches a search only when no go
// line of either kind follows it. Every search gets a node limit, and all but one
// so placed neither ponder nor run without end.
void bound_queued_searches(std::vector<std::string> &lines) {
    size_t last = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (first_word(lines[i]) == "go") last = i;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (first_word(lines[i]) != "go" || is_perft(lines[i])) continue;
        if (i != last) {
            TextStream in(lines[i]);
            std::string word, kept;
            while (in.read_word(word))
                if (word != "ponder" && word != "infinite") kept += word + " ";
            lines[i] = kept;
        }
        lines[i] += " nodes " + std::to_string(QUEUED_SEARCH_NODES);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> lines = split_lines(std::string(data, data + size));
    const bool standard = !lines.empty() && (lines[0] == "!" || lines[0] == "!2" ||
                                             lines[0] == "!3" || lines[0] == "!4");
    const std::string threads = standard && lines[0].size() == 2 ? lines[0].substr(1) : "1";
    if (standard) lines.erase(lines.begin());
    const auto engine = make_engine(standard ? standard_dialect : default_dialect);
    engine->dialect->start(*engine);
    Position &position = engine->position;
    // A first line starting with '#' holds the search text instead of a command.
    std::string search_input;
    if (!lines.empty() && !lines[0].empty() && lines[0][0] == '#') {
        search_input = search_text(lines[0].substr(1));
        lines.erase(lines.begin());
    }
    if (standard) {
        // The standard dialect's poll answers "isready" and takes "stop",
        // "ponderhit" and lines without a command from the lines read ahead behind
        // a "go": the command loop would never see them, so they come only from
        // the GUI's side.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string &line) {
                                       const std::string command = first_word(line);
                                       return command == "isready" || command == "stop" ||
                                              command == "ponderhit" || command.empty();
                                   }),
                    lines.end());
        bound_queued_searches(lines);
        // The strong search; every option is in reach of the script.
        lines.insert(lines.begin(), "setoption name Threads value " + threads);
        lines.insert(lines.begin(), "setoption name Search value Strong");
    }
    std::string script;
    Caps caps;
    for (std::string &line : lines) {
        line = capped(line, standard, caps);
        script += line + '\n';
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

    std::vector<std::string> output;
    set_input_fd(engine->input, fds[0]);
    engine->output = [&output](const std::string &line) { output.push_back(line); };
    {
        Gui gui(fds[1], search_input);
        Expectation expect;
        bool running = true;
        for (size_t i = 0; running && i < lines.size(); ++i) {
            const BoardState before = snapshot(position);
            output.clear();
            gui.command_started(first_word(lines[i]) == "go");
            running = handle_command(*engine);
            gui.command_ended();
            check_command(position, lines[i], standard, before, output, expect);
        }
        // What is left is what arrived during the commands, less what the poll took:
        // search text, "stop" and line ends, none of which names a command.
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
    close(fds[0]);
    return 0;
}
