#pragma once

// The standard dialect's "Debug Log File" option: every line the engine reads
// and every line it writes, each with the date and time, appended to a file.

#include <cstdio>
#include <string>

class DebugLog {
  public:
    DebugLog() = default;
    ~DebugLog();
    DebugLog(const DebugLog &) = delete;
    DebugLog &operator=(const DebugLog &) = delete;

    // Appends to the file at `path` from now on; an empty path ends the logging.
    // Returns why the file cannot be written to (the log goes on as it was), or empty.
    std::string open(const std::string &path);
    bool on() const { return file_ != nullptr; }
    // A line read, as "2025-01-31 12:34:56.789 in  uci", and a line written, as
    // "... out uciok" (each line of a text of several on a line of its own).
    // Each is in the file at once, however the engine ends.
    void line_in(const std::string &line) const { write("in  ", line); }
    void line_out(const std::string &text) const { write("out ", text); }

  private:
    void write(const char *tag, const std::string &text) const;

    std::FILE *file_ = nullptr;
};
