/*
 * Computes round tick positions for an axis: computeTicks picks the step and first tick, and
 * TickSet::at gives each position by index.
 */
#include "plot/plot_ticks.h"

#include <algorithm>
#include <cmath>

namespace vq4::plot {

namespace {
constexpr int kMaxTicks = 200;
}

double TickSet::at(int i) const {
    const double v = first + i * step;
    // Keep "-0" and rounding dust such as 1e-17 off the labels.
    return std::abs(v) < step * 1e-9 ? 0.0 : v;
}

TickSet computeTicks(double lo, double hi, double target) {
    TickSet t;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return t;
    if (lo > hi) std::swap(lo, hi);
    const double span = hi - lo;
    // An empty, NaN or overflowing span leaves the default set with count 0, so no ticks are
    // drawn.
    if (!(span > 0.0) || !std::isfinite(span)) return t;
    target = std::clamp(target, 1.0, double(kMaxTicks));

    // For 0 to 10 with target 4, raw is 2.5, so m becomes 5: step 5, minor step 1, three ticks at
    // 0, 5 and 10, no decimals.
    const double raw = span / target;
    const double exponent = std::floor(std::log10(raw));
    const double base = std::pow(10.0, exponent);
    const double mant = raw / base;
    double m = 10.0;
    // The tolerance keeps a raw step such as 2.0000000000000004 at 2.
    if (mant <= 1.0 + 1e-9)
        m = 1.0;
    else if (mant <= 2.0 + 1e-9)
        m = 2.0;
    else if (mant <= 5.0 + 1e-9)
        m = 5.0;
    t.step = m * base;
    t.minorStep = t.step / (m == 2.0 ? 4.0 : 5.0);
    t.first = std::ceil(lo / t.step - 1e-9) * t.step;
    const double n = std::floor((hi - t.first) / t.step + 1e-9) + 1.0;
    t.count = int(std::clamp(n, 0.0, double(kMaxTicks)));
    const double digits = -std::floor(std::log10(t.step) + 1e-9);
    t.decimals = int(std::clamp(digits, 0.0, 12.0));
    return t;
}

}  // namespace vq4::plot
