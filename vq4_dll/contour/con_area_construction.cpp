// Contour construction and segment editing: every construction defines some distances, leaves
// the others undefined and lets the interpolation fill the rest and apply the area's limits.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "contour/con_area.h"
#include "contour/con_geometry_util.h"
#include "contour/con_texts.h"
#include "foundation/msc_number_text.h"
#include "foundation/msc_thread.h"

namespace {

// Internal angles of a VQ4 area fall from 185.04 to -5.04 in index order once the part above
// 270 degrees is taken as negative.
double Normalised(double a) {
    // 354.96 becomes -5.04, so slot angles keep falling past 0 and can be compared directly;
    // exactly 270 stays as it is.
    return a > 270.0 ? a - 360.0 : a;
}

double PolarRadius(const ConArea::XYPoint& p) {
    return ConArea::PolarPoint(p).radius;
}
}  // namespace

// Gives every slot the same radius by area type. A type that is neither person nor object keeps
// the maximum of 65000 mm.
void ConArea::MakeDefaultContour() {
    MscLockGuard guard(GetLock());
    ResetDistances();
    for (Distance& d : distances_) {
        double r = GetMaxDistanceValue();
        if (type_ == PersonArea) {
            // Both calls are virtual. The base class answers 0 and leaves the value unlimited, so
            // a useful default depends on the derived area.
            r = LimitDistance(GetDefaultDistance());
        } else if (type_ == ObjectArea) {
            r = 5000.0;
        }
        d.GetPoint().radius = r;
        d.SetCalculated(false);
        d.SetDefined(true);
        d.SetMarked(false);
        d.SetMeasured(false);
        d.SetFadedOut(false);
        d.SetFromDevice(false);
    }
    // No slot is left undefined here, but the call is still needed to apply the area's limits.
    InterpolateDistances();
}

// Builds an ellipse around the scanner, with half axis a along x and b along y. Each slot's radius
// is a * b / sqrt(b² cos² + a² sin²): with a = 3000 and b = 4000 that gives 3000 at 0 degrees and
// 4000 at 90 degrees. Unlike the polygon construction, it marks its slots as calculated.
void ConArea::MakeCircleContour(double a, double b) {
    MscLockGuard guard(GetLock());
    ResetDistances();
    for (Distance& d : distances_) {
        const double t = conutil::DegToRad(d.GetPoint().angle);
        const double c = std::cos(t), s = std::sin(t);
        const double denominator = b * b * c * c + a * a * s * s;
        double r = std::sqrt((a * b) * (a * b) / denominator);
        // Zero or unusable half axes give no ellipse: radius 0 rather than a value that is
        // not a number.
        if (!(denominator > 0.0) || !std::isfinite(r)) r = 0.0;
        d.GetPoint().radius = r;
        d.SetDefined(true);
        d.SetCalculated(true);
        d.SetMeasured(type_ == MeasureArea);
    }
    InterpolateDistances();
}

// Builds the rectangle as an open polygon running from the left side over the front to the right
// side, the order in which slot angles fall. The lock is taken in MakePolygonContour, not here.
void ConArea::MakeRectangleContour(double front, double left, double right) {
    const Line leftSide(XYPoint(-left, 0.0), XYPoint(-left, front));
    const Line rightSide(XYPoint(right, 0.0), XYPoint(right, front));
    // Lines are infinite, so the side is met even behind the scanner: with left = 1000 and a start
    // ray at 185 degrees, p1 is about (-1000, -87.5).
    const XYPoint p1 =
        Line::Intersection(Line::Ray(ExternalToInternalAngle(start_, *this)), leftSide);
    const XYPoint p4 =
        Line::Intersection(Line::Ray(ExternalToInternalAngle(stop_, *this)), rightSide);
    Polygon polygon;
    // The construction never reads point 0; the contour itself starts at point 1.
    polygon.AddPoint(XYPoint());
    polygon.AddPoint(p1);
    polygon.AddPoint(XYPoint(-left, front));
    polygon.AddPoint(XYPoint(right, front));
    polygon.AddPoint(p4);
    MakePolygonContour(polygon);
}

void ConArea::MakePolygonContour(const Polygon& polygon) {
    MscLockGuard guard(GetLock());
    MakePolygonContourUnlocked(polygon);
}

// Expects the caller to hold the lock. Slots and polygon edges are walked together in one sweep in
// which idx only moves forward, so the points from index 1 on must come in falling internal angle.
// Slots outside the polygon's angular span stay undefined for the interpolation. Fewer than two
// points throw.
void ConArea::MakePolygonContourUnlocked(const Polygon& polygon) {
    ResetDistances();
    if (polygon.GetCount() < 2) throw std::runtime_error("given polygon is to small");

    const size_t n = distances_.size();
    size_t idx = 0;
    XYPoint q = polygon[1];
    // Slots before the first point are skipped. The tolerance keeps a slot lying on that point:
    // for a point at 100 degrees the limit is 100.001, so a slot at 100.5 is skipped and one at
    // 100 is not.
    const double firstLimit = Normalised(PolarPoint(q).angle + 0.001);
    while (idx < n && Normalised(distances_[idx].GetPoint().angle) > firstLimit) ++idx;

    for (uint32_t k = 2; k < polygon.GetCount(); ++k) {
        const XYPoint& p = polygon[k];
        // Two equal points would make a line without direction, which has no usable intersection.
        if (p == q) continue;
        const Line edge(q, p);
        // The tolerance puts a distance on a polygon point's angle onto the edge that ends there.
        const double limit = Normalised(PolarPoint(p).angle - 0.001);
        while (idx < n && !(Normalised(distances_[idx].GetPoint().angle) < limit)) {
            Distance& d = distances_[idx];
            const XYPoint x = Line::Intersection(Line::Ray(d.GetPoint().angle), edge);
            // (0, 0) means the ray does not meet the edge; the slot then stays undefined, and the
            // sweep still moves on.
            if (x != XYPoint()) {
                d.GetPoint().radius = PolarRadius(x);
                d.SetDefined(true);
                d.SetMeasured(type_ == MeasureArea);
                d.SetCalculated(false);
                d.SetMarked(false);
            }
            ++idx;
        }
        q = p;
    }
    InterpolateDistances();
}

// Rebuilds only the stretch between the first and last changed point. The polygon is constructed
// on a copy, and the slots from s to e are taken over from it, so the contour outside that stretch
// is kept up to the final interpolation.
void ConArea::EditAreaChangedPolygon(const Polygon& changed) {
    MscLockGuard guard(GetLock());
    if (changed.GetCount() < 2) throw std::runtime_error("given polygon is to small");
    const uint32_t s = GetIndexFromAngle(PolarPoint(changed[0]).angle);
    const uint32_t e = GetIndexFromAngle(PolarPoint(changed[changed.GetCount() - 1]).angle);

    Polygon polygon;
    // Fills the unused point 0, so that the first changed point becomes the start of the contour.
    polygon.AddPoint(XYPoint());
    for (const XYPoint& p : changed) polygon.AddPoint(p);
    // A plain copy: default radius 0 and no limits; it has its own lock.
    ConArea copy(*this);
    copy.MakePolygonContour(polygon);

    // The points must run in rising index order; if both ends fall on one slot or are reversed,
    // nothing is taken over.
    if (s < e) {
        for (Distance& d : distances_) {
            const uint32_t i = GetIndexFromAngle(d.GetPoint().angle);
            // The whole slot is replaced, its flags included.
            if (i >= s && i <= e) d = copy.GetDistance(i);
        }
    }
    InterpolateDistances();
}

// Lays a straight edge between two points, both end slots included. Point a must have the lower
// index; otherwise only the interpolation runs.
void ConArea::EditSegment(const XYPoint& a, const XYPoint& b) {
    MscLockGuard guard(GetLock());
    const PolarPoint pa(a), pb(b);
    const uint32_t bi = GetIndexFromAngle(pa.angle);
    const uint32_t ci = GetIndexFromAngle(pb.angle);
    // Each end is moved to its slot's grid angle with its radius kept, so the end slots receive
    // exactly the radii of a and b.
    const XYPoint a2(PolarPoint(distances_[bi].GetPoint().angle, pa.radius));
    const XYPoint b2(PolarPoint(distances_[ci].GetPoint().angle, pb.radius));
    const Line line(a2, b2);
    if (bi < ci) {
        for (Distance& d : distances_) {
            const uint32_t i = GetIndexFromAngle(d.GetPoint().angle);
            if (i < bi || i > ci) continue;
            d.GetPoint().radius =
                PolarRadius(Line::Intersection(line, Line::Ray(d.GetPoint().angle)));
            d.SetDefined(true);
            d.SetFadedOut(false);
            d.SetCalculated(false);
        }
    }
    InterpolateDistances();
}

// Takes internal angles. With 100 slots, indices 10 to 20 fade out 11 to 19, 0 to 20 fade out 0 to
// 19, and 10 to 99 fade out 11 to 99. Neighbouring ends such as 10 and 11 leave nothing between
// them.
void ConArea::FadeOutSegment(double start, double stop) {
    MscLockGuard guard(GetLock());
    uint32_t i = GetIndexFromAngle(start);
    uint32_t j = GetIndexFromAngle(stop);
    const uint32_t n = GetDistanceCount();
    // The two ends stay as anchors, except at the first and the last index.
    if (i > 0 || j == 0) ++i;
    if (j >= 1 && j + 1 < n) --j;
    if (i <= j) {
        for (Distance& d : distances_) {
            const uint32_t k = GetIndexFromAngle(d.GetPoint().angle);
            if (k < i || k > j) continue;
            d.GetPoint().radius = 0.0;
            d.SetDefined(true);
            d.SetCalculated(false);
            d.SetFadedOut(true);
        }
    }
    InterpolateDistances();
}

void ConArea::RefcontSegment(double start, double stop) {
    SetSegmentRefcont(start, stop, true);
}

void ConArea::NoRefcontSegment(double start, double stop) {
    SetSegmentRefcont(start, stop, false);
}

// Both end slots are included, unlike in FadeOutSegment, so a start and stop on the same slot
// still set one flag. A start index above the stop index changes no flag.
void ConArea::SetSegmentRefcont(double start, double stop, bool on) {
    MscLockGuard guard(GetLock());
    const uint32_t i = GetIndexFromAngle(start);
    const uint32_t j = GetIndexFromAngle(stop);
    if (i <= j) {
        for (Distance& d : distances_) {
            const uint32_t k = GetIndexFromAngle(d.GetPoint().angle);
            if (k >= i && k <= j) d.SetRefcont(on);
        }
    }
    InterpolateDistances();
}

// Changes radii only: flags stay, and no interpolation follows. A radius not above the amount
// becomes 0, so 300 reduced by 500 gives 0 rather than -200.
void ConArea::ReduceDistances(double amount) {
    for (Distance& d : distances_) {
        double& r = d.GetPoint().radius;
        r = (r > amount) ? r - amount : 0.0;
    }
}

void ConArea::LimitDistances(double limit) {
    for (Distance& d : distances_) {
        double& r = d.GetPoint().radius;
        if (r > limit) r = limit;
    }
}

// Copies by index, not by angle; slots beyond the shorter count stay as the reset left them.
void ConArea::AssignDistances(const ConArea& source) {
    MscLockGuard guard(GetLock());
    ResetDistances();
    const uint32_t n = std::min(source.GetDistanceCount(), GetDistanceCount());
    for (uint32_t i = 0; i < n; ++i) {
        const Distance& s = source.distances_[i];
        // The angle is copied along with the radius, so both areas need the same grid. Of the
        // flags, only defined is taken over.
        distances_[i].GetPoint() = s.GetPoint();
        distances_[i].SetDefined(s.IsDefined());
    }
    InterpolateDistances();
}

// ---------------------------------------------------------------------------------------------
// Segment texts

std::string ConArea::SegmentRuns(const std::string& unit, bool (*inRun)(const Distance&),
                                 bool anchorBefore) const {
    // One pass writes a bracketed pair of external angles per run. For slots at 100, 99, 98 and 97
    // with the middle two in the run, anchorBefore gives 100 .. 97, and without it 99 .. 98. No
    // run gives an empty text.
    std::ostringstream os;
    // Printed for the operator: the language's decimal separator.
    auto angle = [this](const Distance& d) {
        return mscShownNumber(InternalToExternalAngle(d.GetPoint().angle, *this));
    };
    if (distances_.empty()) return {};
    // Starting at the first slot lets a run that begins there use its own angle, as no anchor
    // precedes it.
    const Distance* previous = &distances_.front();
    bool open = false;
    for (const Distance& d : distances_) {
        const bool member = inRun(d);
        if (member && !open) {
            os << "(" << angle(anchorBefore ? *previous : d) << unit << " .. ";
            open = true;
        } else if (!member && open) {
            os << angle(anchorBefore ? d : *previous) << unit << ")";
            open = false;
        }
        previous = &d;
    }
    // A run reaching the last slot has no distance after it and closes on that slot in either
    // mode.
    if (open) os << angle(distances_.back()) << unit << ")";
    return os.str();
}

std::string ConArea::GetFadeOutSegmentText() const {
    // A faded-out run is written from the anchor before it to the first distance after it.
    return SegmentRuns(
        conLangDescription("PRINT_PA_DIALOG", "fadeout_areas"),
        [](const Distance& d) { return d.IsFadedOut(); }, true);
}

// Counts faded-out slots too, so a fade-out inside a reference contour does not split its run.
std::string ConArea::GetAllRefcontSegmentText() const {
    return SegmentRuns(
        conLangDescription("PRINT_PA_DIALOG", "refcont_areas"),
        [](const Distance& d) { return d.IsRefcont(); }, false);
}

std::string ConArea::GetRefcontSegmentText() const {
    // A faded-out slot ends the run here, so one reference stretch with a fade-out in its middle
    // is written as two.
    return SegmentRuns(
        conLangDescription("PRINT_PA_DIALOG", "refcont_areas"),
        [](const Distance& d) { return d.IsRefcont() && !d.IsFadedOut(); }, false);
}
