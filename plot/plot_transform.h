#pragma once
// Mapping between graph coordinates and pixels of a plot area, axis reversal included.

#include <QPointF>
#include <QRectF>

#include "plot/plot_types.h"

namespace vq4::plot {

class PlotTransform {
  public:
    PlotTransform() = default;
    // An empty or non-finite range is widened to one unit around its centre so that the
    // mapping stays defined. With equalScale the axis that would be drawn denser is widened
    // around its centre until both axes have the same units per pixel, so that shapes keep
    // their proportions whatever the shape of the area.
    PlotTransform(const QRectF& area, AxisRange x, AxisRange y, bool xReversed, bool yReversed,
                  bool equalScale = false);

    double toPixelX(double x) const { return ax_ + x * kx_; }
    double toPixelY(double y) const { return ay_ + y * ky_; }
    QPointF toPixel(QPointF g) const { return {toPixelX(g.x()), toPixelY(g.y())}; }

    double toGraphX(double px) const { return (px - ax_) / kx_; }
    double toGraphY(double py) const { return (py - ay_) / ky_; }
    QPointF toGraph(QPointF p) const { return {toGraphX(p.x()), toGraphY(p.y())}; }

    const QRectF& area() const { return area_; }
    AxisRange xRange() const { return x_; }
    AxisRange yRange() const { return y_; }
    // Graph units per pixel along each axis (always positive).
    double unitsPerPixelX() const;
    double unitsPerPixelY() const;

    bool operator==(const PlotTransform&) const = default;

  private:
    QRectF area_{0, 0, 1, 1};
    AxisRange x_;
    AxisRange y_;
    double kx_ = 1.0;
    double ax_ = 0.0;
    double ky_ = -1.0;
    double ay_ = 1.0;
};

}  // namespace vq4::plot
