#pragma once

// The two areas of the VQ4 scanner: a protective field of the configuration and one scan. Both
// run from -5.04 to 185.04 external degrees in 0.36-degree steps (529 distances), mirrored.

#include <array>
#include <cstdint>

#include "contour/con_area.h"

// Object field (type 0) or person field (type 1) of the configuration. Its distances are
// limited by the connected scanner's distances and angle range.
class ConVQ4ConfigArea : public ConArea {
  public:
    static constexpr double kStartAngle = -5.04;
    static constexpr double kStopAngle = 185.04;
    static constexpr double kAngleStep = 0.36;
    static constexpr uint32_t kDistanceCount = 529;

    explicit ConVQ4ConfigArea(int32_t type);

    uint16_t GetScannerId() const override { return 1026; }
    void CheckDistances() override;
    uint16_t GetDefaultDistance() const override;
    uint16_t LimitDistance(uint16_t value) const override;
};

// One scan of the scanner, filled by measurement processing.
class ConVQ4MeasureArea : public ConArea {
  public:
    static constexpr double kStartAngle = ConVQ4ConfigArea::kStartAngle;
    static constexpr double kStopAngle = ConVQ4ConfigArea::kStopAngle;
    static constexpr double kAngleStep = ConVQ4ConfigArea::kAngleStep;
    static constexpr uint32_t kDistanceCount = ConVQ4ConfigArea::kDistanceCount;
    static constexpr uint32_t kMotionValueCount = 15;

    ConVQ4MeasureArea();

    uint16_t GetScannerId() const override { return 1026; }
    void WriteExtra(std::ostream& os) const override;
    void ReadExtra(std::istream& is) override;
    uint16_t LimitDistance(uint16_t value) const override;

    // Running average over scans: (31 * old + new) / 32 inside [start, stop] (internal
    // angles), 0 outside.
    void AccumulateScan(const ConArea& scan, double start, double stop);

    // Values of the last measurement message.
    uint32_t GetExtraValue() const { return extraValue_; }
    void SetExtraValue(uint32_t v) { extraValue_ = v; }
    uint32_t GetFirstIndex() const { return firstIndex_; }
    void SetFirstIndex(uint32_t v) { firstIndex_ = v; }
    uint32_t GetLastIndex() const { return lastIndex_; }
    void SetLastIndex(uint32_t v) { lastIndex_ = v; }
    uint32_t GetIndexIncrement() const { return indexIncrement_; }
    void SetIndexIncrement(uint32_t v) { indexIncrement_ = v; }
    std::array<uint32_t, kMotionValueCount>& GetMotionValues() { return motionValues_; }
    const std::array<uint32_t, kMotionValueCount>& GetMotionValues() const { return motionValues_; }
    uint32_t GetMotionValuesFlag() const { return motionValuesFlag_; }
    void SetMotionValuesFlag(uint32_t v) { motionValuesFlag_ = v; }

  private:
    uint32_t extraValue_ = 0;
    uint32_t firstIndex_ = 0;
    uint32_t lastIndex_ = 0;
    uint32_t indexIncrement_ = 0;
    std::array<uint32_t, kMotionValueCount> motionValues_{};
    uint32_t motionValuesFlag_ = 0;
};
