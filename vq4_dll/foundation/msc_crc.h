#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/msc_base.h"

// CRC-16, polynomial 0x1021, MSB first, no final XOR (CRC-16/XMODEM with start 0).
class MscCRC : public MscBase {
public:
    MscCRC() = default;
    uint16_t Compute(const void* data, size_t length, uint16_t start) const;

private:
    uint16_t polynomial_ = 0x1021;
};
