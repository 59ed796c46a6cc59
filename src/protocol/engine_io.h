#pragma once

#include <functional>
#include <string>

class DebugLog;

// The engine's input object: the command loop reads lines from it and the
// search's poll reads single words from it, through one shared buffer.
// The buffer holds, in order, what the command loop read ahead (from pos) and
// then what the poll pulled from the operating system itself (from poll_from).
// The poll's part holds at most line ends and one unfinished word.
struct InputStream {
    int fd = 0;
    std::string buffer; // bytes taken from the operating system, not yet consumed
    size_t pos = 0;
    size_t poll_from = 0;
    bool ended = false;              // the operating system reported the end of input
    bool read_ahead_checked = false; // this search has looked for a read-ahead "stop"
    bool cr_ends_lines = false;      // a carriage return alone ends a line too
    const DebugLog *log = nullptr;   // where each line taken is logged too, if anywhere
};

// Where the line that begins at `from` ends: at its line feed (with cr_ends_lines
// also at a carriage return); npos while no line end has arrived.
size_t find_line_end(const InputStream &input, size_t from);
// Where the next line begins behind the line end at `end` (or `end` itself, the
// end of the buffer); a carriage return and line feed together are one line end.
size_t line_after(const InputStream &input, size_t end);

// Switches the input to another descriptor with an empty buffer (tests use pipes);
// the line ends it knows and its log stay.
void set_input_fd(InputStream &input, int fd);

// Reads the next line without its line end (a carriage return before the line
// feed goes with it), and reads ahead what the operating system already holds,
// up to a bound, so that a flood of input waits with the sender.
// False once the input has ended and nothing is left; a last line without a
// line end is still returned.
bool read_line(InputStream &input, std::string &line);

// Whether the poll has input to look at: a read would return at once, because
// bytes wait in the operating system or the input has ended unnoticed so far.
// Text the command loop read ahead never counts.
bool poll_has_input(const InputStream &input);

// Takes the next word that arrived from the operating system since the command
// loop last read, if it is complete (followed by a blank or the end of input).
// It pulls only the bytes it needs and only while they are waiting, and leaves
// the command loop's read-ahead alone (the rest of a line it had begun reading
// ahead is added to it first). The blank that ends the word stays.
// One call pulls a bounded number of bytes, so the search's deadline is still
// checked while a long run of blanks or a long word arrives.
bool take_waiting_word(InputStream &input, std::string &word);

// Once per line read: takes a "stop" word that was read ahead on a line of its
// own behind the current command, with no "go" line before it, together with
// the blanks before it on its line. The rest of its line stays.
bool take_read_ahead_stop(InputStream &input);

// Where lines of output go (tests capture them); an empty function means standard output.
using OutputSink = std::function<void(const std::string &)>;

// Writes one whole line and its line end at once. Every line of output goes here.
void send_line(const OutputSink &sink, const std::string &line);

// Takes into the buffer one chunk of input, waiting for it. False at the end of input.
bool wait_for_input(InputStream &input);

// Takes into the buffer, without waiting, one chunk of what the operating system
// holds, and notices the end of input. False when nothing was taken.
bool pull_ready_input(InputStream &input);
