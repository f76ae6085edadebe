/*
 * Changes case and trims blanks in single-byte strings. One table, built at compile time, serves
 * both the free functions and the copies held by MscAsciiTable. The functions work in place;
 * mscToUpperCopy leaves its argument alone.
 */
#include "foundation/msc_string.h"

namespace {
// Each pair is lower code, then upper code. No code stands on both sides, so upper-casing a string
// twice changes nothing more.
constexpr std::pair<int, int> kNationalPairs[] = {{129, 154}, {130, 144}, {132, 142},
                                                  {134, 143}, {148, 153}, {164, 165},
                                                  {228, 196}, {246, 214}, {252, 220}};
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct CaseColumns {
    std::array<char, 256> lower{};
    std::array<char, 256> upper{};
};

constexpr CaseColumns MakeColumns() {
    CaseColumns t;
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        t.lower[c] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : ch;
        t.upper[c] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : ch;
    }
    for (auto [lo, up] : kNationalPairs) {
        t.upper[lo] = static_cast<char>(up);
        t.lower[up] = static_cast<char>(lo);
    }
    return t;
}

// Built at compile time: upper-casing runs in every name look-up, and a table object per call
// would also disturb the live-object count of the leak check.
constexpr CaseColumns kColumns = MakeColumns();
}  // namespace

MscAsciiTable::MscAsciiTable() : lower_(kColumns.lower), upper_(kColumns.upper) {}

void mscToUpper(std::string& s) {
    // Where char is signed, code 129 is -127; without the cast it would index before the table.
    for (char& c : s) c = kColumns.upper[static_cast<unsigned char>(c)];
}

std::string mscToUpperCopy(const std::string& s) {
    std::string copy = s;
    mscToUpper(copy);
    return copy;
}

void mscTrimLeft(std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    s.erase(0, i);
}

void mscTrimRight(std::string& s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    s.resize(n);
}

void mscTrim(std::string& s) {
    // "\t ab " becomes "ab " here and "ab" after the right trim; a string of blanks ends up empty.
    mscTrimLeft(s);
    mscTrimRight(s);
}
