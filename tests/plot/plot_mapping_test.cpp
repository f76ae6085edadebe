// Mapping between graph coordinates and pixels, axis reversal, tick steps and axis scaling.
#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>
#include <cmath>

#include "plot/plot_ticks.h"
#include "plot/plot_transform.h"
#include "plot_test_support.h"
#include "support/drawn_texts.h"

namespace vq4::plot {
namespace {

using test::PlotFixtureBase;

struct CornerCase {
    bool xReversed;
    bool yReversed;
    // Where the graph point (xMin, yMin) lands in the area: 0 left/top, 1 right/bottom.
    int minCornerX;
    int minCornerY;
};

class TransformCorners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(TransformCorners, RangeEndsLandOnTheAreaEdgesAndRoundTrip) {
    const CornerCase c = GetParam();
    const QRectF area(10, 20, 300, 200);
    const PlotTransform t(area, {-70, 70}, {-10, 70}, c.xReversed, c.yReversed);

    const QPointF lowLow = t.toPixel({-70, -10});
    const QPointF highHigh = t.toPixel({70, 70});
    EXPECT_DOUBLE_EQ(lowLow.x(), c.minCornerX ? area.right() : area.left());
    EXPECT_DOUBLE_EQ(lowLow.y(), c.minCornerY ? area.bottom() : area.top());
    EXPECT_DOUBLE_EQ(highHigh.x(), c.minCornerX ? area.left() : area.right());
    EXPECT_DOUBLE_EQ(highHigh.y(), c.minCornerY ? area.top() : area.bottom());

    for (const QPointF g : {QPointF(0, 0), QPointF(-3.25, 12.5), QPointF(69.9, -9.9)}) {
        const QPointF back = t.toGraph(t.toPixel(g));
        EXPECT_NEAR(back.x(), g.x(), 1e-9);
        EXPECT_NEAR(back.y(), g.y(), 1e-9);
    }
    EXPECT_DOUBLE_EQ(t.unitsPerPixelX(), 140.0 / 300.0);
    EXPECT_DOUBLE_EQ(t.unitsPerPixelY(), 80.0 / 200.0);
}

INSTANTIATE_TEST_SUITE_P(AllReversals, TransformCorners,
                         ::testing::Values(CornerCase{false, false, 0, 1},  // min at bottom left
                                           CornerCase{true, false, 1, 1},
                                           CornerCase{false, true, 0, 0},
                                           CornerCase{true, true, 1, 0}));

TEST(PlotTransform, DegenerateRangesStayUsable) {
    const PlotTransform t(QRectF(0, 0, 100, 100), {5, 5}, {NAN, 1}, false, false);
    EXPECT_TRUE(std::isfinite(t.toPixelX(5)));
    EXPECT_DOUBLE_EQ(t.toPixelX(5), 50.0);  // one unit around the single value
    EXPECT_TRUE(std::isfinite(t.toPixelY(0.5)));
    // A swapped range is the same range.
    const PlotTransform swapped(QRectF(0, 0, 100, 100), {10, 0}, {0, 1}, false, false);
    EXPECT_DOUBLE_EQ(swapped.toPixelX(0), 0.0);
    EXPECT_DOUBLE_EQ(swapped.toPixelX(10), 100.0);
}

struct TickCase {
    double lo, hi, target;
    double first, step;
    int count, decimals;
};

class Ticks : public ::testing::TestWithParam<TickCase> {};

TEST_P(Ticks, NiceStepsCoverTheRange) {
    const TickCase c = GetParam();
    const TickSet t = computeTicks(c.lo, c.hi, c.target);
    EXPECT_NEAR(t.first, c.first, 1e-12);
    EXPECT_NEAR(t.step, c.step, 1e-12);
    EXPECT_EQ(t.count, c.count);
    EXPECT_EQ(t.decimals, c.decimals);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Ticks,
    ::testing::Values(TickCase{0, 10, 5, 0, 2, 6, 0}, TickCase{-70, 70, 10, -60, 20, 7, 0},
                      TickCase{0, 1, 4, 0, 0.5, 3, 1}, TickCase{-10, 70, 8, -10, 10, 9, 0},
                      TickCase{0.001, 0.002, 5, 0.001, 0.0002, 6, 4},
                      TickCase{-0.35, 4, 10, 0, 0.5, 9, 1}, TickCase{5, 5, 5, 0, 1, 0, 0}));

TEST(Ticks, ZeroIsNeverPrintedAsRoundingDust) {
    const TickSet t = computeTicks(-0.3, 0.3, 6);
    bool sawZero = false;
    for (int i = 0; i < t.count; ++i) {
        if (std::abs(t.at(i)) < t.step / 2) {
            EXPECT_EQ(t.at(i), 0.0);
            EXPECT_FALSE(std::signbit(t.at(i)));
            sawZero = true;
        }
    }
    EXPECT_TRUE(sawZero);
}

class WidgetMapping : public PlotFixtureBase, public ::testing::TestWithParam<CornerCase> {};

// The painted picture and the mapping functions agree for every reversal: a small box drawn
// near one corner of the graph shows there and not at the mirrored place.
TEST_P(WidgetMapping, PaintingFollowsTheMapping) {
    const CornerCase c = GetParam();
    w.setAxisReversed(Axis::X, c.xReversed);
    w.setAxisReversed(Axis::Y, c.yReversed);
    w.addRectangle({6, 15}, {9, 19}, 0xFF0000, 0xFF0000);

    const QRect area = w.plotArea();
    const QPointF lowLow = w.graphToPixel({-10, 0});
    EXPECT_NEAR(lowLow.x(), c.minCornerX ? area.right() : area.left(), 1e-9);
    EXPECT_NEAR(lowLow.y(), c.minCornerY ? area.bottom() : area.top(), 1e-9);

    EXPECT_EQ(at({7.5, 17}), 0xFF0000u);
    EXPECT_EQ(at({-7.5, 17}), 0x000000u);
    EXPECT_EQ(at({7.5, 3}), 0x000000u);

    const QPointF g = w.pixelToGraph(w.graphToPixel({2.5, 7.5}));
    EXPECT_NEAR(g.x(), 2.5, 1e-9);
    EXPECT_NEAR(g.y(), 7.5, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(AllReversals, WidgetMapping,
                         ::testing::Values(CornerCase{false, false, 0, 1},
                                           CornerCase{true, false, 1, 1},
                                           CornerCase{false, true, 0, 0},
                                           CornerCase{true, true, 1, 0}));

class Scaling : public PlotFixtureBase, public ::testing::Test {};

// The room for the tick labels is kept between frames: a new font must still move the edges.
TEST_F(Scaling, PlotAreaFollowsTheFontOfTheLabels) {
    w.setTickLabelsVisible(true);
    const QRect before = w.plotArea();
    QFont big = w.font();
    big.setPointSizeF(big.pointSizeF() * 2);
    w.setFont(big);
    const QRect larger = w.plotArea();
    EXPECT_GT(larger.left(), before.left());
    EXPECT_LT(larger.bottom(), before.bottom());
    w.setFont(QFont());
    w.setFont(big);
    EXPECT_EQ(w.plotArea(), larger);
    w.setTickLabelsVisible(false);
    EXPECT_LT(w.plotArea().left(), before.left());
}

// Room kept beside the plot area for controls over the graph: each edge keeps the larger of
// the labels' room and the room asked for, and the mapping and painting follow the area.
TEST_F(Scaling, MinimumMarginsKeepRoomBesideThePlotArea) {
    for (bool labels : {true, false}) {
        SCOPED_TRACE(labels);
        w.setTickLabelsVisible(labels);
        w.setMinimumPlotMargins(QMargins());
        const QRect own = w.plotArea();
        w.setMinimumPlotMargins(QMargins(1, 0, 90, 0));
        const QRect area = w.plotArea();
        EXPECT_EQ(w.width() - 1 - 90, area.right());
        EXPECT_EQ(own.left(), area.left()) << "the labels need more than one pixel";
        EXPECT_EQ(own.top(), area.top());
        EXPECT_EQ(own.bottom(), area.bottom());
        EXPECT_NEAR(w.graphToPixel({10, 0}).x(), area.right(), 1e-9);
        // Nothing of the plot is painted in the room kept free.
        w.setPlotAreaColor(0x00FF00);
        const QImage picture = shot();
        EXPECT_EQ(test::pixelAt(picture, QPointF(area.right() + 20, area.center().y())),
                  w.backgroundColor());
        EXPECT_EQ(test::pixelAt(picture, QPointF(area.right() - 2, area.center().y())), 0x00FF00u);
    }
}

// The tick labels as the widget writes them, left to right and then bottom to top.
QStringList tickLabels(const PlotWidget& w) {
    vq4test::DrawnTexts device(w.width(), w.height());
    QPainter painter(&device);
    w.paintTo(painter, w.rect());
    painter.end();
    return device.texts();
}

// The labels are drawn with the separator of the operator's language; the labels of the last
// frame are kept, so a new separator must renew them although the ticks stay.
TEST_F(Scaling, TickLabelsUseTheDecimalSeparatorSet) {
    w.setTickLabelsVisible(true);
    w.setTickLabelDecimals(1);
    EXPECT_EQ(w.decimalSeparator(), QChar('.'));
    const QStringList point = tickLabels(w);
    ASSERT_TRUE(point.contains("-10.0")) << point.join(' ').toStdString();
    EXPECT_TRUE(point.contains("20.0")) << point.join(' ').toStdString();

    w.setDecimalSeparator(',');
    EXPECT_EQ(w.decimalSeparator(), QChar(','));
    const QStringList comma = tickLabels(w);
    ASSERT_EQ(comma.size(), point.size());
    for (int i = 0; i < point.size(); ++i)
        EXPECT_EQ(comma[i].toStdString(), QString(point[i]).replace('.', ',').toStdString());

    // Labels of whole numbers carry no separator at all.
    w.setTickLabelDecimals(0);
    for (const QString& text : tickLabels(w))
        EXPECT_FALSE(text.contains(',')) << text.toStdString();

    w.setTickLabelDecimals(1);
    w.setDecimalSeparator('.');
    EXPECT_EQ(tickLabels(w), point);
}

TEST_F(Scaling, RangesAreSwappedAndNonFiniteRefused) {
    EXPECT_TRUE(w.setAxisRange(Axis::X, 5, -5));
    EXPECT_EQ(w.axisRange(Axis::X), (AxisRange{-5, 5}));
    EXPECT_FALSE(w.setAxisRange(Axis::X, 0, INFINITY));
    EXPECT_FALSE(w.setAxisRanges(0, 1, NAN, 2));
    EXPECT_EQ(w.axisRange(Axis::X), (AxisRange{-5, 5}));
    EXPECT_EQ(w.axisRange(Axis::Y), (AxisRange{0, 20}));
}

// One scale for both axes: the denser axis shows more than its range, centred on it, at every
// size of the area, with automatic scaling too; the range as set is kept. Off, the axes keep
// their own scales.
TEST_F(Scaling, EqualScaleWidensTheDenserAxisAroundItsCentre) {
    w.setAxisRanges(-4.0, 4.0, -0.35, 4.0);
    const QRectF area(10, 10, 400, 400);
    const PlotTransform plain(area, {-4.0, 4.0}, {-0.35, 4.0}, false, false);
    EXPECT_GT(plain.unitsPerPixelX() / plain.unitsPerPixelY(), 1.5) << "off: two scales";
    EXPECT_FALSE(w.equalScale());
    w.setEqualScale(true);
    for (const QSize size : {QSize(400, 400), QSize(900, 200), QSize(150, 700)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        w.resize(size);
        const PlotTransform t = w.transform();
        EXPECT_NEAR(t.unitsPerPixelX(), t.unitsPerPixelY(), 1e-9 * t.unitsPerPixelX());
        const AxisRange x = w.visibleRange(Axis::X);
        const AxisRange y = w.visibleRange(Axis::Y);
        // Nothing set is cut off; the widened axis keeps its centre; one axis is exact.
        EXPECT_LE(x.min, -4.0 + 1e-9);
        EXPECT_GE(x.max, 4.0 - 1e-9);
        EXPECT_LE(y.min, -0.35 + 1e-9);
        EXPECT_GE(y.max, 4.0 - 1e-9);
        EXPECT_NEAR(x.min + x.max, 0.0, 1e-9);
        EXPECT_NEAR(y.min + y.max, 3.65, 1e-9);
        EXPECT_TRUE(std::abs(x.span() - 8.0) < 1e-9 || std::abs(y.span() - 4.35) < 1e-9);
        EXPECT_EQ(w.axisRange(Axis::X), (AxisRange{-4.0, 4.0}));
    }
    const double xs[] = {0.0, 10.0};
    const double ys[] = {0.0, 1.0};
    w.addXY(xs, ys);
    w.setAxisScaling(Axis::X, AxisScaling::Auto);
    w.setAxisScaling(Axis::Y, AxisScaling::Auto);
    const PlotTransform t = w.transform();
    EXPECT_NEAR(t.unitsPerPixelX(), t.unitsPerPixelY(), 1e-9 * t.unitsPerPixelX());
}

TEST_F(Scaling, AutoScaleFollowsVisibleDataAndFitLeavesManualRanges) {
    const double xs[] = {-3, 12, 4};
    const double ys[] = {0, 25, NAN};
    const int h = w.addXY(xs, ys);
    w.addLine({100, 100}, {200, 200}, 0xFFFFFF);
    w.setPlotVisible(w.plotHandles().back(), false);  // hidden plots do not count

    w.setAxisScaling(Axis::X, AxisScaling::Auto);
    w.setAxisScaling(Axis::Y, AxisScaling::Auto);
    EXPECT_EQ(w.axisRange(Axis::X), (AxisRange{-3, 12}));
    EXPECT_EQ(w.axisRange(Axis::Y), (AxisRange{0, 25}));

    w.deletePlot(h);  // no data: the last manual range
    EXPECT_EQ(w.axisRange(Axis::X), (AxisRange{-10, 10}));

    const double px[] = {2.0};
    const double py[] = {3.0};
    w.addXY(px, py);
    w.fitAxesToData();  // a single point: both spans 0, as the data say
    EXPECT_EQ(w.axisScaling(Axis::X), AxisScaling::Manual);
    EXPECT_EQ(w.axisRange(Axis::X), (AxisRange{2, 2}));
    EXPECT_EQ(w.axisRange(Axis::Y), (AxisRange{3, 3}));
    EXPECT_FALSE(w.picture().isNull());  // a zero span still paints
}

}  // namespace
}  // namespace vq4::plot
