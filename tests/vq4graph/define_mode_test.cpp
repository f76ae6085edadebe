// The define and edit mode of the graph control, driven by press, drag, release and right
// press on its graph, and the previews that constrain the point the operator points at.

#include <gtest/gtest.h>

#include <stdexcept>

#include "contour/con_vq4_areas.h"
#include "graph_test_support.h"

namespace vq4graph::test {
namespace {

// Drives the graph g through the mouse helpers and checks what it reported in rec. The axes are in
// metres and reach beyond the largest radius of 4 and below the x axis, so tests can point at
// places the modes must correct.
class DefineModeTest : public GraphFixture, public ::testing::Test {
  protected:
    DefineModeTest() { plot().setAxisRanges(-5, 5, -1, 5); }

    // Gives every distance the same radius and marks it defined, so a later edit shows up as a
    // radius that differs from the inserted one.
    void insertField(double radius) {
        ConVQ4ConfigArea a(ConArea::PersonArea);
        for (auto it = a.BeginDistances(); it != a.EndDistances(); ++it) {
            it->GetPoint().radius = radius;
            it->SetDefined(true);
        }
        g.InsertContour(areaName, a, 529, true);
    }
    bool has(const std::string& name) { return plot().findPlot(QString::fromStdString(name)) != 0; }
    // The state after a finished edit: no mode, zooming by mouse back on and the cursor hidden.
    void expectIdle() {
        EXPECT_EQ(g.DefineMode(), 0);
        EXPECT_EQ(g.TrackMode(), cwGTrackZoomRectXY);
        EXPECT_FALSE(plot().cursorStyle(g.cursorIndex())->visible);
    }
    QPointF cursor() { return *plot().cursorPosition(g.cursorIndex()); }
    QPointF stop() { return {rec.stopX, rec.stopY}; }
    // Sets up the state after one fixed point without using the mouse. The point is added to the
    // named polyline and the count is set by hand; both are needed for the previews to treat it as
    // fixed. Entering the mode comes first, because it starts the polyline anew.
    void enterWithFixedPoint(int mode, const char* fixedName, ConArea::XYPoint p) {
        g.SetToDefineMode(mode);
        g.polylineManager()->AddPolylinePoint(fixedName, p);
        g.polylineManager()->point_count_ = 1;
    }
};

TEST_F(DefineModeTest, EntryNamesTheModeAndOtherValuesChangeNothing) {
    const char* names[] = {"DEFINE_CIRCLE_AREA", "DEFINE_RECTANGLE_AREA", "DEFINE_POLYGON_AREA",
                           "DEFINE_CHANGE_AREA", "DEFINE_FADE_OUT_SEGMENT"};
    // Modes 4 and 5 edit an existing area, so one must be there before the loop reaches them.
    insertField(3.0);
    g.SetToDefineMode(0);
    g.SetToDefineMode(6);
    EXPECT_TRUE(rec.actions.empty());
    EXPECT_EQ(g.DefineMode(), 0);
    for (int m = 1; m <= 5; ++m) {
        // Cleared for each mode so that the counts below belong to this entry alone. The loop goes
        // from one mode straight into the next, which must work without leaving the old one.
        rec = {};
        g.SetToDefineMode(m);
        EXPECT_EQ(rec.actions, std::vector<std::string>{names[m - 1]});
        EXPECT_EQ(g.DefineMode(), m);
        EXPECT_EQ(g.TrackMode(), cwGTrackPlotAreaEvents);
        // Modes with points report a start and stop at the origin on entry.
        EXPECT_EQ(rec.startCount, m >= 3 ? 1 : 0);
        EXPECT_EQ(rec.stopCount, m >= 3 ? 1 : 0);
        g.SetToDefineMode(0);  // does not leave the mode
        EXPECT_EQ(g.DefineMode(), m);
    }
}

TEST_F(DefineModeTest, CircleDraggedAndReleasedBecomesTheChosenArea) {
    hover(1.0, 2.0);
    g.SetToDefineMode(1);
    press(1.0, 2.0);
    EXPECT_TRUE(has("EDIT_CON"));
    EXPECT_EQ(g.TrackMode(), cwGTrackDragCursor);
    dragTo(0.5, 1.0);
    dragTo(-1.5, 0.8);
    // Dragging only previews; the selection is reported once, at the release.
    EXPECT_EQ(rec.selectedCount, 0);
    EXPECT_NEAR(rec.startX, 1.5, 1e-9);
    EXPECT_NEAR(rec.stopY, -0.8, 1e-9);
    // Below the x axis the preview keeps its last shape.
    dragTo(-2.0, -0.5);
    EXPECT_NEAR(radiusAt(g.GetContour("EDIT_CON"), 90), 0.8, 1e-9);
    // The release is below the x axis too, so the area is made from the last valid preview, not
    // from this point.
    release(-2.0, -0.5);

    EXPECT_EQ(rec.selectedCount, 1);
    EXPECT_FALSE(has("EDIT_CON"));
    const ConArea& a = g.GetContour("PA1");
    EXPECT_NEAR(radiusAt(a, 90), 0.8, 1e-9);
    EXPECT_NEAR(radiusAt(a, 180), 1.5, 1e-9);
    EXPECT_NEAR(radiusAt(a, 0), 1.5, 1e-9);
    EXPECT_EQ(style("PA1").color, 0xFF0000u);
    EXPECT_EQ(data("PA1").size(), 531u);
    expectIdle();
}

TEST_F(DefineModeTest, RectangleFollowsTheSnappedCursorAndCommitsAtTheRelease) {
    g.SetToDefineMode(2);
    press(1.2, 2.5);
    dragTo(1.5, 2.0);
    // The cursor sticks to the snapped corner.
    const QPointF c = cursor();
    EXPECT_NEAR(rec.startX, c.x(), 1e-12);
    EXPECT_NEAR(rec.startY, c.y(), 1e-12);
    // The wide tolerance allows for the snap: half a step of 0.36 degrees at radius 2.5 moves the
    // point by about 0.008. The reported start must match the cursor itself much more closely.
    EXPECT_NEAR(c.x(), 1.5, 0.01);
    EXPECT_NEAR(c.y(), 2.0, 0.01);
    release(1.5, 2.0);
    const ConArea& a = g.GetContour("PA1");
    EXPECT_NEAR(radiusAt(a, 90), c.y(), 1e-6);
    expectIdle();
}

// Entry puts one moving candidate at the origin. Each release fixes it and adds a new one, so
// three clicks give a count of 3 but four points in the polyline. The clicks run clockwise, from
// 135 to 45 degrees, as the angle order demands.
TEST_F(DefineModeTest, PolygonPointsAreFixedByReleasesAndEndedByRightPress) {
    g.SetToDefineMode(3);
    EXPECT_EQ(g.GetPolyline("POLYGON").GetCount(), 1u);
    EXPECT_EQ(g.GetPolyline("POLYGON")[0], ConArea::XYPoint());
    click(-2.0, 2.0);  // 135 degrees
    EXPECT_TRUE(g.polylineManager()->input_active_);
    click(0.0, 3.0);  // 90
    click(2.0, 2.0);  // 45
    EXPECT_EQ(g.polylineManager()->point_count_, 3);
    EXPECT_EQ(g.GetPolyline("POLYGON").GetCount(), 4u);
    EXPECT_EQ(style("POLYGON").color, 0xFF0000u);
    EXPECT_EQ(g.TrackMode(), cwGTrackPlotAreaEvents);
    press(1, 1, Qt::RightButton);
    EXPECT_FALSE(has("POLYGON"));
    EXPECT_FALSE(has("LPOLYLINE"));
    EXPECT_NEAR(radiusAt(g.GetContour("PA1"), 90), 3.0, 1e-3);
    expectIdle();
}

TEST_F(DefineModeTest, PolygonReachingTheStopAngleEndsAndWarns) {
    g.SetToDefineMode(3);
    click(0.0, 3.0);
    // Has to exist before the click, because the warning is raised while that click is handled.
    MessageCatcher catcher;
    // The point lies at about -9.5 degrees, past the stop angle. Reaching that angle ends the
    // polygon without a right press.
    click(3.0, -0.5);  // below the right end of the scan: pulled to -5.04
    EXPECT_EQ(catcher.count, 1);
    EXPECT_EQ(catcher.text, "MSG_WNG_REACHED_STOP_ANGLE");
    const ConArea& a = g.GetContour("PA1");
    EXPECT_GT(radiusAt(a, 90), 2.9);
    expectIdle();
}

TEST_F(DefineModeTest, PolygonEndedWithoutAPointKeepsTheMode) {
    g.SetToDefineMode(3);
    // The inner try checks the message and throws again, so that the outer macro can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                g.editEndPolyLine();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "given polygon is to small");
                throw;
            }
        },
        std::runtime_error);
    press(1, 1, Qt::RightButton);  // the same through the graph: logged, mode kept
    EXPECT_EQ(g.DefineMode(), 3);
    EXPECT_TRUE(has("POLYGON"));
}

struct SegmentCase {
    const char* name;
    QPointF first, second;
};

// The line from (-2, 2) to (2, 2) cuts the field of radius 3 between 45 and 135 degrees. At 90
// degrees the radius drops to 2, while 30 and 150 lie outside and keep 3. The tolerance covers the
// snap: both ends have radius 2828.43 mm, which becomes 2828 and puts the line at 1.9997.
TEST_F(DefineModeTest, ChangeAreaReplacesTheSegmentByAStraightLineInEitherClickOrder) {
    const SegmentCase cases[] = {{"left first", {-2, 2}, {2, 2}}, {"right first", {2, 2}, {-2, 2}}};
    for (const SegmentCase& c : cases) {
        // Inserted anew for each row, since the row before has already cut the area.
        insertField(3.0);
        g.SetToDefineMode(4);
        // While it is edited the area is drawn thin with its points marked; the checks after the
        // second click expect the normal style back.
        EXPECT_EQ(style("PA1").lineWidth, 1) << c.name;
        EXPECT_EQ(style("PA1").pointStyle, vq4::plot::PointStyle::SolidSquare) << c.name;
        click(c.first.x(), c.first.y());
        EXPECT_EQ(g.DefineMode(), 4) << c.name << ": the first release only fixes the point";
        EXPECT_EQ(g.polylineManager()->point_count_, 1) << c.name;
        EXPECT_EQ(g.TrackMode(), cwGTrackPlotAreaEvents) << c.name;
        click(c.second.x(), c.second.y());
        const ConArea& a = g.GetContour("PA1");
        EXPECT_NEAR(radiusAt(a, 90), 2.0, 2e-3) << c.name;
        EXPECT_NEAR(radiusAt(a, 30), 3.0, 1e-9) << c.name << ": outside the segment";
        EXPECT_NEAR(radiusAt(a, 150), 3.0, 1e-9) << c.name;
        const auto s = style("PA1");
        EXPECT_EQ(s.lineWidth, 2) << c.name;
        EXPECT_EQ(s.pointStyle, vq4::plot::PointStyle::None) << c.name;
        EXPECT_EQ(s.color, 0xFF0000u) << c.name;
        for (const char* n : {"CHANGESEGMENT", "LCHANGESEGMENT", "ZCHANGESEGMENT"})
            EXPECT_FALSE(has(n)) << c.name << " " << n;
        expectIdle();
    }
}

// The clicks at 45 and 135 degrees enclose the distances to clear. These get radius 0 and are
// marked as faded out, the others keep 3. The checks stay a degree away from both limits, so they
// do not settle whether the distances exactly on them belong to the segment.
TEST_F(DefineModeTest, FadeOutSegmentClearsTheDistancesBetweenTheTwoPoints) {
    insertField(3.0);
    g.SetToDefineMode(5);
    click(2, 2);
    const auto wedge = g.GetPolyline("WFADEOUTSEGMENT");
    EXPECT_EQ(wedge.GetCount(), 3u);  // origin, candidate, origin
    click(-2, 2);
    const ConArea& a = g.GetContour("PA1");
    for (uint32_t i = 0; i < a.GetDistanceCount(); ++i) {
        const double angle = a.GetDistance(i).GetPoint().angle;
        if (angle > 46 && angle < 134) {
            EXPECT_EQ(a.GetDistance(i).GetPoint().radius, 0.0) << angle;
            EXPECT_TRUE(a.GetDistance(i).IsFadedOut()) << angle;
        }
        if (angle < 44 || (angle > 136 && angle < 190)) {
            EXPECT_EQ(a.GetDistance(i).GetPoint().radius, 3.0) << angle;
        }
    }
    EXPECT_FALSE(has("FADEOUTSEGMENT"));
    EXPECT_FALSE(has("WFADEOUTSEGMENT"));
    expectIdle();
}

TEST_F(DefineModeTest, SegmentOnAnAreaThatIsNotThereKeepsTheMode) {
    // No area of this name is inserted. Entering the mode and fixing the first point still work;
    // the area is only missed when the second point applies the segment.
    areaName = "NONE";
    g.SetToDefineMode(4);
    click(-2, 2);
    click(2, 2);  // "cannot find given contour": logged, the handling ends
    EXPECT_EQ(g.DefineMode(), 4);
}

// A coordinate beyond 4 on either side becomes plus 4, so (-5, 1) moves the cursor to (4, 1) on
// the other side. Within the limit the sign stays, as for (-1, 2). Start always takes the absolute
// values and stop their negatives.
TEST_F(DefineModeTest, CirclePreviewLimitsBothHalfAxesToPlusFour) {
    struct {
        double x, y, cx, cy;
    } cases[] = {{5.0, -6.0, 4.0, 4.0}, {-5.0, 1.0, 4.0, 1.0}, {-1.0, 2.0, -1.0, 2.0}};
    for (const auto& c : cases) {
        g.showCircle(c.x, c.y, true);
        EXPECT_NEAR(cursor().x(), c.cx, 1e-12);
        EXPECT_NEAR(cursor().y(), c.cy, 1e-12);
        EXPECT_DOUBLE_EQ(rec.startX, std::fabs(c.cx));
        EXPECT_DOUBLE_EQ(rec.startY, std::fabs(c.cy));
        EXPECT_DOUBLE_EQ(rec.stopX, -std::fabs(c.cx));
        EXPECT_DOUBLE_EQ(rec.stopY, -std::fabs(c.cy));
        const ConArea& a = g.GetContour("EDIT_CON");
        EXPECT_NEAR(radiusAt(a, 0), std::fabs(c.cx), 1e-9);
        EXPECT_NEAR(radiusAt(a, 90), std::fabs(c.cy), 1e-9);
        EXPECT_EQ(style("EDIT_CON").color, 0xFFFF00u);
    }
}

// The point (0, 5) is pulled in along its own angle to radius 4. Start is the corner pointed at,
// and stop is the opposite corner on the x axis, (-x, 0).
TEST_F(DefineModeTest, RectanglePreviewPullsFarPointsToTheLargestRadius) {
    g.showRectangle(0.0, 5.0, true);
    EXPECT_NEAR(rec.startX, 0.0, 1e-12);
    EXPECT_NEAR(rec.startY, 4.0, 1e-12);
    EXPECT_NEAR(rec.stopX, 0.0, 1e-12);
    EXPECT_EQ(rec.stopY, 0.0);

    // A grid point inside the largest radius stays where it is.
    double x = 1.0, y = 2.0;
    // Snapping beforehand puts the point on the grid, so the preview has no reason to move it and
    // the results can be compared exactly.
    TVQ4Graph::conNextMatchingPointGraph(&x, &y, 1);
    g.showRectangle(x, y, true);
    EXPECT_DOUBLE_EQ(rec.startX, x);
    EXPECT_DOUBLE_EQ(rec.startY, y);
    EXPECT_DOUBLE_EQ(rec.stopX, -x);
    EXPECT_NEAR(radiusAt(g.GetContour("EDIT_CON"), 90), y, 1e-9);
    EXPECT_NEAR(cursor().x(), x, 1e-12);
}

TEST_F(DefineModeTest, SnapMovesToTheAngleGridAndWholeMillimetres) {
    double x = 1.23456, y = 2.34567;
    TVQ4Graph::conNextMatchingPointGraph(&x, &y, 1);
    // The graph counts in metres and the radius grid in millimetres, hence the factor 1000. The
    // point starts at a radius of about 2650.72 mm and must end on a whole number within 1 mm of
    // it.
    const ConArea::PolarPoint p(ConArea::XYPoint(x * 1000, y * 1000));
    // The remainder is measured to the nearest multiple, so a tiny error on either side of a grid
    // angle stays near 0.
    EXPECT_NEAR(std::remainder(p.angle, 0.36), 0.0, 1e-9);
    EXPECT_NEAR(p.radius, std::round(p.radius), 1e-6);
    EXPECT_NEAR(p.radius, std::hypot(1234.56, 2345.67), 1.0);
    TVQ4Graph::conNextMatchingPointGraph(nullptr, &y, 1);  // nothing happens
    // The next point must lie clockwise of the last, at a smaller angle: 45 may follow 90 but not
    // the reverse.
    EXPECT_TRUE(TVQ4Graph::nextAngleValid(90, 45));
    EXPECT_TRUE(TVQ4Graph::nextAngleValid(10, 350));  // 350 is -10
    EXPECT_FALSE(TVQ4Graph::nextAngleValid(45, 90));
}

struct CandidateCase {
    const char* name;
    int mode;              // 3 polygon, 4 change area, 5 fade-out
    double fixedAngle;     // polar degrees of the last fixed point; NAN: none fixed
    double angle, radius;  // where the operator points
    double wantAngle, wantRadius;
};

// Corrected angles keep one grid step of 0.36 degrees from a limit they may not touch. After a
// point at 90 the next is at most 89.64. A first polygon point stops at -4.68, a step before the
// stop angle of -5.04. The second point of a segment stays under half a turn, so 185.04 after 0
// becomes 179.64. Radii above 4 become 4.
TEST_F(DefineModeTest, SegmentCandidatesKeepTheAngleOrderRangeAndLargestRadius) {
    const double none = NAN;
    const CandidateCase cases[] = {
        {"polygon, first point behind the right end", 3, none, 350, 2, -4.68, 2},
        {"polygon, first point on the stop angle", 3, none, -5.04, 2, -4.68, 2},
        {"polygon, counter-clockwise of the last point", 3, 90, 100, 2, 89.64, 2},
        {"polygon, clockwise of the last point", 3, 90, 45, 2, 45, 2},
        {"polygon, far behind the scanner", 3, 90, 300, 2, -5.04, 2},
        {"polygon, too far", 3, none, 59.76, 6, 59.76, 4},
        {"change area, half a turn from the first point", 4, 0, 185.04, 2, 179.64, 2},
        {"change area, first point", 4, none, 100.08, 6, 100.08, 4},
        {"change area, left end", 4, none, 190, 1, 185.04, 1},
        {"fade-out, half a turn from the first point", 5, 0, 185.04, 2, 179.64, 2},
        {"fade-out, too far", 5, 120, 59.76, 6, 59.76, 4},
    };
    // Indexed by the mode number; the rows use only 3 to 5, so the first three names stay empty.
    const char* fixedNames[] = {"", "", "", "POLYGON", "CHANGESEGMENT", "FADEOUTSEGMENT"};
    for (const CandidateCase& c : cases) {
        const auto polar = [](double a, double r) {
            return ConArea::XYPoint(ConArea::PolarPoint(a, r));
        };
        // NAN is unequal even to itself, so it takes isnan to find the rows without a fixed point.
        // The rows share one graph, and entering the mode again has to drop the point the row
        // before had fixed.
        if (std::isnan(c.fixedAngle))
            g.SetToDefineMode(c.mode);
        else
            enterWithFixedPoint(c.mode, fixedNames[c.mode], polar(c.fixedAngle, 1.5));
        const ConArea::XYPoint point = polar(c.angle, c.radius);
        if (c.mode == 3) g.showPolyLine(point, true);
        if (c.mode == 4) g.showChangeSegment(point, true);
        if (c.mode == 5) g.showFadeoutSegment(point, true);
        const bool fixed = !std::isnan(c.fixedAngle);
        // A polygon reports its candidate as the stop point from the beginning. The segment modes
        // report the first point as start and, once that is fixed, the second as stop.
        const double cx = (c.mode == 3 || fixed) ? rec.stopX : rec.startX;
        const double cy = (c.mode == 3 || fixed) ? rec.stopY : rec.startY;
        EXPECT_NEAR(mapped(cx, cy), c.wantAngle, 1e-6) << c.name;
        EXPECT_NEAR(std::hypot(cx, cy), c.wantRadius, 1e-6) << c.name;
        EXPECT_NEAR(cursor().x(), cx, 1e-12) << c.name;
        EXPECT_NEAR(cursor().y(), cy, 1e-12) << c.name;
    }
}

// With a point fixed at (0, 2), the rubber line runs from there to the candidate, and the wedge
// has both corners between its two origin points. Without a fixed point the wedge has only three
// points.
TEST_F(DefineModeTest, SegmentPreviewsDrawRubberLinesAndAShadedWedge) {
    enterWithFixedPoint(4, "CHANGESEGMENT", {0, 2});
    g.showChangeSegment({2, 2}, false);
    const auto rubber = data("LCHANGESEGMENT");
    ASSERT_EQ(rubber.size(), 2u);
    EXPECT_EQ(rubber[0], QPointF(0, 2));
    EXPECT_EQ(data("ZCHANGESEGMENT").back(), QPointF(0, 0));
    EXPECT_EQ(style("LCHANGESEGMENT").color, 0xFFFF00u);

    enterWithFixedPoint(5, "FADEOUTSEGMENT", {0, 2});
    g.showFadeoutSegment({2, 2}, false);
    const auto wedge = data("WFADEOUTSEGMENT");
    ASSERT_EQ(wedge.size(), 4u);  // origin, p1, candidate, origin
    EXPECT_EQ(wedge[1], QPointF(0, 2));
    const auto s = style("WFADEOUTSEGMENT");
    EXPECT_EQ(s.color, 0xC0C0C0u);
    EXPECT_EQ(s.fill, vq4::plot::Fill::ToBase);
    EXPECT_EQ(s.fillColor, 0x808080u);

    const int plots = plot().plotCount();
    // With 0 as the last argument no plot is added, so the number of plots stays the same.
    g.showLine("X", {0, 0}, {1, 1}, 0);
    EXPECT_EQ(plot().plotCount(), plots);
}

}  // namespace
}  // namespace vq4graph::test
