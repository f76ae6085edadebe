#pragma once

#include <cstdint>

#include "foundation/msc_base.h"
#include "foundation/msc_bitfield.h"

// The status carried by the flags bytes of one received frame.
class PtkVQ4Status : public MscBase {
  public:
    PtkVQ4Status();
    PtkVQ4Status(uint8_t firstFlags, uint8_t secondFlags, uint8_t thirdFlags);

    // First flags byte; keeps its bits 1 to 3.
    void SetStatusBits(uint8_t firstFlags) { statusBits_ = firstFlags & 0x0E; }
    // Second flags byte; its bits land in the flags in the order 0, 1, 5, 6, 2, 3, 4.
    void SetFlags(uint8_t secondFlags);
    // Third flags byte: two 3-bit field numbers.
    void SetFieldSelection(uint8_t thirdFlags);

    void SetFlag(int n) { flags_.Set(n); }
    bool IsFlagSet(int n) const { return flags_.Test(n); }
    uint8_t GetStatusBits() const { return statusBits_; }
    uint8_t GetFieldSelectionLow() const { return fieldLow_; }
    uint8_t GetFieldSelectionHigh() const { return fieldHigh_; }

  private:
    uint8_t statusBits_ = 0;
    MscBitField<char> flags_;
    uint8_t fieldLow_ = 0;
    uint8_t fieldHigh_ = 0;
};
