// Value types of the contour model: points, lines, distances and the model's exceptions.

#include <cmath>

#include "contour/con_area.h"
#include "contour/con_geometry_util.h"

using conutil::DegToRad;
using conutil::RadToDeg;

ConArea::XYPoint::XYPoint(const PolarPoint& p) {
    const double a = DegToRad(p.angle);
    *this = InDirection(p.radius, std::cos(a), std::sin(a));
}

ConArea::XYPoint ConArea::XYPoint::InDirection(double radius, double cosAngle, double sinAngle) {
    XYPoint p(radius * cosAngle, radius * sinAngle);
    if (std::fabs(p.x) < 0.00001) p.x = 0.0;
    if (std::fabs(p.y) < 0.00001) p.y = 0.0;
    return p;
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

namespace {
struct Coefficients {
    double a, b, c;
};
Coefficients LineCoefficients(const ConArea::Line& l) {
    const double x1 = l.start.x, y1 = l.start.y, x2 = l.end.x, y2 = l.end.y;
    return {y2 - y1, -(x2 - x1), y1 * (x2 - x1) - x1 * (y2 - y1)};
}
}  // namespace

ConArea::XYPoint ConArea::Line::Intersection(const Line& l1, const Line& l2) {
    if (l1.IsNull() || l2.IsNull()) return XYPoint();
    const Coefficients c1 = LineCoefficients(l1);
    const Coefficients c2 = LineCoefficients(l2);
    const double det = c1.a * c2.b - c2.a * c1.b;
    if (!(std::fabs(det) >= 0.00001)) return XYPoint();  // parallel, degenerate or not a number
    double x = (c1.b * c2.c - c2.b * c1.c) / det;
    double y = (c1.c * c2.a - c2.c * c1.a) / det;
    if (std::fabs(x) < 0.00001) x = 0.0;
    if (std::fabs(y) < 0.00001) y = 0.0;
    return XYPoint(x, y);
}

ConArea::Line ConArea::Line::Ray(double internalAngle) {
    return Line(XYPoint(), XYPoint(PolarPoint(internalAngle, 1000.0)));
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
