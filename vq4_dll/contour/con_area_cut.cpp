// Contour cutting at lines parallel to the axes of the scanner's cartesian frame.
//
// A cut moves every distance beyond the line inward along its own ray onto the line. Where the
// contour crosses the line between two neighbouring distances, the line is moved outward, or
// the neighbour just inside the line is pushed out onto it, so that the cut edge meets the rest
// of the contour in a clean axis-parallel step.

#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/con_area.h"
#include "contour/con_device_status.h"
#include "foundation/msc_thread.h"

namespace {
constexpr double kEps = 0.00001;

using XY = ConArea::XYPoint;
using Line = ConArea::Line;

Line Horizontal(double y) {
    return Line(XY(-1000.0, y), XY(1000.0, y));
}
Line Vertical(double x) {
    return Line(XY(x, 0.0), XY(x, 1000.0));
}

double RayDistance(double angle, const Line& line) {
    return ConArea::PolarPoint(Line::Intersection(Line::Ray(angle), line)).radius;
}

enum Side { kFront, kLeft, kRight };

bool InWindow(Side side, double a, double eps) {
    switch (side) {
        case kFront:
            return a > eps && a < 180.0 - eps;
        case kLeft:
            return a > 90.0 + eps && a < 270.0 - eps;
        case kRight:
            return (a > 270.0 + eps && a <= 360.0) || (a >= 0.0 && a < 90.0 - eps);
    }
    return false;
}
}  // namespace

void ConArea::CutContour(double front, bool frontEnabled, double left, bool leftEnabled,
                         double right, bool rightEnabled) {
    if (!frontEnabled && !leftEnabled && !rightEnabled) return;
    MscLockGuard guard(GetLock());
    ConDeviceLimits limits;
    const bool haveMinSF = conGetDeviceLimits(limits);
    if (frontEnabled) CutPass(kFront, front, limits.minSFDistance, haveMinSF);
    if (leftEnabled) CutPass(kLeft, -left, limits.minSFDistance, haveMinSF);
    if (rightEnabled) CutPass(kRight, right, limits.minSFDistance, haveMinSF);
}

void ConArea::CutPass(int sideValue, double requested, double minSF, bool haveMinSF) {
    const Side side = static_cast<Side>(sideValue);
    const size_t n = distances_.size();
    // Points as they were before the pass; every comparison below works on these.
    std::vector<XYPoint> points;
    points.reserve(n);
    for (const Distance& d : distances_) points.emplace_back(d.GetPoint());
    auto angle = [this](size_t i) { return distances_[i].GetPoint().angle; };

    // Pass 1: move the line outward to where a crossing neighbour's ray reaches the level of
    // the distance inside the line.
    double e = requested;
    for (size_t i = 1; i < n; ++i) {
        if (!InWindow(side, angle(i), 0.0) || !InWindow(side, angle(i - 1), 0.0)) continue;
        const XYPoint& c = points[i - 1];
        const XYPoint& d = points[i];
        switch (side) {
            case kFront:
                if (c.y < requested && requested < d.y) {
                    e = std::max(e, Line::Intersection(Line::Ray(angle(i)), Vertical(c.x)).y);
                } else if (c.y > requested && requested > d.y) {
                    e = std::max(e, Line::Intersection(Line::Ray(angle(i - 1)), Vertical(d.x)).y);
                }
                break;
            case kLeft:
                if (c.x < requested && requested < d.x)
                    e = std::min(e, Line::Intersection(Line::Ray(angle(i - 1)), Horizontal(d.y)).x);
                break;
            case kRight:
                if (c.x < requested && requested < d.x)
                    e = std::max(e, Line::Intersection(Line::Ray(angle(i)), Horizontal(c.y)).x);
                break;
        }
    }

    // Pass 2: cut at the settled line.
    const Line line = (side == kFront) ? Horizontal(e) : Vertical(e);
    for (size_t i = 0; i < n; ++i) {
        if (!InWindow(side, angle(i), kEps)) continue;
        if (i > 0 && InWindow(side, angle(i - 1), kEps)) {
            const XYPoint& c = points[i - 1];
            const XYPoint& d = points[i];
            double& cr = distances_[i - 1].GetPoint().radius;
            double& dr = distances_[i].GetPoint().radius;
            switch (side) {
                case kFront:
                    if (c.y < e && e < d.y) {
                        cr = RayDistance(angle(i - 1), line);
                    } else if (c.y > e && e > d.y) {
                        dr = RayDistance(angle(i), line);
                    }
                    break;
                case kLeft:
                    if (c.x > e && e > d.x) cr = RayDistance(angle(i - 1), line);
                    break;
                case kRight:
                    if (c.x > e && e > d.x) dr = RayDistance(angle(i), line);
                    break;
            }
        }
        double& radius = distances_[i].GetPoint().radius;
        const double x = RayDistance(angle(i), line);
        if (radius > x) {
            double r = x;
            if (haveMinSF && minSF > r) r = minSF;
            radius = std::ceil(r);
        }
    }
}

void ConArea::LimitRearPart(double depth) {
    MscLockGuard guard(GetLock());
    const double level = -std::fabs(depth);
    const Line line = Horizontal(level);
    const size_t n = distances_.size();
    std::vector<XYPoint> points;
    points.reserve(n);
    for (const Distance& d : distances_) points.emplace_back(d.GetPoint());
    auto angle = [this](size_t i) { return distances_[i].GetPoint().angle; };
    auto inWindow = [&](size_t i) { return angle(i) > 180.0 + kEps && angle(i) < 360.0 - kEps; };

    for (size_t i = 0; i < n; ++i) {
        if (!inWindow(i)) continue;
        if (i > 0 && inWindow(i - 1)) {
            const XYPoint& c = points[i - 1];
            const XYPoint& d = points[i];
            if (c.y < level && level < d.y) {
                distances_[i - 1].GetPoint().radius = RayDistance(angle(i - 1), line);
            } else if (c.y > level && level > d.y) {
                distances_[i].GetPoint().radius = RayDistance(angle(i), line);
            }
        }
        double& radius = distances_[i].GetPoint().radius;
        const double x = RayDistance(angle(i), line);
        if (radius > x) radius = std::ceil(x);
    }
}
