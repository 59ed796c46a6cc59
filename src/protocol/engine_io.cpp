#include "protocol/engine_io.h"

#include <algorithm>
#include <string_view>

#include "board/text_stream.h"
#include "platform/platform.h"
#include "protocol/debug_log.h"

namespace {

// How much the command loop reads at once while it looks for a line end.
constexpr size_t CHUNK = 64 * 1024;
// How far the command loop reads ahead beyond its line. Commands written together
// with a "go" line, up to this much, wait for the command loop; beyond it, input
// stays with the operating system, whose pipe then slows the sender down.
constexpr size_t READ_AHEAD_LIMIT = 1024 * 1024;
// Bytes one poll may pull before the search goes on.
constexpr size_t POLL_PULL_LIMIT = 4096;
// What the poll keeps of line ends and an unfinished word. Line ends beyond it
// are dropped, as the word they stand before would take them anyway; so are the
// further bytes of a word this long, which can never be a command.
constexpr size_t POLL_KEEP_LIMIT = 64 * 1024;

// Drops consumed bytes once they are the larger part of the buffer.
void compact(InputStream &input) {
    if (input.pos > 4096 && input.pos * 2 > input.buffer.size()) {
        input.buffer.erase(0, input.pos);
        input.pos = 0;
    }
}

// Appends up to size bytes, waiting for at least one. False at the end of input.
bool pull(InputStream &input, size_t size) {
    if (input.ended) return false;
    const size_t old = input.buffer.size();
    input.buffer.resize(old + size);
    const size_t got = read_input(input.fd, &input.buffer[old], size);
    input.buffer.resize(old + got);
    if (got == 0) input.ended = true;
    return got > 0;
}

// Reads ahead what the operating system already holds, until the limit is passed
// behind the line that ends at line_end. Whole chunks keep the reads few while
// short lines are used up one by one.
void read_ahead(InputStream &input, size_t line_end) {
    while (input.buffer.size() - line_end < READ_AHEAD_LIMIT) {
        const int32_t waiting = input_waiting(input.fd);
        if (waiting <= 0) return;
        pull(input, std::min(CHUNK, static_cast<size_t>(waiting)));
    }
}

// One byte for the poll, only while the operating system holds one; reaching the
// end of input is noted. waiting carries the count known to wait between calls.
bool pull_byte(InputStream &input, char &c, int32_t &waiting) {
    if (input.ended) return false;
    if (waiting <= 0) {
        waiting = input_waiting(input.fd);
        // With nothing counted as waiting, a read returns at once only at the end.
        if (waiting <= 0 && !input_ready(input.fd)) return false;
    }
    if (read_input(input.fd, &c, 1) == 0) {
        input.ended = true;
        return false;
    }
    --waiting;
    return true;
}

// The read-ahead stopped inside a line: the rest of that line belongs to it too.
bool read_ahead_line_open(const InputStream &input) {
    return input.poll_from == input.buffer.size() && input.poll_from > input.pos &&
           input.buffer[input.poll_from - 1] != '\n';
}

// Takes the unfinished word at the end of the poll's part, with everything in
// front of it from `from` on.
void take_word(InputStream &input, std::string &word, size_t from) {
    std::string &text = input.buffer;
    size_t start = text.size();
    while (start > from && !is_blank(text[start - 1]))
        --start;
    word.assign(text, start, std::string::npos);
    text.erase(from);
}

} // namespace

void set_input_fd(InputStream &input, int fd) {
    const bool cr_ends_lines = input.cr_ends_lines;
    const DebugLog *log = input.log;
    input = InputStream{};
    input.fd = fd;
    input.cr_ends_lines = cr_ends_lines;
    input.log = log;
}

size_t find_line_end(const InputStream &input, size_t from) {
    return input.cr_ends_lines ? input.buffer.find_first_of("\r\n", from)
                               : input.buffer.find('\n', from);
}

size_t line_after(const InputStream &input, size_t end) {
    const std::string &text = input.buffer;
    if (end >= text.size()) return end;
    const bool pair =
        input.cr_ends_lines && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    return end + (pair ? 2 : 1);
}

bool read_line(InputStream &input, std::string &line) {
    compact(input);
    size_t end = find_line_end(input, input.pos);
    while (end == std::string::npos) {
        const size_t searched = input.buffer.size();
        if (!pull(input, CHUNK)) break;
        end = find_line_end(input, searched);
    }
    if (end != std::string::npos) read_ahead(input, end + 1);
    input.poll_from = input.buffer.size();
    input.read_ahead_checked = false;
    if (end == std::string::npos) {
        if (input.pos == input.buffer.size()) return false;
        end = input.buffer.size();
    }
    line.assign(input.buffer, input.pos, end - input.pos);
    input.pos = line_after(input, end);
    if (!line.empty() && line.back() == '\r' && end < input.buffer.size()) line.pop_back();
    if (input.log) input.log->line_in(line);
    return true;
}

bool poll_has_input(const InputStream &input) {
    return !input.ended && input_ready(input.fd);
}

bool take_waiting_word(InputStream &input, std::string &word) {
    std::string &text = input.buffer;
    size_t from = std::max(input.poll_from, input.pos);
    int32_t waiting = 0;
    char c;
    for (size_t pulled = 0; pulled < POLL_PULL_LIMIT && pull_byte(input, c, waiting); ++pulled) {
        if (read_ahead_line_open(input)) {
            text += c;
            from = input.poll_from = text.size();
            continue;
        }
        const bool begun = text.size() > from && !is_blank(text.back());
        const bool full = text.size() - from >= POLL_KEEP_LIMIT;
        if (!is_blank(c)) {
            // Make room by dropping the line ends in front of the word.
            if (full && is_blank(text[from])) {
                size_t start = text.size();
                while (start > from && !is_blank(text[start - 1]))
                    --start;
                text.erase(from, start - from);
            }
            if (text.size() - from < POLL_KEEP_LIMIT) text += c;
        } else if (begun) {
            // The word goes with the blanks in front of it; the blank behind it stays.
            take_word(input, word, from);
            text += c;
            return true;
        } else if (c == '\n' && !full) {
            // Other blanks in front of a word change no line, so only line ends are kept.
            text += c;
        }
    }
    // A word followed by the end of input is complete.
    if (input.ended && text.size() > from && !is_blank(text.back())) {
        take_word(input, word, from);
        return true;
    }
    return false;
}

bool take_read_ahead_stop(InputStream &input) {
    if (input.read_ahead_checked) return false;
    input.read_ahead_checked = true;
    std::string &text = input.buffer;
    const size_t end = input.poll_from;
    // The last word read ahead is complete only if a blank or the end of input follows.
    const bool end_completes = input.ended && end == text.size();
    for (size_t at = input.pos; at < end;) {
        size_t start = at;
        while (start < end && text[start] != '\n' && is_blank(text[start]))
            ++start;
        size_t stop = start;
        while (stop < end && !is_blank(text[stop]))
            ++stop;
        const std::string_view first(text.data() + start, stop - start);
        if (stop < end || end_completes) {
            if (first == "go") return false; // the stop belongs to that later search
            if (first == "stop") {
                text.erase(at, stop - at);
                input.poll_from -= stop - at;
                return true;
            }
        }
        const size_t line_end = text.find('\n', stop);
        if (line_end >= end) return false;
        at = line_end + 1;
    }
    return false;
}

void send_line(const OutputSink &sink, const std::string &line) {
    if (sink) {
        sink(line);
        return;
    }
    std::string whole = line + '\n';
    write_output(1, whole.data(), whole.size());
}

bool wait_for_input(InputStream &input) {
    return pull(input, CHUNK);
}

bool pull_ready_input(InputStream &input) {
    if (input.ended || !input_ready(input.fd)) return false;
    char chunk[4096];
    const size_t got = read_input(input.fd, chunk, sizeof chunk);
    if (got == 0) {
        input.ended = true;
        return false;
    }
    input.buffer.append(chunk, got);
    return true;
}
