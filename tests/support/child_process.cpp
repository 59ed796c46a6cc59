/*
 * Holds the parts of the child process helper that are the same on each platform. The platform's
 * read_line fills pending_ and takes lines out of it here, and the multi-line readers are loops
 * over read_line.
 */
#include "support/child_process.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline in the past gives 0 rather than a negative number, which poll would take as no
    // time limit.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::optional<std::string> ChildProcess::take_pending_line() {
    const size_t end = pending_.find('\n');
    // An unfinished line stays in the buffer until its newline arrives.
    if (end == std::string::npos) return std::nullopt;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

std::vector<std::string> ChildProcess::read_until(const std::string &prefix, int timeout_ms) {
    // The deadline is set once, so a program that keeps printing cannot extend it line by line.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<std::string> lines;
    while (auto line = read_line(remaining_ms(deadline))) {
        lines.push_back(*line);
        if (line->rfind(prefix, 0) == 0) break;
    }
    return lines;
}

std::vector<std::string> ChildProcess::read_all(int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::vector<std::string> lines;
    while (auto line = read_line(remaining_ms(deadline)))
        lines.push_back(*line);
    return lines;
}

std::string engine_path() {
    return VASKEL_BINARY;
}

std::vector<std::string> run_engine_script(const std::string &script, int timeout_ms) {
    ChildProcess engine({engine_path()});
    engine.send(script);
    engine.close_input();
    return engine.read_all(timeout_ms);
}
