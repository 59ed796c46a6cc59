#pragma once

#include <functional>
#include <string>

// The engine's one input object: the command loop reads lines from it and the
// search's poll reads single words from it, through one shared buffer.
struct InputStream {
    int fd = 0;
    std::string buffer; // bytes taken from the operating system, not yet consumed
    size_t pos = 0;
    bool ended = false;       // the operating system reported the end of input
    bool poll_pulled = false; // the poll holds bytes of a word it has not taken yet
};

extern InputStream input;

// Switches the input to another descriptor with an empty buffer (tests use pipes).
void set_input_fd(int fd);

// Reads the next line without its line end (a carriage return before the line
// feed goes with it). False once the input has ended and nothing is left; a
// last line without a line end is still returned.
bool read_line(std::string &line);

// Takes the next word if it is complete (followed by a blank or the end of
// input), pulling from the operating system only the bytes it needs and only
// while they are waiting. The blank that ends the word stays in the buffer.
// Called only when input waits (input_waiting) or the poll holds part of a word.
bool take_waiting_word(std::string &word);

// Writes one whole line and its line end at once. Every line of output goes here.
void send_line(const std::string &line);

// Replaces where lines go (tests capture them); an empty function restores stdout.
void set_output_sink(std::function<void(const std::string &)> sink);
