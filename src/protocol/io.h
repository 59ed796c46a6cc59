#pragma once

#include <functional>
#include <string>

// The engine's one input object: the command loop reads lines from it and the
// search's poll reads single words from it, through one shared buffer.
// The buffer holds, in order, what the command loop read ahead (from pos) and
// then what the poll pulled from the operating system itself (from poll_from).
struct InputStream {
    int fd = 0;
    std::string buffer; // bytes taken from the operating system, not yet consumed
    size_t pos = 0;
    size_t poll_from = 0;
    bool ended = false; // the operating system reported the end of input
};

extern InputStream input;

// Switches the input to another descriptor with an empty buffer (tests use pipes).
void set_input_fd(int fd);

// Reads the next line without its line end (a carriage return before the line
// feed goes with it), and reads ahead whatever else the operating system holds.
// False once the input has ended and nothing is left; a last line without a
// line end is still returned.
bool read_line(std::string &line);

// Whether the poll has input to look at: bytes wait in the operating system, or
// it holds bytes it pulled earlier. Text the command loop read ahead never counts.
bool poll_has_input();

// Takes the next word that arrived from the operating system since the command
// loop last read, if it is complete (followed by a blank or the end of input).
// It pulls only the bytes it needs and only while they are waiting, and leaves
// the command loop's read-ahead alone. The blank that ends the word stays.
bool take_waiting_word(std::string &word);

// Writes one whole line and its line end at once. Every line of output goes here.
void send_line(const std::string &line);

// Replaces where lines go (tests capture them); an empty function restores stdout.
void set_output_sink(std::function<void(const std::string &)> sink);

// Takes into the buffer, without waiting, one chunk of what the operating system
// holds, and notices the end of input. False when nothing was taken.
bool pull_ready_input();
