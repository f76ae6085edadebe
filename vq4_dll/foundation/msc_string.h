#pragma once

#include <array>
#include <string>

#include "foundation/msc_base.h"

// Case table over the 256 single-byte codes with nine national letter pairs (DOS and 1252).
class MscAsciiTable : public MscBase {
public:
    MscAsciiTable();
    char ToUpper(char c) const { return upper_[static_cast<unsigned char>(c)]; }
    char ToLower(char c) const { return lower_[static_cast<unsigned char>(c)]; }

private:
    std::array<char, 256> lower_{};
    std::array<char, 256> upper_{};
};

void mscToUpper(std::string& s);
std::string mscToUpperCopy(const std::string& s);
void mscTrimLeft(std::string& s);
void mscTrimRight(std::string& s);
void mscTrim(std::string& s);
