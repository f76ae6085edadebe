/*
 * Unpacks the three flags bytes of a received frame into masked status bits, seven reordered flags
 * and two 3-bit numbers.
 */
#include "link/ptk_vq4_status.h"

namespace {
// Bit of the second flags byte that feeds flag k.
constexpr int kFlagSourceBit[7] = {0, 1, 5, 6, 2, 3, 4};
}  // namespace

PtkVQ4Status::PtkVQ4Status() : flags_(nullptr) {}

PtkVQ4Status::PtkVQ4Status(uint8_t firstFlags, uint8_t secondFlags, uint8_t thirdFlags)
    : flags_(nullptr) {
    SetStatusBits(firstFlags);
    SetFlags(secondFlags);
    SetFieldSelection(thirdFlags);
}

void PtkVQ4Status::SetFlags(uint8_t secondFlags) {
    char zero = 0;
    flags_ = MscBitField<char>(&zero);
    // Flag 2 takes bit 5, so 0x20 sets flag 2 alone; bit 7 feeds no flag.
    for (int k = 0; k < 7; ++k)
        if (secondFlags & (1u << kFlagSourceBit[k])) flags_.Set(k);
}

void PtkVQ4Status::SetFieldSelection(uint8_t thirdFlags) {
    fieldLow_ = thirdFlags & 7;
    fieldHigh_ = (thirdFlags >> 3) & 7;
}
