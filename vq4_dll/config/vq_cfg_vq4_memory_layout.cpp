/*
 * Checks addresses and lengths against the fixed layout of the configuration image, maps ranges to
 * field blocks and verifies a complete image. The range queries go through CheckRange first, so a
 * zero length or a range outside the image throws instead of returning an answer. IsValidImage
 * reports damage as false.
 */
#include "config/vq_cfg_vq4_config_data.h"
#include "foundation/msc_crc.h"

using Layout = VqCfgVQ4ConfigData::MemoryLayout;

Layout::EX_InvalidSize::EX_InvalidSize(uint16_t value)
    : EX_Base("VqCfgVQ4ConfigData::MemoryLayout::EX_InvalidSize"), value_(value) {
    GetStream() << "the given size " << value << " is invalid";
}

Layout::EX_InvalidAdress::EX_InvalidAdress(uint16_t value)
    : EX_Base("VqCfgVQ4ConfigData::MemoryLayout::EX_InvalidAdress"), value_(value) {
    GetStream() << "the given adress " << value << " is invalid";
}

Layout::EX_InvalidSFNumber::EX_InvalidSFNumber(uint16_t value)
    : EX_Base("VqCfgVQ4ConfigData::MemoryLayout::EX_InvalidSFNumber"), value_(value) {
    GetStream() << "the given sf-number " << value << " is invalid";
}

Layout::EX_InvalidVQ4ConfigStruct::EX_InvalidVQ4ConfigStruct()
    : EX_Base("VqCfgVQ4ConfigData::MemoryLayout::EX_InvalidVQ4ConfigStruct") {
    GetStream() << "the VQ4 config-data structure is invalid";
}

bool Layout::IsInImage(uint16_t address, uint16_t length) const {
    // Widened to 32 bits so that a sum such as 0xFFFF + 2 stays 0x10001 and cannot wrap to 1 and
    // pass the end test.
    const uint32_t a = address;
    return a >= kStart && a < kStart + kSize && a + length <= kStart + kSize;
}

void Layout::CheckRange(uint16_t address, uint16_t length) const {
    if (length == 0) throw EX_InvalidSize(0);
    if (!IsInImage(address, length)) throw EX_InvalidAdress(address);
}

bool Layout::TouchesFieldArea(uint16_t address, uint16_t length) const {
    CheckRange(address, length);
    const uint32_t last = static_cast<uint32_t>(address) + length - 1;
    return address < kFieldAreaEnd && last >= kFieldAreaStart;
}

// Same overlap test as TouchesFieldArea with the same upper bound; only the lower bound differs.
bool Layout::TouchesProtectedArea(uint16_t address, uint16_t length) const {
    CheckRange(address, length);
    const uint32_t last = static_cast<uint32_t>(address) + length - 1;
    return address < kFieldAreaEnd && last >= kProtectedStart;
}

// Returns the block a range belongs to, or -1 if it touches no field or more than one.
// WriteToDevice splits its message on that -1.
int32_t Layout::GetFieldNumber(uint16_t address, uint16_t length) const {
    if (!TouchesFieldArea(address, length)) return -1;
    const uint32_t last = static_cast<uint32_t>(address) + length - 1;
    const uint32_t lastBlock = (last - kFieldAreaStart) / kFieldBlockSize;
    if (address >= kFieldAreaStart) {
        const uint32_t firstBlock = (address - kFieldAreaStart) / kFieldBlockSize;
        return firstBlock == lastBlock ? static_cast<int32_t>(firstBlock) : -1;
    }
    // The range starts before the field area, so it counts as field 0 only if it also ends in the
    // first block.
    return lastBlock == 0 ? 0 : -1;
}

void Layout::GetFieldBounds(uint16_t fieldNumber, uint16_t& first, uint16_t& last) const {
    if (fieldNumber >= kFieldCount) throw EX_InvalidSFNumber(fieldNumber);
    first = static_cast<uint16_t>(kFieldAreaStart + kFieldBlockSize * fieldNumber);
    // Both bounds are inclusive, hence the - 1.
    last = static_cast<uint16_t>(first + kFieldBlockSize - 1);
}

// The pointer carries no length: callers must have checked that kSize bytes are there.
bool Layout::IsValidImage(const uint8_t* image) const {
    if (!image) return false;
    // One calculator for the process; it holds nothing but its polynomial. Never destroyed: a
    // transfer may still check an image while the library ends (foundation/msc_exit.h).
    static const MscCRC& crc = *new MscCRC;
    const uint16_t computed = crc.Compute(image, kCrcAddress, 0);
    // High byte first: 0x12, 0x34 reads as 0x1234.
    const uint16_t stored = static_cast<uint16_t>(image[kCrcAddress] << 8 | image[kCrcAddress + 1]);
    if (computed != stored) return false;
    for (uint32_t n = 0; n < kFieldCount; ++n) {
        // Each block carries its own number, so blocks in the wrong order fail even under a
        // matching checksum.
        if (image[kFieldAreaStart + kFieldBlockSize * n + kFieldNumberOffset] != n) return false;
    }
    return true;
}
