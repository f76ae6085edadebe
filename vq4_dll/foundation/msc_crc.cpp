/*
 * Computes a 16-bit CRC over a byte buffer, a byte at a time through a table built at compile time
 * for 0x1021, or bit by bit for another polynomial.
 */
#include "foundation/msc_crc.h"

#include <array>

namespace {
// Table for polynomial 0x1021; the result is identical to the bitwise definition.
constexpr std::array<uint16_t, 256> MakeTable(uint16_t poly) {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        // Entry 1 starts as 0x0100, is 0x8000 after seven shifts, and the eighth leaves 0x1021.
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ poly)
                                 : static_cast<uint16_t>(crc << 1);
        t[i] = crc;
    }
    return t;
}
constexpr auto kTable1021 = MakeTable(0x1021);
}  // namespace

uint16_t MscCRC::Compute(const void* data, size_t length, uint16_t start) const {
    // Null or empty input gives 0 whatever start is, so a caller chaining blocks must skip empty
    // ones.
    if (!data || length == 0) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    uint16_t crc = start;
    if (polynomial_ == 0x1021) {
        for (size_t i = 0; i < length; ++i)
            crc = static_cast<uint16_t>((crc << 8) ^ kTable1021[((crc >> 8) ^ p[i]) & 0xFF]);
        return crc;
    }
    for (size_t i = 0; i < length; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            bool dataBit = (p[i] >> bit) & 1;
            bool top = (crc >> 15) & 1;
            crc = static_cast<uint16_t>(crc << 1);
            if (top != dataBit) crc ^= polynomial_;
        }
    }
    return crc;
}
