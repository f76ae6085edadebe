// Mouse events reported in graph coordinates, the dragged cursor, zoom rectangle and panning.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "plot_test_support.h"
#include "support/wait.h"

namespace vq4::plot {
namespace {

using test::drag;
using test::PlotFixtureBase;
using test::sendMouse;

// Sends mouse events to a shown plot widget and checks both what it reports and what it changes:
// graph coordinates, a dragged cursor, zoomed ranges and panned ranges. The tests turn graph
// points into pixels through the widget's own mapping, send events there and compare the outcome
// in graph units. The fixture leaves one cursor at (0, 0) in a view of X -10 to 10 and Y 0 to 20,
// and the expected numbers rest on that. Axis reversal has to be set before a pixel is computed,
// because it changes the mapping.
struct Reversal {
    bool x;
    bool y;
};

// Derives from no GoogleTest class itself, so the fixtures below can add either Test or
// TestWithParam to the same setup. GoogleTest builds a new fixture object, and with it a new
// widget, for each test.
class MouseFixture : public PlotFixtureBase {
  protected:
    MouseFixture() {
        // The result of the wait is dropped: if the window is not exposed in time, the test still
        // runs.
        w.show();
        (void)QTest::qWaitForWindowExposed(&w, vq4test::kWaitMs);
        // No test makes this cursor active by a call, yet the drag tests expect a left press to
        // move it, so they rely on the first cursor added being the active one.
        cursor = w.addCursor();
        w.setCursorPosition(cursor, {0, 0});
    }
    // The pixel of a graph point as a whole pixel, and the graph point it stands for.
    QPoint pixelOf(QPointF g) const { return w.graphToPixel(g).toPoint(); }
    // One pixel in graph units, the accuracy of any mouse position.
    double tolX() const { return w.transform().unitsPerPixelX(); }
    // Both tolerances come from the transform at the time of the call, so after a zoom they
    // describe the new, finer scale and not the one the pixels were chosen with.
    double tolY() const { return w.transform().unitsPerPixelY(); }

    int cursor = 0;
};

class MouseReversed : public MouseFixture, public ::testing::TestWithParam<Reversal> {};

TEST_P(MouseReversed, PressMoveReleaseAndClicksReportGraphCoordinates) {
    w.setAxisReversed(Axis::X, GetParam().x);
    w.setAxisReversed(Axis::Y, GetParam().y);
    // Four signals write into one list, so the order between presses, moves, releases and double
    // clicks is checked as well as their content.
    std::vector<PlotMouseEvent> events;
    const auto record = [&](const PlotMouseEvent& e) { events.push_back(e); };
    QObject::connect(&w, &PlotWidget::mousePressed, record);
    QObject::connect(&w, &PlotWidget::mouseMoved, record);
    QObject::connect(&w, &PlotWidget::mouseReleased, record);
    QObject::connect(&w, &PlotWidget::doubleClicked, record);

    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, pixelOf({3, 7}));
    // The button that changed is none, while the held left button goes in the last argument; the
    // check of events[1].buttons depends on it.
    sendMouse(w, QEvent::MouseMove, pixelOf({-4, 15}), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, pixelOf({-4, 15}));
    QTest::mousePress(&w, Qt::RightButton, Qt::NoModifier, pixelOf({8, 2}));
    QTest::mouseRelease(&w, Qt::RightButton, Qt::NoModifier, pixelOf({8, 2}));
    sendMouse(w, QEvent::MouseButtonDblClick, pixelOf({1, 1}), Qt::LeftButton, Qt::LeftButton);
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));  // on the frame

    using T = PlotMouseEvent::Type;
    struct Expect {
        T type;
        Qt::MouseButton button;
        QPointF graph;
        bool inArea;
    };
    // Seven events are sent but eight reports expected: the one double click event yields a press
    // at (1, 1) and then the double click itself.
    const std::vector<Expect> expected = {
        {T::Press, Qt::LeftButton, {3, 7}, true},       {T::Move, Qt::NoButton, {-4, 15}, true},
        {T::Release, Qt::LeftButton, {-4, 15}, true},   {T::Press, Qt::RightButton, {8, 2}, true},
        {T::Release, Qt::RightButton, {8, 2}, true},    {T::Press, Qt::LeftButton, {1, 1}, true},
        {T::DoubleClick, Qt::LeftButton, {1, 1}, true}, {T::Press, Qt::LeftButton, {}, false},
    };
    // Has to stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, expected[i].type);
        EXPECT_EQ(events[i].button, expected[i].button);
        EXPECT_EQ(events[i].inPlotArea, expected[i].inArea);
        // The empty graph point of the outside press is only a placeholder; its position is
        // checked after the loop.
        if (!expected[i].inArea) continue;
        EXPECT_NEAR(events[i].graph.x(), expected[i].graph.x(), tolX());
        EXPECT_NEAR(events[i].graph.y(), expected[i].graph.y(), tolY());
    }
    EXPECT_TRUE(events[1].buttons & Qt::LeftButton);
    // Outside the plot area the graph position is still reported, beyond the range.
    const QPointF outside = events.back().graph;
    // Which bound is passed depends on the reversal. Left of the area, x is below -10 normally but
    // above 10 with X reversed; above the area, y is over 20 normally but below 0 with Y reversed.
    EXPECT_TRUE(outside.x() < -10 || outside.x() > 10 || outside.y() < 0 || outside.y() > 20);
}

INSTANTIATE_TEST_SUITE_P(AllReversals, MouseReversed,
                         ::testing::Values(Reversal{false, false}, Reversal{true, false},
                                           Reversal{false, true}, Reversal{true, true}));

class Mouse : public MouseFixture, public ::testing::Test {};

// Follows one drag from press to release. cursorMoved counts moves with the button held, and
// cursorReleased comes once with the final position.
TEST_F(Mouse, ActiveCursorJumpsOnPressFollowsTheDragAndCommitsOnRelease) {
    w.setAxisReversed(Axis::Y, true);
    QSignalSpy moved(&w, &PlotWidget::cursorMoved);
    QSignalSpy released(&w, &PlotWidget::cursorReleased);
    std::vector<QPointF> cursorAtPress;
    // Reads the position inside the handler, which proves that the cursor has already jumped when
    // the press is reported. The literal 1 has to equal the handle the fixture got from addCursor.
    QObject::connect(&w, &PlotWidget::mousePressed,
                     [&](const PlotMouseEvent&) { cursorAtPress.push_back(*w.cursorPosition(1)); });

    sendMouse(w, QEvent::MouseButtonPress, pixelOf({2, 5}), Qt::LeftButton, Qt::LeftButton);
    // The jump at the press is no drag: a click without a move completes no figure.
    EXPECT_EQ(moved.count(), 0);
    ASSERT_EQ(cursorAtPress.size(), 1u);
    EXPECT_NEAR(cursorAtPress[0].x(), 2, tolX());
    EXPECT_NEAR(cursorAtPress[0].y(), 5, tolY());

    sendMouse(w, QEvent::MouseMove, pixelOf({4, 9}), Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, pixelOf({6, 11}), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(moved.count(), 2);
    // The first index picks the emission and the second its argument: 0 is the cursor handle, 1
    // the position.
    EXPECT_EQ(moved.at(1).at(0).toInt(), cursor);
    EXPECT_NEAR(moved.at(1).at(1).toPointF().y(), 11, tolY());

    // Dragged out of the area the cursor stays on the edge of the view.
    sendMouse(w, QEvent::MouseMove, QPointF(w.width() - 1, 1), Qt::NoButton, Qt::LeftButton);
    const QPointF clamped = *w.cursorPosition(cursor);
    EXPECT_DOUBLE_EQ(clamped.x(), 10.0);
    EXPECT_DOUBLE_EQ(clamped.y(), 0.0);  // reversed Y: the top edge is the minimum

    sendMouse(w, QEvent::MouseButtonRelease, QPointF(w.width() - 1, 1), Qt::LeftButton,
              Qt::NoButton);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(1).toPointF(), clamped);

    // Moves without a pressed button only report the mouse.
    sendMouse(w, QEvent::MouseMove, pixelOf({0, 3}), Qt::NoButton, Qt::NoButton);
    // Two moves inside the area and the clamped one make three; the release and the move without a
    // button add none.
    EXPECT_EQ(moved.count(), 3);
}

// Four attempts that must not move the cursor share one check at the end. That is enough, because
// a wrong jump would go to (5, 5) or the edge and nothing here would bring the cursor back to (1,
// 1).
TEST_F(Mouse, CursorStaysForRightPressOutsidePressDisabledCursorAndOtherModes) {
    w.setCursorPosition(cursor, {1, 1});
    QTest::mousePress(&w, Qt::RightButton, Qt::NoModifier, pixelOf({5, 5}));
    QTest::mouseRelease(&w, Qt::RightButton, Qt::NoModifier, pixelOf({5, 5}));
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(1, w.height() - 1));
    w.setCursorEnabled(cursor, false);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, pixelOf({5, 5}));
    // Enabled again before the mode changes, so that only the mode can hold the cursor in the next
    // click.
    w.setCursorEnabled(cursor, true);
    w.setInteraction(Interaction::Events);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, pixelOf({5, 5}));
    EXPECT_EQ(*w.cursorPosition(cursor), QPointF(1, 1));

    // A second cursor made active is the one that moves.
    w.setInteraction(Interaction::DragCursor);
    const int second = w.addCursor();
    ASSERT_TRUE(w.setActiveCursor(second));
    // A handle that does not exist is refused and the second cursor stays active, as the next
    // click shows.
    EXPECT_FALSE(w.setActiveCursor(5));
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, pixelOf({5, 5}));
    EXPECT_EQ(*w.cursorPosition(cursor), QPointF(1, 1));
    EXPECT_NEAR(w.cursorPosition(second)->x(), 5, tolX());
}

class ZoomRect : public MouseFixture, public ::testing::TestWithParam<Reversal> {};

// The drag runs from the higher to the lower values on both axes, so the corners must be sorted
// into min and max whatever the reversal.
TEST_P(ZoomRect, RubberBandBecomesTheRangesBeforeTheReleaseIsReported) {
    w.setAxisReversed(Axis::X, GetParam().x);
    w.setAxisReversed(Axis::Y, GetParam().y);
    w.setInteraction(Interaction::ZoomRect);
    QSignalSpy changed(&w, &PlotWidget::rangesChangedByMouse);
    AxisRange xAtRelease;
    QObject::connect(&w, &PlotWidget::mouseReleased,
                     [&](const PlotMouseEvent&) { xAtRelease = w.axisRange(Axis::X); });

    drag(w, pixelOf({5, 8}), pixelOf({-5, 2}));
    ASSERT_EQ(changed.count(), 1);
    const AxisRange x = w.axisRange(Axis::X);
    const AxisRange y = w.axisRange(Axis::Y);
    // The tolerance is measured after the zoom. X went from a span of 20 to about 10, so two new
    // pixels are about one old pixel; for Y, 20 to 6 makes them about 0.6 of an old one. Both
    // still cover the half pixel lost when the corners were rounded.
    EXPECT_NEAR(x.min, -5, 2 * tolX());
    EXPECT_NEAR(x.max, 5, 2 * tolX());
    EXPECT_NEAR(y.min, 2, 2 * tolY());
    EXPECT_NEAR(y.max, 8, 2 * tolY());
    EXPECT_EQ(xAtRelease, x);
    EXPECT_EQ(*w.cursorPosition(cursor), QPointF(0, 0));  // zooming leaves the cursor alone
}

INSTANTIATE_TEST_SUITE_P(AllReversals, ZoomRect,
                         ::testing::Values(Reversal{false, false}, Reversal{true, true}));

TEST_F(Mouse, SmallRubberBandDoesNotZoom) {
    w.setInteraction(Interaction::ZoomRect);
    QSignalSpy changed(&w, &PlotWidget::rangesChangedByMouse);
    const QPointF from = pixelOf({0, 10});
    // The band is 40 pixels wide but only 2 high: being too small in one direction is enough to
    // leave both axes unchanged.
    drag(w, from, from + QPointF(40, 2));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(w.axisRange(Axis::X), (AxisRange{-10, 10}));
    EXPECT_EQ(w.axisRange(Axis::Y), (AxisRange{0, 20}));
}

class Pan : public MouseFixture, public ::testing::TestWithParam<Reversal> {};

TEST_P(Pan, GrabbedPointFollowsTheMouseAndSpansStay) {
    w.setAxisReversed(Axis::X, GetParam().x);
    w.setAxisReversed(Axis::Y, GetParam().y);
    w.setInteraction(Interaction::Pan);
    QSignalSpy changed(&w, &PlotWidget::rangesChangedByMouse);
    // The pixel is rounded first and the grabbed point read back from it, so no rounding error
    // enters and 1e-9 can be demanded below.
    const QPointF from = pixelOf({0, 10});
    const QPointF grabbed = w.pixelToGraph(from);
    const QPointF to = from + QPointF(60, -30);
    drag(w, from, to);
    // The drag makes four moves of (15, -7.5) pixels, and the test leaves open how many of them
    // are signalled.
    EXPECT_GE(changed.count(), 1);
    const QPointF under = w.pixelToGraph(to);
    EXPECT_NEAR(under.x(), grabbed.x(), 1e-9);
    EXPECT_NEAR(under.y(), grabbed.y(), 1e-9);
    EXPECT_NEAR(w.axisRange(Axis::X).span(), 20, 1e-9);
    EXPECT_NEAR(w.axisRange(Axis::Y).span(), 20, 1e-9);
    // The area is at most 400 pixels wide, so 60 pixels shift X by at least 60 * 20 / 400 = 3
    // units.
    EXPECT_NE(w.axisRange(Axis::X).min, -10.0);
}

INSTANTIATE_TEST_SUITE_P(AllReversals, Pan,
                         ::testing::Values(Reversal{false, false}, Reversal{true, false},
                                           Reversal{false, true}));

}  // namespace
}  // namespace vq4::plot
