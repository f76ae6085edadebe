/*
 * Wraps one integer value so that its bits can be set, cleared and tested by number. Set, Clear
 * and Test check the number before they shift, so a number outside 0 to kWidth - 1 throws and
 * leaves the value unchanged.
 */
#pragma once

#include <climits>
#include <string>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"

namespace MscBitFieldExceptions {
class EX_InvalidBitNr : public EX_Base {
public:
    explicit EX_InvalidBitNr(int bitNr)
        : EX_Base("MscBitFieldExceptions::EX_InvalidBitNr"), bitNr_(bitNr) {
        GetStream() << "the given bit-number " << bitNr << " is invalid";
    }
    int GetBitNr() const { return bitNr_; }

private:
    int bitNr_;
};
}  // namespace MscBitFieldExceptions

// Bit field over an integer type with checked bit numbers.
template <class T>
class MscBitField : public MscBase {
public:
    static constexpr int kWidth = static_cast<int>(sizeof(T) * CHAR_BIT);

    // The value is copied, so later changes never reach the caller's variable; null starts at
    // zero.
    explicit MscBitField(const T* value) : value_(value ? *value : T{}) {}
    MscBitField& operator=(const MscBitField& other) {
        value_ = other.value_;
        return *this;
    }

    void Set(int n) {
        Check(n);
        value_ = static_cast<T>(value_ | (T{1} << n));
    }
    void Clear(int n) {
        Check(n);
        // With value 13 (binary 1101) and n = 2 the mask drops the 4 and leaves 9 (1001).
        value_ = static_cast<T>(value_ & ~(T{1} << n));
    }
    bool Test(int n) const {
        Check(n);
        return (static_cast<unsigned long long>(static_cast<std::make_unsigned_t<T>>(value_)) >> n) & 1ULL;
    }
    T GetValue() const { return value_; }

    std::string ToString() const override {
        std::string s;
        // The highest bit comes first: an 8-bit value of 5 gives "00000101".
        for (int n = kWidth - 1; n >= 0; --n) s += Test(n) ? '1' : '0';
        return s;
    }

private:
    static void Check(int n) {
        if (n < 0 || n >= kWidth) throw MscBitFieldExceptions::EX_InvalidBitNr(n);
    }
    T value_;
};
