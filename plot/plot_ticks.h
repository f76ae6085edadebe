#pragma once
// Tick positions of an axis: steps of 1, 2 or 5 times a power of ten.

namespace vq4::plot {

struct TickSet {
    double first = 0.0;  // first tick at or above the range minimum
    double step = 1.0;
    int count = 0;
    int decimals = 0;  // decimals that show the step exactly
    double minorStep = 0.2;

    double at(int i) const;
};

// Ticks for the range [lo, hi] with about `target` intervals (at least one).
TickSet computeTicks(double lo, double hi, double target);

}  // namespace vq4::plot
