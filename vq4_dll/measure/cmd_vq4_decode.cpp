// Payload of the measurement messages 0x20, 0x21 and 0x23.
//
//   [8 header bytes, 0x23 only] resolution, first index (2), last index (2), values,
//   [18 bytes motion block, 0x23 without bit 7 of header byte 1]
//
// Indices are counted from 1 and big-endian; a value is one byte (0x20) or a big-endian word,
// bit 0 the marked flag and the rest the radius in millimetres.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "link/ptk_message.h"
#include "measure/cmd_vq4_processing.h"

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kMotionBlockSize = 18;
constexpr size_t kIndexFieldSize = 5;  // resolution, first index, last index
constexpr uint32_t kMotionRow0Index = 265;

uint32_t Word(const std::vector<uint8_t>& d, size_t at) {
    return (static_cast<uint32_t>(d[at]) << 8) | d[at + 1];
}

// Row index of motion row 1 or 2 from two bytes of the 0x23 header.
uint32_t RowIndex(uint8_t high, uint8_t low) {
    return (static_cast<uint32_t>(high & 0x3F) << 4) | (low & 0x0F);
}

void StoreMotionValues(const std::vector<uint8_t>& d, ConVQ4MeasureArea& area) {
    auto& motion = area.GetMotionValues();
    const uint32_t rowIndex[3] = {kMotionRow0Index, RowIndex(d[1], d[3]), RowIndex(d[5], d[7])};
    size_t at = d.size() - kMotionBlockSize;
    for (size_t r = 0; r < 3; ++r, at += 6) {
        motion[5 * r + 0] = rowIndex[r];
        motion[5 * r + 1] = Word(d, at);
        motion[5 * r + 2] = Word(d, at + 2);
        motion[5 * r + 3] = d[at + 4];
        motion[5 * r + 4] = d[at + 5];
    }
    area.SetMotionValuesFlag(1);
}

bool Decode(const PtkVQ4Message& message, uint32_t width, ConArea& area) {
    if (width != 1 && width != 2) throw CmdVQ4Processing::EX_MeasurementSizeNotValid();
    const std::vector<uint8_t>& d = message.GetData();
    const bool withHeader = message.GetId() == CmdVQ4Processing::kIdMeasurementMotion;
    const size_t s = d.size();
    const size_t h = withHeader ? kHeaderSize : 0;
    const size_t m = (withHeader && s > 1 && (d[1] & 0x80) == 0) ? kMotionBlockSize : 0;
    // Sizes are compared before any byte is read, so that a short payload reads nothing.
    if (s <= h + m + kIndexFieldSize) throw CmdVQ4Processing::EX_MessageNotValid();
    const size_t valueBytes = s - h - m - kIndexFieldSize;
    if (valueBytes % width != 0) throw CmdVQ4Processing::EX_MessageNotValid();
    const uint32_t resolution = d[h];
    const uint32_t firstRaw = Word(d, h + 1);
    const uint32_t lastRaw = Word(d, h + 3);
    if (resolution == 0 || firstRaw > lastRaw) throw CmdVQ4Processing::EX_MessageNotValid();

    const uint32_t counter = withHeader ? (static_cast<uint32_t>(d[0]) << 24) |
                                              (static_cast<uint32_t>(d[2]) << 16) |
                                              (static_cast<uint32_t>(d[4]) << 8) | d[6]
                                        : 0;
    const size_t n = valueBytes / width;
    if (n == 0) return false;

    // Every slot the values go to is checked before the first one is written: index 0 of the
    // message and anything past the area are refused as a whole.
    const uint64_t count = area.GetDistanceCount();
    const uint64_t furthest = (n >= 2) ? static_cast<uint64_t>(firstRaw) + (n - 2) * resolution : 0;
    if (firstRaw == 0 || lastRaw > count || furthest > count)
        throw std::runtime_error("invalid index given");
    const uint32_t first = firstRaw - 1;
    const uint32_t last = lastRaw - 1;

    // The area has just been reset: each slot holds its grid angle and no flag but measured, so
    // a value needs only its radius and flags, as a whole distance written to the slot would.
    const uint8_t* value = d.data() + h + kIndexFieldSize;
    const ConArea::DistanceIterator slots = area.BeginDistances();
    for (size_t i = 0; i < n; ++i, value += width) {
        const uint32_t raw =
            (width == 1) ? value[0] : (static_cast<uint32_t>(value[0]) << 8) | value[1];
        const uint32_t index = (i + 1 == n) ? last : first + static_cast<uint32_t>(i) * resolution;
        ConArea::Distance& distance = slots[index];
        distance.SetValue(raw & ~1u);
        distance.SetMeasured(true);
        distance.SetMarked((raw & 1u) != 0);
    }

    auto* measure = dynamic_cast<ConVQ4MeasureArea*>(&area);
    if (measure) {
        measure->SetExtraValue(counter);
        measure->SetFirstIndex(first);
        measure->SetLastIndex(last);
        measure->SetIndexIncrement(resolution);
    }
    area.InterpolateDistances();
    area.SetActualStartStopAngle(area.GetAngleFromIndex(first), area.GetAngleFromIndex(last));
    if (measure) {
        if (m == kMotionBlockSize)
            StoreMotionValues(d, *measure);
        else
            measure->SetMotionValuesFlag(0);
    }
    return true;
}

}  // namespace

bool CmdVQ4Processing::DecodeMeasurement(const PtkVQ4Message& message, uint32_t width,
                                         ConArea& area) {
    area.ResetDistances();
    try {
        return Decode(message, width, area);
    } catch (...) {
        area.ResetDistances();
        throw;
    }
}
