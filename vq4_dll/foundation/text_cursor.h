#pragma once
// A cursor over the text of a data file (the language files, the parameter layout): the next
// character with or without white space, a number within its range and a quoted text. It holds
// a reference to the text, which must outlive it.

#include <cstddef>
#include <cstdint>
#include <string>

class TextCursor {
  public:
    explicit TextCursor(const std::string& data) : data_(data) {}

    static bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    bool AtEnd() const { return pos_ >= data_.size(); }
    void SkipSpace() {
        while (pos_ < data_.size() && IsSpace(data_[pos_])) ++pos_;
    }
    // The next character that is not white space; false at the end.
    bool NextNonBlank(char& c) {
        while (pos_ < data_.size()) {
            c = data_[pos_++];
            if (!IsSpace(c)) return true;
        }
        return false;
    }
    // The next character as it stands; false at the end.
    bool NextRaw(char& c) {
        if (pos_ >= data_.size()) return false;
        c = data_[pos_++];
        return true;
    }
    void PutBack() {
        if (pos_ > 0) --pos_;
    }

    // Decimal digits after white space, with a plus sign, or a minus sign where the range has
    // negative numbers; false without a digit or outside [min, max].
    bool ReadInteger(int64_t min, int64_t max, int64_t& value) {
        SkipSpace();
        bool negative = false;
        if (pos_ < data_.size() && (data_[pos_] == '+' || (min < 0 && data_[pos_] == '-'))) {
            negative = data_[pos_] == '-';
            ++pos_;
        }
        int64_t v = 0;
        size_t digits = 0;
        while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
            v = v * 10 + (data_[pos_] - '0');
            if (v > max + 1) return false;  // far enough to know it is out of range
            ++pos_;
            ++digits;
        }
        if (digits == 0) return false;
        if (negative) v = -v;
        if (v < min || v > max) return false;
        value = v;
        return true;
    }

    // Skips everything up to a double quote, then takes the text up to the next one.
    bool ReadQuoted(std::string& out) {
        while (pos_ < data_.size() && data_[pos_] != '"') ++pos_;
        if (pos_ >= data_.size()) return false;
        ++pos_;
        const size_t end = data_.find('"', pos_);
        if (end == std::string::npos) return false;
        out.assign(data_, pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

  private:
    const std::string& data_;
    size_t pos_ = 0;
};
