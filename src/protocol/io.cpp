#include "protocol/io.h"

#include "board/text_stream.h"
#include "platform/platform.h"

InputStream input;

namespace {

std::function<void(const std::string &)> output_sink;

// Drops consumed bytes once they are the larger part of the buffer.
void compact() {
    if (input.pos > 4096 && input.pos * 2 > input.buffer.size()) {
        input.buffer.erase(0, input.pos);
        input.pos = 0;
    }
}

bool pull(size_t size) {
    if (input.ended) return false;
    char chunk[4096];
    size_t got = read_input(input.fd, chunk, std::min(size, sizeof chunk));
    if (got == 0) {
        input.ended = true;
        return false;
    }
    input.buffer.append(chunk, got);
    return true;
}

} // namespace

void set_input_fd(int fd) {
    input = InputStream{};
    input.fd = fd;
}

bool read_line(std::string &line) {
    compact();
    size_t end;
    while ((end = input.buffer.find('\n', input.pos)) == std::string::npos)
        if (!pull(4096)) break;
    // Read ahead everything already sent, so that commands written together with
    // a "go" line wait for the command loop instead of meeting the search's poll.
    while (input_waiting(input.fd) > 0 && pull(4096)) {
    }
    input.poll_from = input.buffer.size();
    if (end == std::string::npos) {
        if (input.pos == input.buffer.size()) return false;
        end = input.buffer.size();
    }
    line = input.buffer.substr(input.pos, end - input.pos);
    input.pos = end < input.buffer.size() ? end + 1 : end;
    if (!line.empty() && line.back() == '\r' && end < input.buffer.size()) line.pop_back();
    return true;
}

bool poll_has_input() {
    return input.poll_from < input.buffer.size() || input_waiting(input.fd) > 0;
}

bool take_waiting_word(std::string &word) {
    const size_t from = std::max(input.poll_from, input.pos);
    for (;;) {
        size_t start = from;
        while (start < input.buffer.size() && is_blank(input.buffer[start]))
            ++start;
        size_t stop = start;
        while (stop < input.buffer.size() && !is_blank(input.buffer[stop]))
            ++stop;
        if (stop > start && (stop < input.buffer.size() || input.ended)) {
            word = input.buffer.substr(start, stop - start);
            // The word goes with the blanks in front of it; the blank behind it stays.
            input.buffer.erase(from, stop - from);
            return true;
        }
        if (input.ended) return false; // only blanks were left
        // One byte at a time, so nothing behind the word leaves the operating system.
        // With nothing waiting, a word already begun is still completed by the end
        // of input.
        if (input_waiting(input.fd) == 0 && !(stop > start && input_ready(input.fd))) return false;
        pull(1);
    }
}

void send_line(const std::string &line) {
    if (output_sink) {
        output_sink(line);
        return;
    }
    std::string whole = line + '\n';
    write_output(1, whole.data(), whole.size());
}

void set_output_sink(std::function<void(const std::string &)> sink) {
    output_sink = std::move(sink);
}

bool pull_ready_input() {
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
