#pragma once

#include <cstdint>
#include <string>
#include <utility>

// Reads words and numbers from one line of text, left to right.
// A failed read leaves its destination as it was and makes every later read
// fail too; eof() tells whether a read has run into the end of the text.
class TextStream {
  public:
    explicit TextStream(std::string text) : text_(std::move(text)) {}

    bool read_word(std::string &word);
    // A 32-bit signed decimal number (read_decimal); out-of-range values fail.
    bool read_int(int32_t &value);
    // Everything not yet read, blanks included.
    std::string rest();

    bool eof() const { return eof_; }

  private:
    bool skip_blanks();

    std::string text_;
    size_t pos_ = 0;
    bool eof_ = false;
    bool failed_ = false;
};

// A decimal number with an optional sign, read from text at pos.
struct DecimalNumber {
    size_t length = 0;     // characters taken, the sign included
    bool digits = false;   // false: no digit followed (the sign, if any, is still taken)
    int32_t value = 0;     // held at the nearest edge of the 32-bit range
    bool overflow = false; // the number lies beyond that range
};

// The one reader of numbers: a "go" line holds an overflowing value at the edge
// of the range, a FEN counter or an option value refuses it.
DecimalNumber read_decimal(const std::string &text, size_t pos);

// Blanks split words: space, tab, line feed, vertical tab, form feed, carriage return.
inline bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
