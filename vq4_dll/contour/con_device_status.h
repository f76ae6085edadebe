#pragma once

// What the contour classes read of the connected scanner, in one place: the status model's
// distance limits and flags, its maximum-distance check and the availability of the reference
// contour.

#include <cstdint>

struct ConDeviceLimits {
    uint16_t minSFDistance = 200;
    uint16_t effectiveMaxPSFDistance = 4000;
    bool is190SF = true;
    bool fullAngleApplication = false;
    bool maxDistanceCheck = true;
};

// Fills the limits from the status model; false (limits untouched) when none is registered.
bool conGetDeviceLimits(ConDeviceLimits& limits);

// The limits of the status model; throws when none is registered.
ConDeviceLimits conRequireDeviceLimits();

// Switches the status model's maximum-distance check; nothing without a status model.
void conSetMaxDistanceCheck(bool on);

// Whether the scanner offers the reference contour; throws without a status model.
bool conIsRefcontAvailable();

// Switches the maximum-distance check off for its lifetime and on again on every way out.
class ConMaxDistanceCheckOff {
  public:
    ConMaxDistanceCheckOff() { conSetMaxDistanceCheck(false); }
    ~ConMaxDistanceCheckOff() { conSetMaxDistanceCheck(true); }
    ConMaxDistanceCheckOff(const ConMaxDistanceCheckOff&) = delete;
    ConMaxDistanceCheckOff& operator=(const ConMaxDistanceCheckOff&) = delete;
};
