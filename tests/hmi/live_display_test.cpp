// The live contour at the scanner's frame rate: the measure timer draws each frame as soon as
// it arrives, without waiting for the status pass, once per frame, over the graph's cached
// picture of the fields.

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/reading.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "pages/measure/measure_display.h"
#include "pages/measure/measure_state.h"
#include "plot/plot_widget.h"
#include "support/wait.h"
#include "ui/ui.h"

using namespace hmitest;

namespace {

std::vector<ConPointRecord> scan(double radius) {
    std::vector<ConPointRecord> points(kMeasureSlots);
    for (int i = 0; i < kMeasureSlots; ++i)
        points[static_cast<std::size_t>(i)] = {radius + i, conGetAngleFromIndexForDisplay(i), 0};
    return points;
}

class LiveDisplayTest : public MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        if (HasFatalFailure()) return;
        // Only the measure timer draws here.
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
        dropFrames();
    }
    void TearDown() override {
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 0);
        dropFrames();
        MainPanelTest::TearDown();
    }
    void measureTick() {
        MeasureTimerCallback(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_EVENT_TIMER_TICK,
                             nullptr, 0, 0);
    }
    vq4::plot::PlotWidget& graph() const { return *hmiMainGraph(); }
};

TEST_F(LiveDisplayTest, TheMeasureTimerRunsAtTheFrameRate) {
    double interval = 0;
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_INTERVAL, &interval);
    EXPECT_DOUBLE_EQ(0.04, interval);
}

TEST_F(LiveDisplayTest, AFrameFromTheLibraryThreadIsDrawnByTheRunningMeasureTimer) {
    ASSERT_NE(nullptr, session().ActualProtectedAreaStruct);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 1);
    const auto points = scan(2500.0);
    // The library's receiving thread fills the mailbox; the status pass never runs.
    std::thread receiver([&] { measure_func(points.data(), 529, 0, 528, 1, nullptr, 0); });
    receiver.join();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !frameWaiting() && measurePageState().measure_plot_handles[0] != 0; }, 30000));
    const int plot = measurePageState().measure_plot_handles[0];
    EXPECT_EQ(529u, graph().plotData(plot).size());
    EXPECT_TRUE(graph().plotStyle(plot)->live);
}

// A frame must not wait for the next tick: a tick that comes just before each frame would
// otherwise find the previous one still unread, and the next frame would replace it unseen.
TEST_F(LiveDisplayTest, AFrameIsDrawnAsItArrivesWithoutWaitingForTheNextTick) {
    ASSERT_NE(nullptr, session().ActualProtectedAreaStruct);
    // An interval far beyond the wait below: only the arrival itself can draw the frame.
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_INTERVAL, 3600.0);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 1);
    for (const double radius : {2500.0, 3100.0}) {
        const auto points = scan(radius);
        std::thread receiver([&] { measure_func(points.data(), 529, 0, 528, 1, nullptr, 0); });
        receiver.join();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const int plot = measurePageState().measure_plot_handles[0];
                return !frameWaiting() && plot != 0 && graph().plotData(plot).size() == 529 &&
                       std::abs(std::hypot(graph().plotData(plot)[0].x(),
                                           graph().plotData(plot)[0].y()) *
                                    1000.0 -
                                radius) < 0.5;
            },
            30000))
            << "frame of radius " << radius;
    }
    // While timer callbacks are suspended the arrival draws nothing; the frame stays for later.
    const auto points = scan(4000.0);
    uiSuspendTimerCallbacks();
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frameWaiting());
    uiResumeTimerCallbacks();
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_INTERVAL, 0.04);
}

TEST_F(LiveDisplayTest, EachFrameIsDrawnOnceAndOnlyTheContourIsRepainted) {
    ASSERT_NE(nullptr, session().ActualProtectedAreaStruct);
    const auto points = scan(2500.0);
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    measureTick();
    const int plot = measurePageState().measure_plot_handles[0];
    ASSERT_NE(0, plot);
    // Ticks without a new frame leave the drawing as it is.
    measureTick();
    measureTick();
    EXPECT_EQ(plot, measurePageState().measure_plot_handles[0]);
    EXPECT_TRUE(graph().hasPlot(plot));

    // A stream of frames repaints the contour over the cached fields and grid.
    graph().show();
    (void)QTest::qWaitForWindowExposed(&graph(), vq4test::kWaitMs);
    graph().repaint();
    const quint64 staticBefore = graph().staticLayerPaints();
    const quint64 framesBefore = graph().framesPainted();
    for (int frame = 0; frame < 5; ++frame) {
        const auto next = scan(2000.0 + 100.0 * frame);
        measure_func(next.data(), 529, 0, 528, 1, nullptr, 0);
        measureTick();
        graph().repaint();
    }
    EXPECT_EQ(framesBefore + 5, graph().framesPainted());
    EXPECT_EQ(staticBefore, graph().staticLayerPaints());
}

}  // namespace
