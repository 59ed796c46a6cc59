#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/types.h>
#endif

// A program run through pipes: lines in, lines out, every read under a deadline,
// so a hung program fails a test instead of hanging the suite.
class ChildProcess {
  public:
    explicit ChildProcess(const std::vector<std::string> &argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Writes raw text in one write (no line end added).
    void send(const std::string &text);
    void send_line(const std::string &line) { send(line + "\n"); }
    // Closes the program's standard input (the end of input).
    void close_input();
    // Stops reading the program's output, as a reader that went away would.
    void close_output();

    // The next output line without its line end; nothing on timeout or end of output.
    std::optional<std::string> read_line(int timeout_ms = 10000);
    // Lines up to and including the first that starts with prefix; the last element
    // does not start with prefix when the deadline passed or the output ended first.
    std::vector<std::string> read_until(const std::string &prefix, int timeout_ms = 10000);
    // Whether a read has met the end of the program's output.
    bool output_ended() const { return output_ended_ && pending_.empty(); }
    // Everything written until the program closes its output or the deadline passes.
    std::vector<std::string> read_all(int timeout_ms = 10000);

    // The exit status once the program has ended, or nothing when it is still running
    // at the deadline. A program killed by a signal reports 128 + the signal number.
    std::optional<int> wait_exit(int timeout_ms = 10000);

  private:
#ifdef _WIN32
    void *process_ = nullptr; // handles
    void *to_child_ = nullptr;
    void *from_child_ = nullptr;
#else
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
#endif
    // The first whole line of what was read and not yet returned, taken out of it.
    std::optional<std::string> take_pending_line();

    std::string pending_;
    bool output_ended_ = false;
    std::optional<int> status_;
};

// Milliseconds left until the deadline; 0 once it has passed.
int remaining_ms(std::chrono::steady_clock::time_point deadline);

// Runs the engine binary on a whole script (written at once, input then closed)
// and returns every line it wrote before it ended.
std::vector<std::string> run_engine_script(const std::string &script, int timeout_ms = 30000);

// The path of the built engine.
std::string engine_path();
