/*
 * Derives one scale and one offset per axis from area and ranges, after repairing unusable ranges,
 * so that mapping either way is a single linear step.
 */
#include "plot/plot_transform.h"

#include <algorithm>
#include <cmath>

namespace vq4::plot {

namespace {

AxisRange usable(AxisRange r) {
    if (!std::isfinite(r.min) || !std::isfinite(r.max)) return {0.0, 1.0};
    if (r.min > r.max) std::swap(r.min, r.max);
    if (!(r.max - r.min > 0.0) || !std::isfinite(r.max - r.min)) {
        // Halving before adding keeps the centre finite where min + max would overflow.
        const double c = r.min / 2 + r.max / 2;
        return {c - 0.5, c + 0.5};
    }
    return r;
}

}  // namespace

PlotTransform::PlotTransform(const QRectF& area, AxisRange x, AxisRange y, bool xReversed,
                             bool yReversed, bool equalScale)
    : area_(area), x_(usable(x)), y_(usable(y)) {
    const double w = area.width() > 0 ? area.width() : 1.0;
    const double h = area.height() > 0 ? area.height() : 1.0;
    if (equalScale) {
        // The coarser scale wins: with 0 to 10 on both axes in a 200 x 100 area this is 0.1, so x
        // widens to -5 to 15 and y stays.
        const double perPixel = std::max(x_.span() / w, y_.span() / h);
        const auto widen = [perPixel](AxisRange& r, double pixels) {
            const double half = perPixel * pixels / 2;
            const double c = r.min / 2 + r.max / 2;
            if (half > r.span() / 2 && std::isfinite(half)) r = {c - half, c + half};
        };
        widen(x_, w);
        widen(y_, h);
    }
    if (!xReversed) {
        kx_ = w / x_.span();
        ax_ = area.left() - x_.min * kx_;
    } else {
        // A reversed axis has a negative scale and is anchored at its maximum, which then falls on
        // the left edge.
        kx_ = -w / x_.span();
        ax_ = area.left() - x_.max * kx_;
    }
    // Screen y grows downwards: the normal axis has its maximum at the top.
    if (!yReversed) {
        ky_ = -h / y_.span();
        ay_ = area.top() - y_.max * ky_;
    } else {
        ky_ = h / y_.span();
        ay_ = area.top() - y_.min * ky_;
    }
}

double PlotTransform::unitsPerPixelX() const {
    return 1.0 / std::abs(kx_);
}
double PlotTransform::unitsPerPixelY() const {
    return 1.0 / std::abs(ky_);
}

}  // namespace vq4::plot
