#include "board/text_stream.h"

#include <limits>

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
    bool negative = false;
    if (text_[pos_] == '+' || text_[pos_] == '-') {
        negative = text_[pos_] == '-';
        ++pos_;
    }
    // Accumulate the magnitude in 64 bits, saturating, so any length of digits is safe.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    bool digits = false, overflow = false;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        digits = true;
        magnitude = magnitude * 10 + (text_[pos_] - '0');
        if (magnitude > limit) {
            overflow = true;
            magnitude = limit;
        }
        ++pos_;
    }
    if (pos_ == text_.size()) eof_ = true;
    if (!digits || overflow) {
        failed_ = true;
        return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::string TextStream::rest() {
    std::string remainder = text_.substr(pos_);
    pos_ = text_.size();
    eof_ = true;
    return remainder;
}
