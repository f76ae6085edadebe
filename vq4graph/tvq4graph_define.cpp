// Define and edit mode of TVQ4Graph: entry, the mouse and cursor steps, the commits and the
// previews that constrain the point the operator points at.

#include <QCursor>
#include <cmath>

#include "contour/con_vq4_areas.h"
#include "plot/plot_widget.h"
#include "vq4graph/tvq4graph.h"

namespace {

// In metres. It limits the half-axes of the circle separately, but the distance from the scanner
// for the rectangle and the segment points.
constexpr double kMaxRadius = 4.0;
// The scan covers 185.04 - (-5.04) = 190.08 degrees, which is 528 steps of 0.36 and so 529 grid
// angles, the same number the insert calls below pass as initialPointCount.
constexpr double kMinAngle = -5.04;
constexpr double kMaxAngle = 185.04;
constexpr double kAngleStep = 0.36;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kSilver = 0xC0C0C0;
constexpr TColor kGrey = 0x808080;
// Grid angles carry rounding noise; a millionth of a degree is far below one step.
constexpr double kAngleTolerance = 1e-6;

// Working names of the previews. EDIT_CON lives among the contours and the others among the
// polylines, beside the host's own shapes, so hosts must avoid these names: a commit removes what
// is stored under them.
const char* const kEditContour = "EDIT_CON";
const char* const kPolygon = "POLYGON";
const char* const kRubberLine = "LPOLYLINE";
const char* const kChangeSegment = "CHANGESEGMENT";
const char* const kChangeRubber = "LCHANGESEGMENT";
const char* const kChangeClose = "ZCHANGESEGMENT";
const char* const kFadeSegment = "FADEOUTSEGMENT";
const char* const kFadeWedge = "WFADEOUTSEGMENT";

// Polar angle in degrees, taken below zero past 270 so that the scan runs from -5.04
// (right) through 90 (ahead) to 185.04 (left).
double mappedAngle(double polar) {
    // For example 354.96 becomes -5.04, while 270 itself stays 270. Comparisons of angles in this
    // code need mapped values, or points on the far right would count as lying beyond the far
    // left.
    return polar > 270.0 ? polar - 360.0 : polar;
}

double mappedAngle(const ConArea::XYPoint& p) {
    return mappedAngle(ConArea::PolarPoint(p).angle);
}

ConArea::XYPoint snapped(ConArea::XYPoint p) {
    // Works on the by-value copy, so the caller's point keeps its position; the last argument is
    // the limit flag handed on to the grid.
    TVQ4Graph::conNextMatchingPointGraph(&p.x, &p.y, 1);
    return p;
}

// The colour used when the host does not choose one.
constexpr TColor kDefaultAreaColor = kYellow;

}  // namespace

// Converts metres to millimetres for the grid and back. Both results are written after the snap
// has succeeded, so an exception or a null pointer leaves x and y as they were.
void TVQ4Graph::conNextMatchingPointGraph(double* x, double* y, int limit) {
    if (!x || !y) return;
    // Built on the first call and reused for later snaps, since this runs on every preview step.
    static const ConVQ4MeasureArea grid;
    try {
        const ConArea::XYPoint p =
            grid.SnapPointToGrid(ConArea::XYPoint(*x * 1000.0, *y * 1000.0), limit != 0);
        *x = p.x * 0.001;
        *y = p.y * 0.001;
    } catch (const EX_Base&) {
    } catch (const std::exception&) {
    }
}

bool TVQ4Graph::nextAngleValid(double previous, double next) {
    // The polygon runs from left to right, so the next angle must be strictly smaller; an equal
    // one fails. From 10 to 355 is valid because 355 maps to -5, though the raw numbers would say
    // otherwise.
    return mappedAngle(next) < mappedAngle(previous);
}

void TVQ4Graph::SetToDefineMode(int mode) {
    static const char* const kActions[] = {"DEFINE_CIRCLE_AREA", "DEFINE_RECTANGLE_AREA",
                                           "DEFINE_POLYGON_AREA", "DEFINE_CHANGE_AREA",
                                           "DEFINE_FADE_OUT_SEGMENT"};
    // Rejects a bad mode before any state changes, and keeps mode - 1 inside kActions. Passing 0
    // therefore does not end a running mode.
    if (mode < 1 || mode > 5) return;
    define_mode_ = int8_t(mode);
    // Drags must stop zooming here, so that plot-area mouse events are reported for the drawing.
    SetTrackMode(cwGTrackPlotAreaEvents);
    if (graph_) graph_->setCursor(Qt::PointingHandCursor);
    if (mode >= 3) {
        SetStartValue(0, 0);
        SetStopValue(0, 0);
    }
    // The host hears of the action before SelectedPA asks it for a target in modes 4 and 5.
    ViewerAction(kActions[mode - 1]);
    if (mode == 3) {
        InsertPolyline(kPolygon, ConArea::Polygon(), 529, true);
        // The polyline starts with the origin, the scanner's place. point_count_ is set to 0 after
        // this, so it counts the operator's points without the origin.
        polyline_manager_->AddPolylinePoint(kPolygon, ConArea::XYPoint());
        polyline_manager_->point_count_ = 0;
        polyline_manager_->input_active_ = false;
    } else if (mode >= 4) {
        std::string name;
        TColor color = kDefaultAreaColor;
        SelectedPA(name, color);
        // Marks the contour under edit with a thin line and square points; commitSegment gives it
        // width 2 and no points again.
        ContourLineWidth(name, 1);
        ContourLineStyle(name, cwLineSolid);
        ContourPointStyle(name, cwPointSolidSquare);
        ContourPointColor(name, color);
        const char* fixed = mode == 4 ? kChangeSegment : kFadeSegment;
        InsertPolyline(fixed, ConArea::Polygon(), 529, true);
        polyline_manager_->AddPolylinePoint(fixed, ConArea::XYPoint());
        // The origin is index 0 here too, so the two points the operator fixes end up at index 1
        // and 2, where commitSegment reads them.
        polyline_manager_->point_count_ = 0;
    }
}

// Resets interaction state and leaves the working shapes alone; callers remove those first.
void TVQ4Graph::leaveDefineMode() {
    SetTrackMode(cwGTrackZoomRectXY);
    if (graph_) {
        setCursorVisible(false);
        graph_->setCursor(Qt::ArrowCursor);
    }
    define_mode_ = 0;
}

void TVQ4Graph::graphCursorChange(int, double x, double y) {
    if (!haveAxes()) return;
    switch (define_mode_) {
        case 1: {
            const ConArea::XYPoint c = cursorPosition();
            // Points behind the scanner are ignored for circle and rectangle, so the last valid
            // preview stays and a release commits that one.
            if (c.y >= 0) showCircle(c.x, c.y, true);
            break;
        }
        case 2:
            if (y >= 0) showRectangle(x, y, true);
            break;
        case 3:
            showPolyLine(ConArea::XYPoint(x, y), true);
            break;
        case 4:
            showChangeSegment(ConArea::XYPoint(x, y), true);
            break;
        case 5:
            showFadeoutSegment(ConArea::XYPoint(x, y), true);
            break;
        default:
            break;
    }
}

// Commits what the preview shows rather than the mouse position, so the stored point is the one
// already constrained to angles, radius and grid.
void TVQ4Graph::releaseInDefineMode() {
    switch (define_mode_) {
        case 1:
        case 2: {
            std::string name;
            TColor color = kDefaultAreaColor;
            SelectedPA(name, color);
            // Copy before removing: the preview contour is the source of the result.
            area_manager_->CopyContour(kEditContour, name, true);
            ContourColor(name, color);
            RemoveContour(kEditContour);
            leaveDefineMode();
            break;
        }
        case 3: {
            const ConArea::Polygon rubber = GetPolyline(kRubberLine);
            // Without a rubber line no preview has been drawn yet and the release has nothing to
            // commit. Index 0 is the previous point, index 1 the new one.
            if (rubber.GetCount() < 2) return;
            const ConArea::XYPoint p = rubber[1];
            polyline_manager_->AddPolylinePoint(kPolygon, p);
            std::string name;
            TColor color = kDefaultAreaColor;
            SelectedPA(name, color);
            PolylineColor(kPolygon, color);
            UpdatePolyline(kPolygon);
            ++polyline_manager_->point_count_;
            SetTrackMode(cwGTrackPlotAreaEvents);
            // No smaller angle is left after -5.04, so the polygon is closed at once. The
            // tolerance lets a snapped value such as -5.0399999 count as reached.
            if (mappedAngle(p) <= kMinAngle + kAngleTolerance) {
                editEndPolyLine();
                callMessage("MSG_WNG_REACHED_STOP_ANGLE");
            }
            break;
        }
        case 4: {
            const ConArea::Polygon rubber = GetPolyline(kChangeRubber);
            if (rubber.GetCount() < 2) return;
            polyline_manager_->AddPolylinePoint(kChangeSegment, rubber[1]);
            PolylineColor(kChangeSegment, kYellow);
            UpdatePolyline(kChangeSegment);
            commitSegment(kChangeSegment, false);
            break;
        }
        case 5: {
            const ConArea::Polygon wedge = GetPolyline(kFadeWedge);
            if (wedge.GetCount() < 2) return;
            // The wedge ends with the candidate followed by the origin, so the candidate is second
            // from the end: index 1 of 3 at the first release, index 2 of 4 at the second.
            polyline_manager_->AddPolylinePoint(kFadeSegment, wedge[wedge.GetCount() - 2]);
            commitSegment(kFadeSegment, true);
            break;
        }
        default:
            break;
    }
}

// The first release of a segment only fixes its first point; the second edits the target
// contour between the two points, whichever order they were clicked in.
void TVQ4Graph::commitSegment(const std::string& fixedName, bool fadeOut) {
    if (polyline_manager_->point_count_ == 0) {
        polyline_manager_->point_count_ = 1;
        SetTrackMode(cwGTrackPlotAreaEvents);
        return;
    }
    const ConArea::Polygon fixed = GetPolyline(fixedName);
    // Needs the origin and both fixed points.
    if (fixed.GetCount() < 3) return;
    ConArea::XYPoint q = fixed[1];
    ConArea::XYPoint r = fixed[2];
    // Puts the larger mapped angle, the one further left, into q. Clicks at 30 and then 120
    // degrees give q at 120 and r at 30.
    if (mappedAngle(q) < mappedAngle(r)) std::swap(q, r);
    std::string name;
    TColor color = kDefaultAreaColor;
    SelectedPA(name, color);
    ConArea area(GetContour(name));
    // The fade out takes bare angles as PolarPoint gives them, not mapped ones, and ignores the
    // clicked radii; the edit takes the full points.
    if (fadeOut)
        area.FadeOutSegment(ConArea::PolarPoint(q).angle, ConArea::PolarPoint(r).angle);
    else
        area.EditSegment(q, r);
    InsertContour(name, area, 529, true);
    ContourColor(name, color);
    ContourLineWidth(name, 2);
    ContourLineStyle(name, cwLineSolid);
    ContourPointStyle(name, cwPointNone);
    if (fadeOut) {
        RemovePolyline(kFadeSegment);
        RemovePolyline(kFadeWedge);
    } else {
        RemovePolyline(kChangeSegment);
        RemovePolyline(kChangeRubber);
        RemovePolyline(kChangeClose);
    }
    leaveDefineMode();
}

// Uses the fixed points in POLYGON, origin included; a rubber line still being drawn is dropped.
// The polygon must be read before it is removed.
void TVQ4Graph::editEndPolyLine() {
    std::string name;
    TColor color = kDefaultAreaColor;
    SelectedPA(name, color);
    ConVQ4MeasureArea area;
    area.MakePolygonContour(GetPolyline(kPolygon));
    InsertContour(name, area, 529, true);
    ContourColor(name, color);
    RemovePolyline(kPolygon);
    RemovePolyline(kRubberLine);
    leaveDefineMode();
}

// ---- previews ----------------------------------------------------------------------------------

void TVQ4Graph::showCircle(double x, double y, bool setCursor) {
    // Both half-axes are limited to +4.0, also a negative one.
    if (std::fabs(x) > kMaxRadius) x = kMaxRadius;
    if (std::fabs(y) > kMaxRadius) y = kMaxRadius;
    // Reports two opposite corners of the ellipse's bounding box: x = 2, y = 1 gives (2, 1) and
    // (-2, -1), whatever the signs of the input.
    SetStartValue(std::fabs(x), std::fabs(y));
    SetStopValue(-std::fabs(x), -std::fabs(y));
    ConVQ4MeasureArea area;
    area.MakeCircleContour(x, y);
    InsertContour(kEditContour, area, 529, true);
    ContourColor(kEditContour, kYellow);
    UpdateContour(kEditContour);
    if (setCursor && graph_) setCursorPosition(x, y);
}

void TVQ4Graph::showRectangle(double x, double y, bool setCursor) {
    conNextMatchingPointGraph(&x, &y, 1);
    const ConVQ4MeasureArea reference;
    const ConArea::PolarPoint p(ConArea::XYPoint(x, y));
    // A point at or beyond 4.0 m is drawn in to that radius. Its angle first goes through the
    // reference area's external angle and back, so it is one that area can express.
    if (p.radius >= kMaxRadius) {
        const double a = ConArea::ExternalToInternalAngle(
            ConArea::InternalToExternalAngle(p.angle, reference), reference);
        const ConArea::XYPoint q(ConArea::PolarPoint(a, kMaxRadius));
        x = q.x;
        y = q.y;
    }
    // The rectangle is symmetric about the y axis and rests on the scanner's line. For x = -1.5, y
    // = 2 the corners are (-1.5, 2) and (1.5, 0), and the contour gets front 2 and sides 1.5 and
    // 1.5.
    SetStartValue(x, y);
    SetStopValue(-x, 0);
    ConVQ4MeasureArea area;
    area.MakeRectangleContour(std::fabs(y), std::fabs(x), std::fabs(x));
    InsertContour(kEditContour, area, 529, true);
    ContourColor(kEditContour, kYellow);
    UpdateContour(kEditContour);
    if (setCursor && graph_) setCursorPosition(x, y);
}

// The point the operator points at, constrained to the scan's angles, the largest radius
// and the angle order of the fixed points. False when the fixed points are gone.
bool TVQ4Graph::segmentCandidate(const std::string& fixedName, bool polygon, ConArea::XYPoint point,
                                 const ConArea::Polygon* fixed, ConArea::XYPoint& anchor,
                                 ConArea::XYPoint& candidate) {
    anchor = ConArea::XYPoint();
    const ConArea::PolarPoint p(snapped(point));
    // Map first, then clamp: 350 becomes -10 and then -5.04, the near end. Clamping the raw 350
    // would throw the point to 185.04 on the other side.
    double L = std::clamp(mappedAngle(p.angle), kMinAngle, kMaxAngle);
    double r = p.radius;
    const int32_t count = polyline_manager_->point_count_;
    if (count != 0) {
        const ConArea::Polygon copy = fixed ? *fixed : GetPolyline(fixedName);
        if (copy.GetCount() == 0) return false;
        // The last fixed point is the anchor; before the first one, the anchor stays at the
        // origin.
        anchor = copy[copy.GetCount() - 1];
        const double A = mappedAngle(anchor);
        if (polygon) {
            // Each new point lies clockwise of the last by at least one step and less than
            // half a turn.
            if (L >= A) L = A - kAngleStep;
            // With A = 185.04 the limit is 5.04, so a pointer at 2 degrees is moved to 5.40.
            if (A - 180.0 >= L) L = A - 180.0 + kAngleStep;
            if (L < kMinAngle) L = kMinAngle;
        } else {
            // Here the second point may lie on either side of the first, still less than half a
            // turn away: with A = 0, a pointer at 185.04 gives 179.64.
            if (A - 180.0 >= L) L = A - 180.0 + kAngleStep;
            if (L >= A + 180.0) L = A + 180.0 - kAngleStep;
            L = std::clamp(L, kMinAngle, kMaxAngle);
        }
    }
    // The first polygon point cannot lie on the stop angle.
    if (count == 0 && polygon && std::fabs(L - kMinAngle) < kAngleTolerance)
        L = kMinAngle + kAngleStep;
    // Limit the radius before the final snap, which brings the adjusted angle and radius back onto
    // the grid.
    if (r > kMaxRadius) r = kMaxRadius;
    candidate = snapped(ConArea::XYPoint(ConArea::PolarPoint(L, r)));
    return true;
}

void TVQ4Graph::showPolyLine(ConArea::XYPoint point, bool setCursor) {
    ConArea::XYPoint anchor, candidate;
    if (!segmentCandidate(kPolygon, true, point, nullptr, anchor, candidate)) return;
    ConArea::Polygon line;
    line.AddPoint(anchor);
    line.AddPoint(candidate);
    // Replaces the line from the anchor to the candidate; releaseInDefineMode picks up the
    // candidate from index 1.
    InsertPolyline(kRubberLine, line, 2, true);
    PolylineColor(kRubberLine, kYellow);
    UpdatePolyline(kRubberLine);
    if (setCursor && graph_) setCursorPosition(candidate.x, candidate.y);
    SetStartValue(anchor.x, anchor.y);
    SetStopValue(candidate.x, candidate.y);
}

void TVQ4Graph::showChangeSegment(ConArea::XYPoint point, bool setCursor) {
    ConArea::XYPoint anchor, candidate;
    if (!segmentCandidate(kChangeSegment, false, point, nullptr, anchor, candidate)) return;
    ConArea::Polygon rubber;
    rubber.AddPoint(anchor);
    rubber.AddPoint(candidate);
    InsertPolyline(kChangeRubber, rubber, 2, true);
    PolylineColor(kChangeRubber, kYellow);
    ConArea::Polygon closing;
    // The closing line runs back to the scanner, so the operator sees the sector being edited. It
    // is kept apart from the rubber line, whose index 1 must stay the candidate.
    closing.AddPoint(candidate);
    closing.AddPoint(ConArea::XYPoint());
    InsertPolyline(kChangeClose, closing, 2, true);
    PolylineColor(kChangeClose, kYellow);
    if (setCursor && graph_) setCursorPosition(candidate.x, candidate.y);
    // The first point is reported as start value, the second as stop value.
    if (polyline_manager_->point_count_ != 0)
        SetStopValue(candidate.x, candidate.y);
    else
        SetStartValue(candidate.x, candidate.y);
}

void TVQ4Graph::showFadeoutSegment(ConArea::XYPoint point, bool setCursor) {
    const ConArea::Polygon fixed = GetPolyline(kFadeSegment);
    ConArea::XYPoint anchor, candidate;
    if (!segmentCandidate(kFadeSegment, false, point, &fixed, anchor, candidate)) return;
    ConArea::Polygon wedge = fixed;
    // Becomes origin, fixed point, candidate, origin once one point is fixed, hence room for 4.
    // Before that it is just a line out to the candidate and back.
    wedge.AddPoint(candidate);
    wedge.AddPoint(ConArea::XYPoint());
    InsertPolyline(kFadeWedge, wedge, 4, true);
    PolylineColor(kFadeWedge, kSilver);
    PolylineFillToBase(kFadeWedge, true);
    PolylineFillColor(kFadeWedge, kGrey);
    UpdatePolyline(kFadeWedge);
    if (setCursor && graph_) setCursorPosition(candidate.x, candidate.y);
    if (polyline_manager_->point_count_ != 0)
        SetStopValue(candidate.x, candidate.y);
    else
        SetStartValue(candidate.x, candidate.y);
}

void TVQ4Graph::showLine(const std::string&, ConArea::XYPoint, ConArea::XYPoint, TColor) {}
