/*
 * Reads words and whole numbers one after another from a text, keeping a position and two flags.
 * Reaching the end while reading sets eof_ but that read still counts; the next one fails, and a
 * failure makes later reads fail too.
 */
#include "board/text_stream.h"

#include <limits>

DecimalNumber read_decimal(const std::string &text, size_t pos) {
    DecimalNumber number;
    size_t at = pos;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Accumulate the magnitude in 64 bits, saturating, so any length of digits is safe.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number.digits = true;
        magnitude = magnitude * 10 + (text[at] - '0');
        // The limit is 2147483647, or 2147483648 after a minus sign. Resetting to it keeps the
        // next multiplication by ten well within 64 bits, while the remaining digits are still
        // consumed.
        if (magnitude > limit) {
            number.overflow = true;
            magnitude = limit;
        }
        ++at;
    }
    // The length includes a sign, even one with no digits after it.
    number.length = at - pos;
    number.value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return number;
}

bool TextStream::skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_]))
        ++pos_;
    if (pos_ == text_.size()) {
        eof_ = true;
        failed_ = true;
        return false;
    }
    return true;
}

bool TextStream::read_word(std::string &word) {
    if (failed_ || eof_ || !skip_blanks()) {
        failed_ = true;
        return false;
    }
    size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_]))
        ++pos_;
    if (pos_ == text_.size()) eof_ = true;
    word = text_.substr(start, pos_ - start);
    return true;
}

bool TextStream::read_int(int32_t &value) {
    if (failed_ || eof_ || !skip_blanks()) {
        failed_ = true;
        return false;
    }
    const DecimalNumber number = read_decimal(text_, pos_);
    pos_ += number.length;
    if (pos_ == text_.size()) eof_ = true;
    // The position has already moved past what was read, but the caller's value stays unchanged.
    if (!number.digits || number.overflow) {
        failed_ = true;
        return false;
    }
    value = number.value;
    return true;
}

std::string TextStream::rest() {
    // Leading blanks are kept, and an earlier failure does not prevent this.
    std::string remainder = text_.substr(pos_);
    pos_ = text_.size();
    eof_ = true;
    return remainder;
}
