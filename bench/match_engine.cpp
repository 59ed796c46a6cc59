/*
 * Runs a chess engine as a child process and talks UCI to it over two pipes. ready_engine forks
 * and execs the program, then goes through uci, the options and isready; after that, send writes
 * commands and wait_for reads lines until the awaited word comes. The Engine struct carries the
 * state between calls: the pid, with -1 for not running, the pipe ends, the unsplit bytes in
 * pending and the eof flag. After Read::END, describe_exit has to come before stop_process, which
 * resets the pid and closes the pipes.
 */
#include "match_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "match_rules.h"

long long ms_since(MatchClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(MatchClock::now() - start).count();
}

namespace {

// True means that the fork worked, not that the program runs: a failed exec shows up later as the
// end of the engine's output, and describe_exit then reports status 127.
bool start_process(Engine &engine) {
    // Other threads may hold the allocator's or stdio's locks when the process
    // forks: the child only calls what needs neither, so all is made beforehand.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(engine.launch.program.c_str()));
    for (const std::string &arg : engine.launch.args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string cannot = "match: cannot start " + engine.launch.program + "\n";
#ifdef __linux__
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (engine.launch.cpu >= 0) CPU_SET(engine.launch.cpu, &cpus);
#endif
    int in[2], out[2];
    // Close-on-exec keeps these ends out of engines that other threads start; a copy of a write
    // end held there would delay the end of file. The dup2 copies in the child lack the flag, so
    // they survive exec.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        for (const int end : {in[0], in[1], out[0], out[1]})
            close(end);
        return false;
    }
    if (pid == 0) {
#ifdef __linux__
        if (engine.launch.cpu >= 0 && sched_setaffinity(0, sizeof cpus, &cpus) != 0) {
            const char refused[] = "match: cannot run on the processor asked for\n";
            const ssize_t ignored = write(2, refused, sizeof refused - 1);
            (void)ignored;
            // _exit skips the exit handlers and the stdio buffers, which the child holds copies of
            // and would otherwise flush a second time.
            _exit(127);
        }
#endif
        dup2(in[0], 0);
        dup2(out[1], 1);
        execvp(argv[0], argv.data());
        const ssize_t ignored = write(2, cannot.data(), cannot.size());
        (void)ignored;
        _exit(127);
    }
    // The parent drops the child's ends. If it kept out[1], its own open write end would stop read
    // from reporting that the engine has gone.
    close(in[0]);
    close(out[1]);
    engine.pid = pid;
    engine.to_engine = in[1];
    engine.from_engine = out[0];
    // The state tied to one process starts afresh; faults, least_left_ms and clock_use go on
    // adding up over restarts.
    engine.pending.clear();
    engine.eof = false;
    engine.uciok_seen = false;
    return true;
}

void log_line(const Engine &engine, const char *direction, const std::string &line) {
    if (!engine.log || !engine.log->file) return;
    const std::string who =
        engine.slot > 0 ? engine.label + "." + std::to_string(engine.slot) : engine.label;
    const std::lock_guard<std::mutex> hold(engine.log->lock);
    std::fprintf(engine.log->file, "%8lld %s %s %s\n", ms_since(engine.log->start), who.c_str(),
                 direction, line.c_str());
}

} // namespace

void send(Engine &engine, const std::string &line) {
    log_line(engine, "<", line);
    const std::string text = line + "\n";
    size_t done = 0;
    // A pipe may take just part of the text, so the loop goes on from what was written.
    while (done < text.size()) {
        const ssize_t n = write(engine.to_engine, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the engine is gone; its end of output says so
        done += static_cast<size_t>(n);
    }
}

void stop_process(Engine &engine, bool ask_first) {
    if (engine.pid < 0) return;
    if (ask_first && !engine.eof) {
        send(engine, "quit");
        const MatchClock::time_point start = MatchClock::now();
        // waitpid gives 0 while the process runs and its pid once it is reaped. After that, or
        // after describe_exit has reaped it, the call below gives -1, so no SIGKILL goes to a pid
        // that may by then belong to another process.
        while (ms_since(start) < 1000 && waitpid(engine.pid, nullptr, WNOHANG) == 0)
            usleep(10000);
    }
    if (waitpid(engine.pid, nullptr, WNOHANG) == 0) {
        kill(engine.pid, SIGKILL);
        waitpid(engine.pid, nullptr, 0);
    }
    close(engine.to_engine);
    close(engine.from_engine);
    engine.pid = -1;
}

namespace {

// The next line the engine writes, waiting until the deadline at most.
Read read_line(Engine &engine, MatchClock::time_point deadline, std::string &line) {
    // Buffered lines come first, whatever the deadline, so a line can be returned late and the
    // caller has to measure the time itself.
    for (;;) {
        const size_t newline = engine.pending.find('\n');
        if (newline != std::string::npos) {
            line = engine.pending.substr(0, newline);
            engine.pending.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            log_line(engine, ">", line);
            return Read::LINE;
        }
        // A last line without a newline still counts: the tail is handed out once, and the next
        // call gives END.
        if (engine.eof) {
            if (engine.pending.empty()) return Read::END;
            line.swap(engine.pending);
            engine.pending.clear();
            log_line(engine, ">", line);
            return Read::LINE;
        }
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - MatchClock::now())
                .count();
        // Past the deadline the pipe is still looked at once, without waiting.
        pollfd fd{engine.from_engine, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(std::max(0LL, left)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            // left is cut to whole milliseconds, so poll may wake slightly early; TIMEOUT needs a
            // wait that began with nothing left.
            if (left <= 0) return Read::TIMEOUT;
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(engine.from_engine, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            engine.eof = true;
        else
            engine.pending.append(buffer, static_cast<size_t>(n));
    }
}

// Notes a line that is not UCI output (and any `bestmove` nobody asked for).
void note_stray(Engine &engine, int game, const std::string &line, const char *why) {
    ++engine.faults.stray;
    const std::string when = game > 0    ? "in game " + std::to_string(game)
                             : game == 0 ? "at start"
                                         : "at the end";
    std::printf("  stray line from %s %s (%s): \"%s\"\n", engine.label.c_str(), when.c_str(), why,
                line.c_str());
}

// Lines before the first `uciok` (a banner, blank lines between the id and option
// lines) are shown but not counted: GUIs skip them.
void check_line(Engine &engine, int game, const std::string &line) {
    if (is_uci_output(line)) {
        engine.uciok_seen |= line.rfind("uciok", 0) == 0;
        return;
    }
    if (engine.uciok_seen)
        note_stray(engine, game, line, "not UCI output");
    else
        std::printf("  %s before uciok (not counted): \"%s\"\n", engine.label.c_str(),
                    line.c_str());
}

} // namespace

Read wait_for(Engine &engine, int game, const std::string &word, MatchClock::time_point deadline,
              std::string &line) {
    for (;;) {
        const Read read = read_line(engine, deadline, line);
        if (read != Read::LINE) return read;
        check_line(engine, game, line);
        std::istringstream in(line);
        std::string first;
        in >> first;
        if (first == word) return Read::LINE;
        if (first == "info") {
            // An empty comment, as from a bound or a second multipv line, leaves the previous
            // score standing.
            const std::string comment = info_comment(line);
            if (!comment.empty()) engine.last_score = comment;
        }
        if (first == "id") {
            std::string what;
            in >> what;
            if (what == "name") {
                std::getline(in >> std::ws, engine.id_name);
            }
        }
    }
}

void drain(Engine &engine, int game) {
    std::string line;
    // Each call gets the present moment as its deadline, so the loop ends once no complete line is
    // waiting.
    while (!engine.eof && read_line(engine, MatchClock::now(), line) == Read::LINE) {
        check_line(engine, game, line);
        if (line.rfind("bestmove", 0) == 0)
            note_stray(engine, game, line, "bestmove not asked for");
    }
}

std::string describe_exit(Engine &engine) {
    int status = 0;
    const MatchClock::time_point start = MatchClock::now();
    pid_t done = 0;
    // The output can close a little before the process ends, so the status gets up to 200 ms to
    // appear. A process still running after that is described by its closed output alone.
    while ((done = waitpid(engine.pid, &status, WNOHANG)) == 0 && ms_since(start) < 200)
        usleep(5000);
    if (done != engine.pid) return "closed its output";
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

std::string ready_engine(Engine &engine, int game) {
    if (engine.pid >= 0) return "";
    if (!start_process(engine)) return "crashed: cannot start " + engine.launch.program;
    std::string line;
    send(engine, "uci");
    Read read = wait_for(engine, game, "uciok",
                         MatchClock::now() + std::chrono::milliseconds(HANDSHAKE_MS), line);
    if (read == Read::LINE) {
        for (const auto &option : engine.launch.options)
            send(engine, "setoption name " + option.first +
                             (option.second.empty() ? "" : " value " + option.second));
        // The engine answers isready once it has dealt with the options, so a slow setup is waited
        // for here and not on the first move's clock.
        send(engine, "isready");
        read = wait_for(engine, game, "readyok",
                        MatchClock::now() + std::chrono::milliseconds(HANDSHAKE_MS), line);
    }
    if (read == Read::LINE) return "";
    const std::string why = read == Read::END ? "crashed: " + describe_exit(engine)
                                              : "hung: no answer to uci or isready";
    stop_process(engine, false);
    return why;
}
