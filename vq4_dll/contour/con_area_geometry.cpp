// Value types of the contour model: points, lines, distances and the model's exceptions, and the
// interpolation of gaps, kept beside the line geometry so that its beams are crossed inline.

#include <cmath>

#include "contour/con_area.h"
#include "contour/con_geometry_util.h"

using conutil::DegToRad;
using conutil::RadToDeg;

ConArea::Direction::Direction(double internalAngle) {
    const double a = DegToRad(internalAngle);
    cosAngle = std::cos(a);
    sinAngle = std::sin(a);
}

namespace {
using Coefficients = ConArea::LineCoefficients;
Coefficients CoefficientsOf(const ConArea::Line& l) {
    const double x1 = l.start.x, y1 = l.start.y, x2 = l.end.x, y2 = l.end.y;
    return {y2 - y1, -(x2 - x1), y1 * (x2 - x1) - x1 * (y2 - y1)};
}

// Intersection of two lines that are not the null line, given by their coefficients.
ConArea::XYPoint Crossing(const Coefficients& c1, const Coefficients& c2) {
    const double det = c1.a * c2.b - c2.a * c1.b;
    if (!(std::fabs(det) >= 0.00001)) return {};  // parallel, degenerate or not a number
    double x = (c1.b * c2.c - c2.b * c1.c) / det;
    double y = (c1.c * c2.a - c2.c * c1.a) / det;
    if (std::fabs(x) < 0.00001) x = 0.0;
    if (std::fabs(y) < 0.00001) y = 0.0;
    return ConArea::XYPoint(x, y);
}
}  // namespace

ConArea::LineCoefficients ConArea::RayOf(double internalAngle) {
    return CoefficientsOf(Line::Ray(Direction(internalAngle)));
}

ConArea::XYPoint::XYPoint(const PolarPoint& p) {
    const Direction d(p.angle);
    *this = InDirection(p.radius, d.cosAngle, d.sinAngle);
}

ConArea::PolarPoint::PolarPoint(const XYPoint& p) {
    const bool upper = p.y >= 0.0;
    const bool right = p.x >= 0.0;
    if (std::fabs(p.x) >= 0.000001) {
        angle = RadToDeg(std::atan(p.y / p.x));
        if (!right) {
            angle += 180.0;  // quadrants 2 and 3
        } else if (!upper) {
            angle += 360.0;  // quadrant 4
        }
    } else {
        // On the y axis.
        angle = upper ? 90.0 : 270.0;
    }
    radius = std::sqrt(p.x * p.x + p.y * p.y);
}

ConArea::XYPoint ConArea::Line::Intersection(const Line& l1, const Line& l2) {
    if (l1.IsNull() || l2.IsNull()) return XYPoint();
    return Crossing(CoefficientsOf(l1), CoefficientsOf(l2));
}

ConArea::Line ConArea::Line::Ray(double internalAngle) {
    return Ray(Direction(internalAngle));
}

ConArea::Line ConArea::Line::Ray(const Direction& direction) {
    return Line(XYPoint(), XYPoint::InDirection(1000.0, direction.cosAngle, direction.sinAngle));
}

// ---------------------------------------------------------------------------------------------

void ConArea::InterpolateDistances() {
    const size_t n = distances_.size();
    Distance* const slots = distances_.data();
    directions_.Cover(n);
    rays_.Cover(n);
    // The point of an anchor on the cartesian plane; the directions are kept from frame to frame.
    auto anchorPoint = [this, slots](size_t i) {
        const PolarPoint& a = slots[i].GetPoint();
        const Direction& d = directions_.Covered(i, a.angle);
        return XYPoint::InDirection(a.radius, d.cosAngle, d.sinAngle);
    };
    // Gaps between two anchors lie on the straight line between them. One pass: the first and
    // the last anchor, for the ends, are found on the way.
    size_t first = n;
    size_t p = 0;
    XYPoint pPoint;  // the point of anchor p, once a gap has needed it
    bool havePPoint = false;
    for (size_t i = 0; i < n; ++i) {
        if (!slots[i].IsDefined()) continue;
        // Neighbouring anchors have no gap between them, and no edge is needed.
        if (first < n && i > p + 1) {
            const bool marked = slots[p].IsMarked();
            const bool measured = slots[p].IsMeasured();
            if (!havePPoint) pPoint = anchorPoint(p);
            const XYPoint qPoint = anchorPoint(i);
            // Line::Intersection(ray, edge) for every beam, the edge's part worked out once and
            // the rays' kept with their directions. A ray is never the null line: its end lies
            // 1000 mm from the origin.
            const Line edge(pPoint, qPoint);
            const bool edgeNull = edge.IsNull();
            const Coefficients e = CoefficientsOf(edge);
            for (size_t k = p + 1; k < i; ++k) {
                Distance& D = slots[k];
                const XYPoint x =
                    edgeNull ? XYPoint() : Crossing(rays_.Covered(k, D.GetPoint().angle), e);
                // The angle is the beam's own: only the radius is wanted (no arc tangent).
                D.GetPoint().radius = std::sqrt(x.x * x.x + x.y * x.y);
                D.SetDefined(true);
                D.SetCalculated(true);
                D.SetMarked(marked);
                D.SetMeasured(measured);
            }
            // The end of this edge starts the next one.
            pPoint = qPoint;
            havePPoint = true;
        } else {
            havePPoint = false;
        }
        if (first == n) first = i;
        p = i;
    }
    auto fillEnd = [](Distance& D, bool measured) {
        D.GetPoint().radius = 0.0;
        D.SetDefined(true);
        D.SetCalculated(true);
        D.SetMarked(false);
        D.SetMeasured(measured);
    };
    if (first < n) {
        // Leading end, then the trailing end after the last anchor p.
        const bool firstMeasured = distances_[first].IsMeasured();
        for (size_t i = 0; i < first; ++i) fillEnd(distances_[i], firstMeasured);
        const bool lastMeasured = distances_[p].IsMeasured();
        for (size_t i = p + 1; i < n; ++i) fillEnd(distances_[i], lastMeasured);
    } else if (n > 0) {
        // No anchor at all: every slot is an end, measured as the first slot was.
        const bool measured = distances_[0].IsMeasured();
        for (Distance& D : distances_) fillEnd(D, measured);
    }
    CheckDistances();
}

// ---------------------------------------------------------------------------------------------

ConArea::Distance::Distance(uint32_t index, uint16_t rawValue, const ConArea& area)
    : point_(area.GetAngleFromIndex(index), rawValue) {
    measured_ = area.GetType() == MeasureArea;
}

void ConArea::Distance::SetValue(uint32_t millimetres) {
    point_.radius = millimetres;
    defined_ = true;
}

int32_t ConArea::Distance::GetRoundedDistance() const {
    double whole = 0.0;
    const double fraction = std::modf(point_.radius, &whole);
    if (fraction > 0.49) whole += 1.0;
    return conutil::SaturateToInt32(whole);
}

void ConArea::Distance::SetRecordFlags(uint8_t flags) {
    marked_ = (flags & 0x04) != 0;
    measured_ = (flags & 0x08) != 0;
    fadedOut_ = (flags & 0x10) != 0;
    fromDevice_ = (flags & 0x20) != 0;
    refcont_ = (flags & 0x40) != 0;
}

ConArea::Distance& ConArea::Distance::SetWithIndex::operator=(const Distance& d) {
    *target_ = d;
    target_->point_.angle = area_->GetAngleFromIndex(index_);
    return *target_;
}

// ---------------------------------------------------------------------------------------------

ConArea::EX_InvalidContourType::EX_InvalidContourType(int32_t type)
    : EX_Base("ConArea::EX_InvalidContourType") {
    GetStream() << "invalid contour type given: ";
    switch (type) {
        case ObjectArea:
            GetStream() << "Object-Area";
            break;
        case PersonArea:
            GetStream() << "Person-Area";
            break;
        case MeasureArea:
            GetStream() << "Measure-Area";
            break;
        default:
            GetStream() << "<unknown>";
            break;
    }
}

ConArea::EX_DifferentVQID::EX_DifferentVQID() : EX_Base("ConArea::EX_DifferentVQID") {
    GetStream() << "error while reading an area from file: "
                << "invalid vaquolex-id in file stored";
}

ConArea::EX_StartStopAngle::EX_StartStopAngle(double start, double stop)
    : EX_Base("ConArea::EX_StartStopAngle") {
    GetStream() << "Start-angle is bigger than stop-angle. Start-angle: " << start
                << "; Stop-angle: " << stop;
}
