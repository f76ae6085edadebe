#pragma once

// The speed table of a vehicle and the fields computed from it: for each speed set the length
// of the protective field (reaction way plus brake distance with its additions) and of the
// warning field, both widened by the vehicle geometry. The arithmetic is exact: every length
// is a ratio of integers rounded up, so a whole millimetre never becomes the next one by a
// rounding error of the floating-point form.

#include <cstdint>
#include <functional>

// The computed size of one field, in mm.
struct FieldGeometry {
    uint16_t length = 0;      // ahead of the scanner
    uint16_t left = 0;        // width to the left
    uint16_t right = 0;       // width to the right
    uint16_t rear_depth = 0;  // allowed behind the scanner: 0, 35 or 60 by installation position
};

// What a failed step tells the operator: a message identifier of "CONFIGURATIONS_DIALOG" and the
// speed sets (1-based, 0 = none) its text names.
struct MotionIssue {
    const char* id = nullptr;
    int set = 0;
    int nextSet = 0;
};

class CMotionControl {
  public:
    static constexpr int SMS = 6;
    // Lengths at or above this count as invalid.
    static constexpr int64_t kLengthLimit = 65520;

    uint16_t psf_min_violations = 0;  // ms
    uint16_t osf_min_violations = 0;  // ms
    uint16_t ftsgeo_left = 0;
    uint16_t ftsgeo_right = 0;
    uint16_t ftsgeo_addition = 0;
    uint16_t ftsgeo_instpos = 0;
    uint16_t osf_lead_time = 0;      // ms
    uint16_t fts_response_time = 0;  // ms
    uint16_t fts_brakewear_add = 0;  // percent
    uint16_t fts_brakedist_add = 0;  // percent
    uint16_t speed[SMS] = {};        // mm/s
    uint16_t brakedist[SMS] = {};    // mm
    FieldGeometry psf[SMS];
    FieldGeometry osf[SMS];

    // Each step returns true, or false with the issue to report. count: used speed sets.
    bool CheckSpeedTable(uint16_t count, uint16_t psfLimit, MotionIssue& issue) const;
    // Fills missing brake distances; filled[i] tells which were computed.
    bool CompleteBrakeDistances(uint16_t count, bool (&filled)[SMS], MotionIssue& issue);
    // dustTolerance: the with-dust tolerance of the zone of a distance, 0xFFFF for none.
    bool CalculatePsfDistances(uint16_t count, uint16_t psfLimit,
                               const std::function<uint16_t(uint16_t)>& dustTolerance,
                               MotionIssue& issue);
    bool CalculateOsfDistances(uint16_t count, uint16_t osfLimit, MotionIssue& issue);
    // speed² / (2 × brake distance), whole mm/s²; 0 without a brake distance.
    static uint32_t Deceleration(uint16_t speed, uint16_t brakedist);

    // The smallest integer not below the root of value.
    static uint64_t CeilSqrt(uint64_t value);
};
