#pragma once

// Small numeric helpers shared by the contour sources.

#include <cmath>
#include <cstdint>
#include <limits>

namespace conutil {

constexpr double kPi = 3.141592653589793;

inline double DegToRad(double degrees) {
    return degrees * kPi * (1.0 / 180.0);
}
inline double RadToDeg(double radians) {
    return radians * 180.0 * (1.0 / kPi);
}

// Whole-number conversions that never overflow: NaN gives 0, values beyond the range give
// the nearest end.
inline int32_t SaturateToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}
inline uint16_t SaturateToUInt16(double v) {
    if (std::isnan(v) || v <= 0.0) return 0;
    if (v >= 65535.0) return 65535;
    return static_cast<uint16_t>(v);
}

}  // namespace conutil
