/*
 * Puts the configuration and the measure area on the same angle grid and fits their distances to
 * the connected scanner. CheckDistances corrects a whole configuration area in place, while
 * LimitDistance clamps a single value for either area; both fetch the limits anew on each call and
 * change nothing without a status model. The measure area also averages scans and adds a number to
 * the text header.
 */
#include "contour/con_vq4_areas.h"

#include "contour/con_device_status.h"

namespace {
// A configuration area accepts only object and person fields.
int32_t CheckedConfigType(int32_t type) {
    // The cast turns negative types into large numbers, so -1 is refused by the same comparison as
    // 2.
    if (static_cast<uint32_t>(type) >= 2) throw ConArea::EX_InvalidContourType(type);
    return type;
}

uint16_t LimitToDevice(uint16_t v) {
    ConDeviceLimits limits;
    if (!conGetDeviceLimits(limits)) return v;
    if (limits.effectiveMaxPSFDistance < v) v = limits.effectiveMaxPSFDistance;
    // Applied last, so the minimum wins if the two limits cross. With 200 and 4000, 5000 becomes
    // 4000 and 150 becomes 200.
    if (v < limits.minSFDistance) v = limits.minSFDistance;
    return v;
}
}  // namespace

ConVQ4ConfigArea::ConVQ4ConfigArea(int32_t type)
    : ConArea(kStartAngle, kStopAngle, kAngleStep, CheckedConfigType(type), true) {}

void ConVQ4ConfigArea::CheckDistances() {
    if (GetType() == MeasureArea) return;
    ConDeviceLimits limits;
    try {
        if (!conGetDeviceLimits(limits)) return;
    } catch (...) {
        return;  // without the status model the distances stay as they are
    }
    const bool clipMargins = !IsUnclipped() && !limits.is190SF && !limits.fullAngleApplication;
    for (auto it = BeginDistances(); it != EndDistances(); ++it) {
        Distance& d = *it;
        double& radius = d.GetPoint().radius;
        const double a = d.GetPoint().angle;
        // Beams outside 0 to 180 degrees are marked as faded out, which keeps the minimum below
        // from raising their zero radius again.
        if (clipMargins && (a < 0.0 || a > 180.0)) {
            radius = 0.0;
            d.SetDefined(true);
            d.SetCalculated(false);
            d.SetFadedOut(true);
        }
        const double r = radius;
        if (!d.IsFadedOut() && limits.minSFDistance > r) radius = limits.minSFDistance;
        // Object fields are not held to this maximum, and ConMaxDistanceCheckOff lifts it for
        // person fields during its lifetime.
        if (GetType() == PersonArea && limits.maxDistanceCheck &&
            limits.effectiveMaxPSFDistance < r)
            radius = limits.effectiveMaxPSFDistance;
        if (r > GetMaxDistanceValue()) radius = GetMaxDistanceValue();
    }
}

uint16_t ConVQ4ConfigArea::GetDefaultDistance() const {
    ConDeviceLimits limits;
    return conGetDeviceLimits(limits) ? limits.effectiveMaxPSFDistance : 0;
}

uint16_t ConVQ4ConfigArea::LimitDistance(uint16_t value) const {
    return LimitToDevice(value);
}

// ---------------------------------------------------------------------------------------------

ConVQ4MeasureArea::ConVQ4MeasureArea()
    : ConArea(kStartAngle, kStopAngle, kAngleStep, MeasureArea, true) {
    SetUnclipped(true);
}

void ConVQ4MeasureArea::WriteExtra(std::ostream& os) const {
    // Follows the header's own semicolon: a value of 7 adds "7;", which ReadExtra expects.
    os << extraValue_ << ";";
}

void ConVQ4MeasureArea::ReadExtra(std::istream& is) {
    uint32_t v = 0;
    char c = 0;
    // The member changes only once the semicolon has been seen.
    if (!(is >> v >> c)) return;
    if (c != ';') {
        is.setstate(std::ios_base::failbit);
        return;
    }
    extraValue_ = v;
}

uint16_t ConVQ4MeasureArea::LimitDistance(uint16_t value) const {
    return LimitToDevice(value);
}

void ConVQ4MeasureArea::AccumulateScan(const ConArea& scan, double start, double stop) {
    if (scan.GetScannerId() != GetScannerId()) throw EX_DifferentVQID();
    if (start > stop) throw EX_StartStopAngle(start, stop);
    auto mine = BeginDistances();
    // Pairs the distances by position and stops at the shorter list; the angle tested is the
    // scan's.
    for (auto it = scan.BeginDistances(); it != scan.EndDistances() && mine != EndDistances();
         ++it, ++mine) {
        const double a = it->GetPoint().angle;
        double& old = mine->GetPoint().radius;
        if (start <= a && a <= stop) {
            // An average of 1000 and a new radius of 1320 give (32000 - 1000 + 1320) / 32 = 1010.
            old = ((old * 32.0 - old * 32.0 * 0.03125) + it->GetPoint().radius) * 0.03125;
        } else {
            old = 0.0;
        }
    }
}
