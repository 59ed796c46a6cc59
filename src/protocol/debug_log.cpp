/*
 * Stamps protocol text with the local time and appends it to a file held open between calls.
 * Opening swaps the held handle, and each write builds its whole block of prefixed lines before
 * handing it over and flushing.
 */
#include "protocol/debug_log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace {

// The local date and time to the millisecond: "2025-01-31 12:34:56.789".
std::string timestamp() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Taken from the same instant as the seconds, so the two parts agree: 5007 ms leaves 7,
    // printed as ".007".
    const long long ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // Only the thread that reads the input and writes the output logs.
    const std::tm *local = std::localtime(&seconds);
    char text[40] = "";
    if (local) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03lld", ms);
    return text + std::string(millis);
}

} // namespace

DebugLog::~DebugLog() {
    if (file_) std::fclose(file_);
}

std::string DebugLog::open(const std::string &path) {
    if (path.empty()) {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        return "";
    }
    // Opened before the old file is closed, so a failure leaves file_ untouched.
    std::FILE *file = std::fopen(path.c_str(), "a");
    if (!file) return "Debug Log File: cannot write to " + path + ": " + std::strerror(errno);
    if (file_) std::fclose(file_);
    file_ = file;
    return "";
}

// Needs an open file, since file_ is used unchecked: on() must hold first.
void DebugLog::write(const char *tag, const std::string &text) const {
    const std::string prefix = timestamp() + " " + tag;
    std::string lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines += prefix + text.substr(start, end - start) + "\n";
    // What follows the last newline, even if empty: "a\nb" gives two lines, and "a\n" also gives
    // two, the second only a prefix.
    lines += prefix + text.substr(start) + "\n";
    std::fwrite(lines.data(), 1, lines.size(), file_);
    std::fflush(file_);
}
