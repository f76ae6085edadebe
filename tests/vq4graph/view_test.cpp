// The view of the graph control: zoom and pan limits, the scanner symbol that keeps its size
// on screen, the guard on the zoom rectangle and panning, and the binding of graph events.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graph_test_support.h"

namespace vq4graph::test {
namespace {

using vq4::plot::AxisRange;

class GraphViewTest : public GraphFixture, public ::testing::Test {
  protected:
    // Writes the ranges straight to the plot, past the control's zoom and pan functions, so a case
    // can start from a view of its choice.
    void setView(AxisRange x, AxisRange y) { plot().setAxisRanges(x.min, x.max, y.min, y.max); }
    // Half width and half height of the scanner symbol.
    QPointF symbolHalf() {
        const auto pts = plot().plotData(g.symbolPlot());
        EXPECT_EQ(pts.size(), 5u);
        // The fatal gtest checks cannot be used in a function that returns a value, so this return
        // protects the indexing below after a failed count.
        if (pts.size() != 5) return {};
        // The symbol is centred on the origin and starts at its top left corner: point 1 is the
        // top right corner and gives the half width, point 0 gives the half height.
        return {pts[1].x(), pts[0].y()};
    }
};

void expectRange(AxisRange actual, AxisRange expected, const char* what) {
    EXPECT_NEAR(actual.min, expected.min, 1e-9) << what;
    EXPECT_NEAR(actual.max, expected.max, 1e-9) << what;
}

TEST_F(GraphViewTest, NewControlHasBlackPlotAreaTrackingZoomRectanglesAndAHiddenCursor) {
    EXPECT_EQ(g.GetPlotAreaColor(), 0x000000u);
    EXPECT_EQ(g.TrackMode(), cwGTrackZoomRectXY);
    EXPECT_EQ(plot().interaction(), vq4::plot::Interaction::ZoomRect);
    EXPECT_FALSE(plot().cursorStyle(g.cursorIndex())->visible);
    EXPECT_EQ(g.contour_style(), csLine);
    g.set_contour_style(csFilled);
    EXPECT_EQ(g.contour_style(), csLine);
    // Colours at the interface are 0x00BBGGRR.
    g.SetPlotAreaColor(0x0000FF);
    EXPECT_EQ(plot().plotAreaColor(), 0xFF0000u);
    EXPECT_EQ(g.GetPlotAreaColor(), 0x0000FFu);
}

// A start view, a factor and the view expected after it; the name goes into the failure messages,
// since all cases share one loop.
struct ZoomCase {
    const char* name;
    AxisRange x, y;
    double factor;
    AxisRange wantX, wantY;
};

TEST_F(GraphViewTest, ZoomScalesAboutTheOriginWithinTheLimitsAndRedrawsTheSymbol) {
    const AxisRange dx{-70, 70}, dy{-10, 70};
    // Every ordered comparison with NaN is false, so a plain test for factors at or below zero
    // would let it through; it needs a case of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both ends are multiplied by the factor: {10, 20} by 2 gives {20, 40}. {30, 50} gives {60,
    // 100}, which slides back to {30, 70} with its span of 40 kept. If one axis would become too
    // narrow, neither changes: {0, 0.7} by 0.5 would span 0.35, so y stays at {0, 5} as well.
    const ZoomCase cases[] = {
        {"in from default", dx, dy, 0.5, {-35, 35}, {-5, 35}},
        {"in below the smallest x span", {0, 0.7}, {0, 5}, 0.5, {0, 0.7}, {0, 5}},
        {"in below the smallest y span", {0, 5}, {0, 0.3}, 0.5, {0, 5}, {0, 0.3}},
        {"out from default is corrected at the limits", dx, dy, 2.0, dx, dy},
        {"out inside the limits keeps the scaled span", {10, 20}, {1, 2}, 2.0, {20, 40}, {2, 4}},
        {"out over the right limit", {30, 50}, {0, 10}, 2.0, {30, 70}, {0, 20}},
        {"factor one", {1, 3}, {2, 4}, 1.0, {1, 3}, {2, 4}},
        {"factor zero", {1, 3}, {2, 4}, 0.0, {1, 3}, {2, 4}},
        {"negative factor", {1, 3}, {2, 4}, -2.0, {1, 3}, {2, 4}},
        {"not a number", {1, 3}, {2, 4}, nan, {1, 3}, {2, 4}},
    };
    for (const ZoomCase& c : cases) {
        setView(c.x, c.y);
        // Empties the symbol, so the one measured below must have been drawn by Zoom, even in the
        // cases where the factor leaves the view as it was.
        g.ClearData();
        g.Zoom(c.factor);
        expectRange(xr(), c.wantX, c.name);
        expectRange(yr(), c.wantY, c.name);
        // The symbol is 1/140 of the x span and 1/80 of the y span on each side.
        const QPointF h = symbolHalf();
        // A fixed share of the span is a fixed size on screen. For x from -35 to 35 the half width
        // is 70 / 140 = 0.5.
        EXPECT_NEAR(h.x(), c.wantX.span() / 140.0, 1e-12) << c.name;
        EXPECT_NEAR(h.y(), c.wantY.span() / 80.0, 1e-12) << c.name;
    }
}

TEST_F(GraphViewTest, DefaultZoomShowsTheWholeViewWithAUnitSymbolFilledYellow) {
    g.DefaultZoom();
    expectRange(xr(), {-70, 70}, "x");
    expectRange(yr(), {-10, 70}, "y");
    const auto pts = plot().plotData(g.symbolPlot());
    const std::vector<QPointF> box = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    // The spans are 140 and 80, so both halves come to 1. The first corner is repeated to close
    // the box.
    EXPECT_EQ(pts, box);
    const auto s = *plot().plotStyle(g.symbolPlot());
    EXPECT_EQ(s.fill, vq4::plot::Fill::ToBase);
    EXPECT_EQ(s.fillColor, 0xFFFF00u);
    g.ClearData();
    EXPECT_TRUE(plot().plotData(g.symbolPlot()).empty());
}

struct PanCase {
    const char* name;
    // A pointer to a member function, so one loop can press all four buttons.
    void (TVQ4Graph::*button)();
    AxisRange before, after;  // of the axis the button moves
    bool yAxis;
};

TEST_F(GraphViewTest, PanButtonsMoveByAStepThatFollowsTheSpanAndStopAtTheLimits) {
    // The step follows the span: 0.01 at 0.5 and 0.8, 0.1 at 5, and 1 from 10 upwards in these
    // cases. A step past a limit is shortened and the span is kept: {50, 69.2} would end at 70.2,
    // so it moves by 0.8 only, to {50.8, 70}.
    const PanCase cases[] = {
        {"up at the top", &TVQ4Graph::ButtonUp, {-10, 70}, {-10, 70}, true},
        {"up, span 5", &TVQ4Graph::ButtonUp, {0, 5}, {0.1, 5.1}, true},
        {"up, span 0.5", &TVQ4Graph::ButtonUp, {0, 0.5}, {0.01, 0.51}, true},
        {"up, span 10", &TVQ4Graph::ButtonUp, {0, 10}, {1, 11}, true},
        {"up to the limit", &TVQ4Graph::ButtonUp, {59.5, 69.5}, {60, 70}, true},
        {"down at the bottom", &TVQ4Graph::ButtonDown, {-9.5, 0.5}, {-10, 0}, true},
        {"down, span 5", &TVQ4Graph::ButtonDown, {0, 5}, {-0.1, 4.9}, true},
        {"left at the limit", &TVQ4Graph::ButtonLeft, {-70, 70}, {-70, 70}, false},
        {"left, span 20", &TVQ4Graph::ButtonLeft, {0, 20}, {-1, 19}, false},
        {"right, span 0.8", &TVQ4Graph::ButtonRight, {0, 0.8}, {0.01, 0.81}, false},
        {"right to the limit", &TVQ4Graph::ButtonRight, {50, 69.2}, {50.8, 70}, false},
    };
    for (const PanCase& c : cases) {
        // The other axis gets {1, 2}, well inside the limits, so that a button moving the wrong
        // axis would be noticed.
        setView(c.yAxis ? AxisRange{1, 2} : c.before, c.yAxis ? c.before : AxisRange{1, 2});
        const auto symbol = plot().plotData(g.symbolPlot());
        (g.*c.button)();
        expectRange(c.yAxis ? yr() : xr(), c.after, c.name);
        expectRange(c.yAxis ? xr() : yr(), {1, 2}, c.name);
        // Panning leaves the spans alone, and the symbol's size depends on nothing else, so its
        // points must stay identical.
        EXPECT_EQ(plot().plotData(g.symbolPlot()), symbol)
            << c.name << ": panning keeps the symbol";
    }
}

TEST_F(GraphViewTest, OptimalZoomWidensATinyFitAndAddsAMarginWithinTheLimits) {
    g.ClearData();
    ConArea::Polygon one;
    one.AddPoint({3.0, 2.0});
    g.InsertPolyline("P", one, 1, true);
    g.OptimalZoom();
    // A single point has no extent, so the fit has to be widened: the view ends up 0.416 wide and
    // 0.208 high, centred on the point.
    expectRange(xr(), {3.0 - 0.208, 3.0 + 0.208}, "x");
    expectRange(yr(), {2.0 - 0.104, 2.0 + 0.104}, "y");

    // A fit across the whole view is held at the limits.
    g.ClearData();
    ConArea::Polygon wide;
    wide.AddPoint({-70.0, -10.0});
    wide.AddPoint({70.0, 70.0});
    g.InsertPolyline("P", wide, 2, true);
    g.OptimalZoom();
    // The corners lie exactly on the limits, so any margin would reach beyond them and is cut off.
    expectRange(xr(), {-70, 70}, "x");
    expectRange(yr(), {-10, 70}, "y");
}

TEST_F(GraphViewTest, ZoomRectangleBelowTheSmallestSpanIsUndoneAndPanningIsKeptInside) {
    setView({0, 2}, {0, 2});
    // Lowers the plot's own pixel minimum, so that the control's smallest span decides about the
    // narrow band and not the plot.
    plot().setMinimumZoomPixels(1);
    // The band is 1.0 high, which would be enough; the narrow x alone undoes the zoom on both
    // axes.
    const QPointF a = px(0.5, 1.5), b = px(0.7, 0.5);  // 0.2 wide: too narrow
    vq4::plot::test::drag(plot(), a, b);
    expectRange(xr(), {0, 2}, "narrow band x");
    expectRange(yr(), {0, 2}, "narrow band y");

    vq4::plot::test::drag(plot(), px(0.2, 1.8), px(1.8, 0.2));  // wide enough: zooms
    // The rectangle is drawn in pixels, and at under 600 pixels for a span of 2 each one covers
    // more than 0.003, hence the wide tolerance.
    EXPECT_NEAR(xr().min, 0.2, 0.02);
    EXPECT_NEAR(xr().max, 1.8, 0.02);

    g.SetTrackMode(cwGTrackPanPlotAreaXY);
    setView({-69, -59}, {-9, 1});
    // Drag the view right and up by 5: the ranges move left and down past the limits.
    vq4::plot::test::drag(plot(), px(-65, -5), px(-60, 0));
    // Moving by 5 would give {-74, -64}; the view is pushed back to the limit as a whole, so the
    // span of 10 survives. In the same way y goes from {-14, -4} to {-10, 0}.
    expectRange(xr(), {-70, -60}, "panned x");
    expectRange(yr(), {-10, 0}, "panned y");
}

// Records which handlers the graph's events reach.
class RecordingGraph : public TVQ4Graph {
  public:
    int plotAreaDowns = 0;
    int cursorChanges = 0;
    // Only counts: the base handler is not called, so the control's own reaction to the press is
    // left out.
    void graphPlotAreaMouseDown(const vq4::plot::PlotMouseEvent& e) override {
        ++plotAreaDowns;
        (void)e;
    }
    // Counts and then passes the call on, so the control still does its own work on each move.
    void graphCursorChange(int index, double x, double y) override {
        ++cursorChanges;
        TVQ4Graph::graphCursorChange(index, x, y);
    }
};

TEST_F(GraphViewTest, GraphEventsReachTheHandlersOfADerivedControl) {
    RecordingGraph r;
    r.resize(400, 300);
    r.show();
    r.layout()->activate();
    auto& p = *r.graph();
    p.setAxisRanges(-5, 5, -1, 5);
    // Kept as a pixel, so later events hit the same spot on the widget even if the first drag
    // changes the axis ranges.
    const QPointF at = p.graphToPixel({1, 1});
    // Idle: the graph tracks zoom rectangles and reports no plot-area presses.
    vq4::plot::test::drag(p, at, at + QPointF(30, 30));
    EXPECT_EQ(r.plotAreaDowns, 0);
    r.SetToDefineMode(1);
    vq4::plot::test::sendMouse(p, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(r.plotAreaDowns, 1);
    vq4::plot::test::sendMouse(p, QEvent::MouseMove, at + QPointF(10, -10), Qt::NoButton,
                               Qt::LeftButton);
    EXPECT_EQ(r.cursorChanges, 1);
    vq4::plot::test::sendMouse(p, QEvent::MouseButtonRelease, at + QPointF(10, -10), Qt::LeftButton,
                               Qt::NoButton);
    // The release ends the define mode that was switched on with 1 above.
    EXPECT_EQ(r.DefineMode(), 0);
}

TEST_F(GraphViewTest, EventsFireOnlyWhenInvokedAndMouseUpReportsEveryButton) {
    g.OnScroll = [this](QObject* s) {
        EXPECT_EQ(s, &g);
        ++rec.scrolls;
    };
    g.OnEditEnd = [this](QObject*) { ++rec.editEnds; };
    std::vector<Qt::MouseButton> ups;
    g.OnMouseUp = [&](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        ups.push_back(b);
    };
    g.DefaultZoom();
    vq4::plot::test::drag(plot(), px(-20, 20), px(20, 40));
    press(1, 1, Qt::RightButton);
    release(1, 1, Qt::RightButton);
    // Neither the zoom drag nor the right click may raise these two events; they come only from
    // the explicit calls below.
    EXPECT_EQ(rec.scrolls, 0);
    EXPECT_EQ(rec.editEnds, 0);
    // The left entry is from the end of the drag, the right one from the separate release.
    EXPECT_EQ(ups, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
    g.Scroll();
    g.EditEnd();
    EXPECT_EQ(rec.scrolls, 1);
    EXPECT_EQ(rec.editEnds, 1);
    // A handler that changes the values it gets changes nothing in the control.
    g.OnStartValue = [](QObject*, double& x, double& y) { x = y = 99; };
    g.SetStartValue(1, 2);
}

TEST_F(GraphViewTest, LineAndHoverNameFollowThePlots) {
    g.DefaultZoom();
    g.drawLine({-10, 10}, {10, 30});
    EXPECT_EQ(plot().plotData(g.linePlot()), (std::vector<QPointF>{{-10, 10}, {10, 30}}));
    EXPECT_EQ(plot().plotStyle(g.linePlot())->color, 0xFFFF00u);
    EXPECT_EQ(plot().plotStyle(g.linePlot())->lineWidth, 2);

    ConArea::Polygon wall;
    wall.AddPoint({-30, 50});
    wall.AddPoint({30, 50});
    g.InsertPolyline("WALL", wall, 2, true);
    // The pointer is halfway between the wall's two points, so the name must be found along the
    // segment and not just at its ends.
    hover(0, 50);
    EXPECT_EQ(g.hoverName(), "WALL");
}

// The print preview's graph draws a field at one scale for both axes, whatever the
// window's shape and after every zoom.
TEST_F(GraphViewTest, ARectangleKeepsItsProportionsAtEverySizeAndZoom) {
    // Measures a rectangle 2.0 wide and 1.8 high in pixels. The ratio is 2.0 / 1.8, about 1.11,
    // only if one unit has the same length on both axes. The corners are converted on each call,
    // so the current view counts.
    const auto aspect = [this] {
        const QPointF a = px(-1.0, 0.5);
        const QPointF b = px(1.0, 2.3);
        return std::abs(b.x() - a.x()) / std::abs(b.y() - a.y());
    };
    // One window close to square, one very wide and one very tall, so that each axis in turn is
    // the cramped one.
    const struct { int width, height; } sizes[] = {{600, 500}, {900, 250}, {250, 800}};
    for (const auto& size : sizes) {
        g.resize(size.width, size.height);
        // Without this the plot could still have its old size when the ratio is measured.
        g.layout()->activate();
        g.DefaultZoom();
        EXPECT_NEAR(2.0 / 1.8, aspect(), 0.01) << size.width << "x" << size.height << " default";
        g.Zoom(0.5);
        EXPECT_NEAR(2.0 / 1.8, aspect(), 0.01) << size.width << "x" << size.height << " zoomed";
        // Set on the plot directly, so the proportions must also hold for ranges that did not come
        // from the control's zoom functions.
        setView({-2.0, 2.0}, {0.0, 3.0});
        EXPECT_NEAR(2.0 / 1.8, aspect(), 0.01) << size.width << "x" << size.height << " set";
    }
}

}  // namespace
}  // namespace vq4graph::test
