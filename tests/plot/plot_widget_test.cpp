// Plots as handles: lifecycle, z-order, attributes and how they look in the picture.

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "plot_test_support.h"

namespace vq4::plot {
namespace {

using test::PlotFixtureBase;

// Drives a plot widget through its public calls and checks each outcome in one of two ways: by
// reading back handles, data and styles, or by rendering the widget and sampling colours at graph
// coordinates. Three fixtures share one base, which supplies the widget w and the drawing helpers;
// googletest builds a new fixture for each test, so nothing passes from one test to the next. Most
// picture checks place shapes so that a single sampled point tells which plot was drawn there, and
// black there means that none was.
class Plots : public PlotFixtureBase, public ::testing::Test {};

TEST_F(Plots, HandlesArePositiveUniqueAndDieWithTheirPlot) {
    const double x[] = {0, 1};
    const double y[] = {0, 1};
    std::set<int> seen;
    // A braced list is evaluated from left to right, so the handles stand in creation order, which
    // the comparison with plotHandles() below relies on. Index 1 is the polygon and index 4 the
    // arc.
    std::vector<int> handles = {w.addXY(x, y), w.addPolygon(x, y, 0xFF0000, kTransparent),
                                w.addLine({0, 0}, {1, 1}, 0x00FF00),
                                w.addRectangle({0, 0}, {1, 1}, 0xFF0000, kTransparent),
                                w.addArc({-1, -1}, {1, 1}, 0, 180, 0xFF0000, kTransparent)};
    for (int h : handles) {
        EXPECT_GT(h, 0);
        // insert() reports false in second when the value is already in the set, which catches a
        // handle given out twice.
        EXPECT_TRUE(seen.insert(h).second);
    }
    EXPECT_EQ(w.plotHandles(), handles);
    EXPECT_EQ(w.plotKind(handles[4]), PlotKind::Arc);

    EXPECT_TRUE(w.deletePlot(handles[1]));
    EXPECT_FALSE(w.deletePlot(handles[1]));
    EXPECT_FALSE(w.hasPlot(handles[1]));
    // Every operation on a dead handle is refused and touches nothing else.
    EXPECT_FALSE(w.setPlotColor(handles[1], 0x123456));
    EXPECT_FALSE(w.setPlotVisible(handles[1], false));
    EXPECT_FALSE(w.bringToFront(handles[1]));
    EXPECT_FALSE(w.setPlotData(handles[1], x, y));
    EXPECT_FALSE(w.plotStyle(handles[1]).has_value());
    // 0 is what the add calls return when they refuse, so it must never count as a plot.
    EXPECT_FALSE(w.deletePlot(0));
    EXPECT_EQ(w.plotCount(), 4);

    // A new plot never takes the handle of a deleted one, so a stale handle stays dead.
    const int fresh = w.addXY(x, y);
    // The set still holds the deleted polygon's handle, so reusing that one fails here too, not
    // only a clash with a living plot.
    EXPECT_EQ(seen.count(fresh), 0u);

    w.deleteAllPlots();
    EXPECT_EQ(w.plotCount(), 0);
    for (int h : handles) EXPECT_FALSE(w.hasPlot(h));
}

// Deleted plots lend their storage to the next ones (a live frame deletes and adds its runs):
// a new plot of every kind starts as if none had been there before.
TEST_F(Plots, ANewPlotKeepsNothingOfADeletedOne) {
    // The old plot has five points and each new one two, so leftover points would show in the
    // comparison of plotData().
    const double x[] = {1, 2, 3, 4, 5};
    const double y[] = {5, 4, 3, 2, 1};
    const double shortX[] = {-1, 1};
    const double shortY[] = {3, 4};
    struct Case {
        const char* what;
        // Adding is deferred to a call, because the new plot must come into being only after the
        // old one has been deleted inside the loop.
        std::function<int()> add;
        PlotKind kind;
        // The points expected back from plotData(); for a line, a rectangle and an arc they are
        // the two points given, in the same order.
        std::vector<QPointF> points;
    };
    // Only the colour is set. The other fields keep their defaults, so a width of 5 or a live flag
    // found later can only come from the deleted plot.
    PlotStyle given;
    given.color = 0x00FF00;
    const std::vector<Case> cases = {
        {"xy", [&] { return w.addXY(shortX, shortY, given); }, PlotKind::XY, {{-1, 3}, {1, 4}}},
        {"polygon",
         [&] { return w.addPolygon(shortX, shortY, given); },
         PlotKind::Polygon,
         {{-1, 3}, {1, 4}}},
        {"line",
         [&] {
             return w.addLine({0, 1}, {2, 3}, given);
         },
         PlotKind::Line,
         {{0, 1}, {2, 3}}},
        {"rectangle",
         [&] {
             return w.addRectangle({0, 1}, {2, 3}, given);
         },
         PlotKind::Rectangle,
         {{0, 1}, {2, 3}}},
        {"arc",
         [&] {
             return w.addArc({0, 1}, {2, 3}, 10, 90, given);
         },
         PlotKind::Arc,
         {{0, 1}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlotStyle old;
        old.color = 0xFF0000;
        old.lineWidth = 5;
        old.live = true;
        const int gone = w.addXY(x, y, old);
        w.setPlotName(gone, "old");
        w.setPlotVisible(gone, false);
        ASSERT_TRUE(w.deletePlot(gone));
        const int h = c.add();
        ASSERT_GT(h, 0);
        EXPECT_NE(h, gone);
        EXPECT_FALSE(w.hasPlot(gone));
        EXPECT_EQ(w.plotKind(h), c.kind);
        EXPECT_EQ(w.plotData(h), c.points);
        EXPECT_TRUE(w.isPlotVisible(h));
        EXPECT_TRUE(w.plotName(h).isEmpty());
        // The lookup by name must forget the deleted plot as well, and must not find the new one
        // under the old name.
        EXPECT_EQ(w.findPlot("old"), 0);
        EXPECT_EQ(w.plotStyle(h)->color, 0x00FF00u);
        EXPECT_FALSE(w.plotStyle(h)->live);
        EXPECT_EQ(w.plotStyle(h)->lineWidth, PlotStyle().lineWidth);
        // Deleting the new plot lets the next round start from an empty widget, and the final
        // count of 0 depends on it.
        EXPECT_TRUE(w.deletePlot(h));
    }
    EXPECT_EQ(w.plotCount(), 0);
}

TEST_F(Plots, MismatchedInputIsRefusedWithoutAPlot) {
    const double x[] = {0, 1, 2};
    const double y[] = {0, 1};
    EXPECT_EQ(w.addXY(x, y), 0);
    EXPECT_EQ(w.addPolygon(x, y, 0xFF0000, 0xFF0000), 0);
    EXPECT_EQ(w.addArc({0, 0}, {1, 1}, NAN, 90, 0xFF0000, kTransparent), 0);
    EXPECT_EQ(w.plotCount(), 0);
    // The span takes only the first two of the three x values, so the lengths match and a valid
    // plot exists for the refused replacement below.
    const int h = w.addXY(std::span<const double>(x, 2), y);
    EXPECT_FALSE(w.setPlotData(h, x, y));
    // A refused replacement leaves the old two points in place rather than clearing or cutting
    // them.
    EXPECT_EQ(w.plotData(h).size(), 2u);
}

TEST_F(Plots, DataIsReplacedAndClearedWithoutLosingThePlace) {
    const int bottom = w.addRectangle({-2, 8}, {2, 12}, 0x0000FF, 0x0000FF);
    // This rectangle starts off to the side, so the blue one shows at (0, 10) although it is lower
    // in the order.
    const int top = w.addRectangle({-9, 1}, {-8, 2}, 0xFF0000, 0xFF0000);
    EXPECT_EQ(at({0, 10}), 0x0000FFu);

    // Two points replace the rectangle's corners; the new box from (-3, 7) to (3, 13) covers (0,
    // 10).
    const QPointF moved[] = {{-3, 7}, {3, 13}};
    ASSERT_TRUE(w.setPlotData(top, moved));
    EXPECT_EQ(at({0, 10}), 0xFF0000u);  // replaced data keeps the top place
    EXPECT_EQ(at({-8.5, 1.5}), 0x000000u);

    // Clearing empties the data but keeps the plots and their handles; with no point left,
    // dataBounds() has no value.
    w.clearAllPlotData();
    EXPECT_EQ(w.plotCount(), 2);
    EXPECT_TRUE(w.plotData(bottom).empty());
    EXPECT_FALSE(w.dataBounds().has_value());
    EXPECT_EQ(at({0, 10}), 0x000000u);
}

TEST_F(Plots, ZOrderFollowsCreationFrontAndBackAndVisibility) {
    // The three rectangles are nested around (0, 10), so the colour at that one point tells which
    // visible plot is on top.
    const int red = w.addRectangle({-4, 6}, {4, 14}, 0xFF0000, 0xFF0000);
    const int green = w.addRectangle({-3, 7}, {3, 13}, 0x00FF00, 0x00FF00);
    const int blue = w.addRectangle({-2, 8}, {2, 12}, 0x0000FF, 0x0000FF);
    const QPointF centre(0, 10);
    EXPECT_EQ(at(centre), 0x0000FFu);

    ASSERT_TRUE(w.bringToFront(red));
    EXPECT_EQ(at(centre), 0xFF0000u);
    // plotHandles() lists from back to front: the raised plot comes last, and after sendToBack()
    // it comes first.
    EXPECT_EQ(w.plotHandles(), (std::vector<int>{green, blue, red}));

    ASSERT_TRUE(w.sendToBack(red));
    EXPECT_EQ(w.plotHandles(), (std::vector<int>{red, green, blue}));
    EXPECT_EQ(at(centre), 0x0000FFu);

    // Hiding keeps the place in the order. With red, green, blue from back to front, hiding blue
    // shows green, deleting green shows red, and showing blue again puts it back on top.
    w.setPlotVisible(blue, false);
    EXPECT_FALSE(w.isPlotVisible(blue));
    EXPECT_EQ(at(centre), 0x00FF00u);
    w.deletePlot(green);
    EXPECT_EQ(at(centre), 0xFF0000u);
    w.setPlotVisible(blue, true);
    EXPECT_EQ(at(centre), 0x0000FFu);

    // Replotting a field puts it on top: delete and add again, as the display records do.
    w.deletePlot(red);
    w.addRectangle({-4, 6}, {4, 14}, 0xFF0000, 0xFF0000);
    EXPECT_EQ(at(centre), 0xFF0000u);
}

TEST_F(Plots, AttributesChangeAnExistingPlot) {
    const int h = w.addLine({-8, 10}, {8, 10}, 0xFFFF00);
    const QPointF onLine(0, 10);
    // The offset is applied in pixels and converted back, so the point lies two pixels beside the
    // line whatever the axis scale. The default width must not reach it, while a width of 6
    // extends three pixels to either side and does.
    const QPointF nearLine = w.pixelToGraph(w.graphToPixel(onLine) + QPointF(0, 2.0));
    EXPECT_TRUE(near(onLine, 0xFFFF00));
    EXPECT_EQ(at(nearLine), 0x000000u);

    ASSERT_TRUE(w.setPlotLineWidth(h, 6));
    EXPECT_EQ(at(nearLine), 0xFFFF00u);
    ASSERT_TRUE(w.setPlotColor(h, 0x00FFFF));
    EXPECT_EQ(at(onLine), 0x00FFFFu);
    EXPECT_EQ(w.plotStyle(h)->color, 0x00FFFFu);
    ASSERT_TRUE(w.setPlotLineStyle(h, LineStyle::None));
    EXPECT_FALSE(near(onLine, 0x00FFFF));

    ASSERT_TRUE(w.setPlotName(h, "PA1"));
    EXPECT_EQ(w.plotName(h), "PA1");
    EXPECT_EQ(w.findPlot("PA1"), h);
    EXPECT_EQ(w.findPlot("PA2"), 0);
}

TEST_F(Plots, PolygonsFilledOrTransparent) {
    const double x[] = {-6, 6, 0};
    const double y[] = {2, 2, 14};
    const int open = w.addPolygon(x, y, 0xFF0000, kTransparent);
    // At y = 6 the triangle spans x from -4 to 4, so this point is far from the frame and shows
    // the fill alone.
    const QPointF inside(0, 6);
    EXPECT_EQ(at(inside), 0x000000u);
    EXPECT_TRUE(near(QPointF(0, 2), 0xFF0000));  // the frame is drawn, closed along the base

    ASSERT_TRUE(w.setPlotFill(open, Fill::Closed, 0x808080));
    EXPECT_EQ(at(inside), 0x808080u);

    // The circle-definition rectangle and the scanner symbol: frame and fill colours apart.
    w.addRectangle({-9, 16}, {-5, 19}, 0x000000, 0xC0C0C0);
    EXPECT_EQ(at(QPointF(-7, 17.5)), 0xC0C0C0u);
}

TEST_F(Plots, FillToBaseClosesTheLineThroughTheBaseLine) {
    PlotStyle s;
    s.color = 0xC0C0C0;
    s.fill = Fill::ToBase;
    s.fillColor = 0x808080;
    s.baseValue = 0.0;
    // The path begins and ends on the base value 0, so closing it through the base adds no area.
    // At y = 6 the wedge spans x from -3 to 3 and holds (0, 6); (0, 12) lies above its top edge at
    // 8, and (6, 2) lies to its right.
    const QPointF wedge[] = {{0, 0}, {4, 8}, {-4, 8}, {0, 0}};
    w.addXY(wedge, s);
    EXPECT_EQ(at(QPointF(0, 6)), 0x808080u);
    EXPECT_EQ(at(QPointF(0, 12)), 0x000000u);
    EXPECT_EQ(at(QPointF(6, 2)), 0x000000u);
}

TEST_F(Plots, MarkersWithoutLineAndGapsAtNonFinitePoints) {
    PlotStyle markers;
    markers.color = 0x0000FF;
    markers.lineStyle = LineStyle::None;
    markers.pointStyle = PointStyle::SolidSquare;
    markers.pointSize = 7;
    const double x[] = {-5, 5};
    const double y[] = {10, 10};
    w.addXY(x, y, markers);
    EXPECT_EQ(at({-5, 10}), 0x0000FFu);
    // Halfway between the two markers nothing may be drawn, since the line style is None.
    EXPECT_EQ(at({0, 10}), 0x000000u);

    // A one-point plot shows only its marker.
    markers.lineStyle = LineStyle::Solid;
    const double one[] = {5};
    const double oneY[] = {4};
    w.addXY(one, oneY, markers);
    EXPECT_EQ(at({5, 4}), 0x0000FFu);

    PlotStyle line;
    line.color = 0xFFFF00;
    // The NaN splits the line into the runs -8 to -4 and 4 to 8; the samples at -6, 0 and 6 test
    // both runs and the gap.
    const double gx[] = {-8, -4, NAN, 4, 8};
    const double gy[] = {16, 16, 16, 16, 16};
    w.addXY(gx, gy, line);
    EXPECT_TRUE(near({-6, 16}, 0xFFFF00));
    EXPECT_FALSE(near({0, 16}, 0xFFFF00));  // no line across the gap
    EXPECT_TRUE(near({6, 16}, 0xFFFF00));

    // Far-off points do not stop the visible part from being drawn.
    const double fx[] = {-8, 1e300};
    const double fy[] = {18, 18};
    // The segment runs level from x = -8 to 1e300 and so passes x = 0. Its far end is beyond what
    // integer pixel coordinates can hold, yet the visible stretch must appear.
    w.addXY(fx, fy, line);
    EXPECT_TRUE(near({0, 18}, 0xFFFF00));
}

// Wide lines are filled as outlines of their own; they must cover the very pixels that a
// flat-capped, bevel-joined pen covers, for even and odd widths, open and closed.
TEST_F(Plots, WideLinesCoverWhatAPenCovers) {
    std::vector<QPointF> zigzag;
    for (int i = 0; i <= 60; ++i) {
        const double x = -9 + 0.3 * i;
        // The sine gives changing slopes and the alternating offset adds sharp corners, so many
        // different joins are compared. The values stay between 3.2 and 17.5.
        zigzag.emplace_back(x, 10 + 6 * std::sin(i * 0.7) + (i % 3 == 0 ? 1.5 : -0.8));
    }
    zigzag.emplace_back(zigzag.back());  // a repeated point has no direction
    const QPointF triangle[] = {{-6, 2}, {6, 3}, {0, 17}};
    for (int width : {2, 3, 4, 5}) {
        for (bool closed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "width " << width << (closed ? " closed" : ""));
            PlotStyle s;
            s.color = 0xFFFF00;
            s.lineWidth = width;
            // A vector and an array have no common type, so both branches are turned into spans
            // before the choice.
            const std::span<const QPointF> pts =
                closed ? std::span<const QPointF>(triangle) : std::span<const QPointF>(zigzag);
            const int h = closed ? w.addPolygon(pts, s) : w.addXY(pts, s);
            const QImage ours = shot();
            // With the plot gone, the next picture is the same widget without the line, on which
            // the reference pen then draws.
            w.deletePlot(h);

            QImage pen = shot();
            QPainter p(&pen);
            // The pen paints on a picture of the whole widget, so it is confined to the plot area.
            p.setClipRect(w.plotArea());
            QPen qpen(QColor(0xFFFF00), width);
            qpen.setCapStyle(Qt::FlatCap);
            qpen.setJoinStyle(Qt::BevelJoin);
            p.setPen(qpen);
            std::vector<QPointF> px;
            for (const QPointF& g : pts) px.push_back(w.graphToPixel(g));
            if (closed)
                p.drawPolygon(px.data(), int(px.size()));
            else
                p.drawPolyline(px.data(), int(px.size()));
            // Painting must be finished before the image's pixels are read.
            p.end();

            int lit = 0;
            int differ = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x) {
                    lit += pen.pixel(x, y) != QColor(Qt::black).rgb();
                    differ += ours.pixel(x, y) != pen.pixel(x, y);
                }
            EXPECT_GT(lit, 200);
            // Integer division sets the tolerance: 1000 lit pixels allow 2 differing ones, and
            // fewer than 500 would allow none.
            EXPECT_LE(differ, lit / 500);
        }
    }
}

// Pairs an axis direction with the start angle that puts the half disc over positive y in that
// direction.
struct ArcCase {
    bool yReversed;
    double start;
};

class Arcs : public PlotFixtureBase, public ::testing::TestWithParam<ArcCase> {};

// Arc angles turn on the screen: a graph shown upside down needs 180 to fill its front half.
TEST_P(Arcs, FrontHalfFollowsScreenAngles) {
    const ArcCase c = GetParam();
    w.setAxisRanges(-5, 5, -5, 5);
    w.setAxisReversed(Axis::Y, c.yReversed);
    // The corners enclose a circle of radius 4 around the origin, and 180 is the sweep, not the
    // end angle. With y upwards, a start of 0 fills the upper half of the screen; with y reversed,
    // positive y lies in the lower half, which a start of 180 fills. The samples at y = 2 and y =
    // -2 both lie inside the circle.
    w.addArc({4, 4}, {-4, -4}, c.start, 180, 0xFF3333, 0xFF3333);
    EXPECT_EQ(at({0, 2}), 0xFF3333u);
    EXPECT_EQ(at({0, -2}), 0x000000u);
}

INSTANTIATE_TEST_SUITE_P(Orientation, Arcs,
                         ::testing::Values(ArcCase{false, 0}, ArcCase{true, 180}));

TEST_F(Plots, PlotAtFindsTheTopmostHit) {
    const int line = w.addLine({-8, 5}, {8, 5}, 0xFFFF00);
    const int box = w.addRectangle({-2, 3}, {2, 7}, 0xFF0000, 0xFF0000);
    const int frame = w.addRectangle({5, 12}, {9, 18}, 0x00FF00, kTransparent);
    w.setPlotName(box, "RCS1");

    // The box was added after the line and covers it here, so it is the one found.
    EXPECT_EQ(w.plotAt(w.graphToPixel({0, 5})), box);
    // Two pixels beside the line still count as a hit, so the pointer need not be exactly on it.
    EXPECT_EQ(w.plotAt(w.graphToPixel({-6, 5}) + QPointF(0, 2)), line);
    EXPECT_EQ(w.plotAt(w.graphToPixel({5, 15}) + QPointF(1, 0)), frame);
    EXPECT_EQ(w.plotAt(w.graphToPixel({7, 15})), 0);  // inside an unfilled frame
    EXPECT_EQ(w.plotAt(w.graphToPixel({-6, 15})), 0);
    w.setPlotVisible(box, false);
    // A hidden plot is passed over, and the line beneath it is found at the same point.
    EXPECT_EQ(w.plotAt(w.graphToPixel({0, 5})), line);
}

TEST_F(Plots, ColoursAreKeptAsGiven) {
    w.setPlotAreaColor(0x123456);
    w.setBackgroundColor(0xFEDCBA);
    w.setGridColor(0xA0A0A0);
    EXPECT_EQ(w.plotAreaColor(), 0x123456u);
    EXPECT_EQ(w.backgroundColor(), 0xFEDCBAu);
    EXPECT_EQ(w.gridColor(), 0xA0A0A0u);
    const QImage img = shot();
    EXPECT_EQ(test::pixelAt(img, w.plotArea().center()), 0x123456u);
    // The top right corner pixel of the widget lies outside the plot area and shows the background
    // colour.
    EXPECT_EQ(test::pixelAt(img, QPointF(w.width() - 1, 0)), 0xFEDCBAu);

    // The grid lies on the major ticks, under the plots.
    w.setGridVisible(true);
    w.setAxisRanges(-10, 10, 0, 20);
    bool gridSeen = false;
    const QImage grid = shot();
    const int row = int(w.graphToPixel({0, 10}).y());
    // Scanning the full width of one row finds a grid line without the test having to know where
    // the ticks fall.
    for (int x = w.plotArea().left(); x <= w.plotArea().right(); ++x)
        gridSeen = gridSeen || test::colourNear(grid, QPointF(x, row), 0xA0A0A0);
    EXPECT_TRUE(gridSeen);
}

class Cursors : public PlotFixtureBase, public ::testing::Test {};

TEST_F(Cursors, PositionStyleAndVisibility) {
    EXPECT_EQ(w.activeCursor(), 0);
    CursorStyle style;
    style.color = 0x0000FF;
    style.crossHair = CrossHair::FullCross;
    const int c = w.addCursor(style);
    // Cursors are numbered from 1 and the first one added becomes active at once; 0 stands for no
    // active cursor.
    EXPECT_EQ(c, 1);
    EXPECT_EQ(w.activeCursor(), 1);
    EXPECT_FALSE(w.setCursorPosition(2, {0, 0}));
    EXPECT_FALSE(w.setCursorPosition(c, {NAN, 0}));

    // A program-set position is kept even outside the view (it is read back as written).
    ASSERT_TRUE(w.setCursorPosition(c, {25.0, -3.0}));
    EXPECT_EQ(*w.cursorPosition(c), QPointF(25.0, -3.0));

    ASSERT_TRUE(w.setCursorPosition(c, {3.0, 12.0}));
    const QRect area = w.plotArea();
    const double row = w.graphToPixel({3.0, 12.0}).y();
    // Two pixels from the left edge is far from the cursor's x = 3, so only a hair across the
    // whole area reaches it. The short cross must leave this point and still mark the position
    // itself.
    EXPECT_TRUE(test::colourNear(shot(), QPointF(area.left() + 2, row), 0x0000FF));

    ASSERT_TRUE(w.setCursorCrossHair(c, CrossHair::ShortCross));
    EXPECT_FALSE(test::colourNear(shot(), QPointF(area.left() + 2, row), 0x0000FF));
    EXPECT_TRUE(near({3.0, 12.0}, 0x0000FF));

    ASSERT_TRUE(w.setCursorVisible(c, false));
    EXPECT_FALSE(near({3.0, 12.0}, 0x0000FF));
    EXPECT_FALSE(w.cursorStyle(c)->visible);
    // A hidden cursor still accepts changes to its style, which are read back here without
    // drawing.
    ASSERT_TRUE(w.setCursorColor(c, 0xFF0000));
    EXPECT_EQ(w.cursorStyle(c)->color, 0xFF0000u);
}

}  // namespace
}  // namespace vq4::plot
