/*
 * Runs the child with fork and execv over two pipes, one for its input and one for its output.
 * Which process holds which pipe end decides whether end of input and end of output are ever seen,
 * so each side closes the ends it does not use. Reads wait in poll, and the exit status is
 * collected once and then remembered.
 */
#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &argv) {
    // Writing to a program that has already ended would otherwise kill the test process. Ignored,
    // the signal becomes a write error, on which send gives up.
    std::signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The program starts as a chess interface would start it, not ignoring SIGPIPE.
        std::signal(SIGPIPE, SIG_DFL);
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        // The child must drop its copy of the input pipe's write end, or its own standard input
        // would never end.
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        std::vector<char *> args;
        for (const std::string &arg : argv)
            args.push_back(const_cast<char *>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached when execv fails. _exit leaves without running the exit handlers copied from the
        // parent, and wait_exit then reports 127.
        _exit(127);
    }
    // While the parent held the output pipe's write end, read could not report end of output.
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_child_ = in_pipe[1];
    from_child_ = out_pipe[0];
    // A child started later must not keep these ends open across its exec, or closing this one's
    // input would go unnoticed.
    fcntl(to_child_, F_SETFD, FD_CLOEXEC);
    fcntl(from_child_, F_SETFD, FD_CLOEXEC);
}

ChildProcess::~ChildProcess() {
    // Closing the input first lets a program that stops at end of input leave by itself within the
    // two seconds. After SIGKILL, waitpid collects it so that no zombie remains.
    close_input();
    if (!status_ && pid_ > 0 && !wait_exit(2000)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (from_child_ >= 0) close(from_child_);
}

void ChildProcess::send(const std::string &text) {
    const char *data = text.data();
    size_t left = text.size();
    while (left > 0 && to_child_ >= 0) {
        // write may take just part of the text, so the loop moves on by what was accepted.
        ssize_t put = write(to_child_, data, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += put;
        left -= static_cast<size_t>(put);
    }
}

void ChildProcess::close_input() {
    if (to_child_ >= 0) {
        close(to_child_);
        to_child_ = -1;
    }
}

void ChildProcess::close_output() {
    if (from_child_ >= 0) {
        close(from_child_);
        from_child_ = -1;
    }
    output_ended_ = true;
}

std::optional<std::string> ChildProcess::read_line(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (auto line = take_pending_line()) return line;
        if (output_ended_) return std::nullopt;
        pollfd request{from_child_, POLLIN, 0};
        int ready = poll(&request, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[4096];
        // End of output wakes poll too, and read then returns 0.
        ssize_t got = read(from_child_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0)
            output_ended_ = true;
        else
            pending_.append(chunk, static_cast<size_t>(got));
    }
}

std::optional<int> ChildProcess::wait_exit(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // A process can be waited for successfully just once, so the status is stored and later calls
    // return it. Death by SIGKILL, signal 9, gives 137.
    while (!status_) {
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (remaining_ms(deadline) == 0) break;
        usleep(2000);
    }
    return status_;
}
