// The live contour at the scanner's frame rate: the measure timer draws each frame as soon as
// it arrives, without waiting for the status pass, once per frame, over the graph's cached
// picture of the fields.

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/reading.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "measure_page_peer.h"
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
        measurePage().MeasureTimerCallback(session().panelMain, PANEL_MAIN_TIMER_MEASURE,
                                           UI_EVENT_TIMER_TICK, nullptr, 0, 0);
    }
    vq4::plot::PlotWidget& graph() const { return *hmiMainGraph(); }
};

// The frame whose wake-up fell into suspended timer callbacks is drawn by the timer's own tick
// (the status pass, which would draw it too, does not run here).
TEST_F(LiveDisplayTest, AFrameThatCameWhileCallbacksWereSuspendedIsDrawnByTheMeasureTimer) {
    ASSERT_NE(nullptr, framePages().protect->activeField());
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 1);
    const auto points = scan(2700.0);
    uiSuspendTimerCallbacks();
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    QCoreApplication::processEvents();
    uiResumeTimerCallbacks();
    ASSERT_TRUE(frameWaiting());
    EXPECT_TRUE(
        waitFor([] { return !frameWaiting() && measurePeer().measure_plot_handles[0] != 0; }));
}

TEST_F(LiveDisplayTest, AFrameFromTheLibraryThreadIsDrawnByTheRunningMeasureTimer) {
    ASSERT_NE(nullptr, framePages().protect->activeField());
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 1);
    const auto points = scan(2500.0);
    // The library's receiving thread fills the mailbox; the status pass never runs.
    std::thread receiver([&] { measure_func(points.data(), 529, 0, 528, 1, nullptr, 0); });
    receiver.join();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !frameWaiting() && measurePeer().measure_plot_handles[0] != 0; }, 30000));
    const int plot = measurePeer().measure_plot_handles[0];
    EXPECT_EQ(529u, graph().plotData(plot).size());
    EXPECT_TRUE(graph().plotStyle(plot)->live);
}

// A frame must not wait for the next tick: a tick that comes just before each frame would
// otherwise find the previous one still unread, and the next frame would replace it unseen.
TEST_F(LiveDisplayTest, AFrameIsDrawnAsItArrivesWithoutWaitingForTheNextTick) {
    ASSERT_NE(nullptr, framePages().protect->activeField());
    // An interval far beyond the wait below: only the arrival itself can draw the frame.
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_INTERVAL, 3600.0);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 1);
    for (const double radius : {2500.0, 3100.0}) {
        const auto points = scan(radius);
        std::thread receiver([&] { measure_func(points.data(), 529, 0, 528, 1, nullptr, 0); });
        receiver.join();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const int plot = measurePeer().measure_plot_handles[0];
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
    ASSERT_NE(nullptr, framePages().protect->activeField());
    const auto points = scan(2500.0);
    measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
    measureTick();
    const int plot = measurePeer().measure_plot_handles[0];
    ASSERT_NE(0, plot);
    // Ticks without a new frame leave the drawing as it is.
    measureTick();
    measureTick();
    EXPECT_EQ(plot, measurePeer().measure_plot_handles[0]);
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

// Counts the paints of a set of widgets.
class PaintCount : public QObject {
  public:
    explicit PaintCount(const std::vector<QWidget*>& widgets) {
        for (QWidget* w : widgets) w->installEventFilter(this);
    }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// The pan buttons lie on the graph, beside the plot area the contour passes: a frame repaints
// the graph around them, and they are painted whole by their own look, so a frame leaves them
// as they are (repainting five buttons cost more than the contour).
TEST_F(LiveDisplayTest, FramesLeaveThePanButtonsOnTheGraphAsTheyAre) {
    ASSERT_NE(nullptr, framePages().protect->activeField());
    QWidget* panel = uiGetPanelWidget(session().panelMain);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, vq4test::kWaitMs));
    std::vector<QWidget*> buttons;
    for (const int id : {PANEL_MAIN_BUTTON_UP, PANEL_MAIN_BUTTON_LEFT, PANEL_MAIN_BUTTON_ROSE,
                         PANEL_MAIN_BUTTON_RIGHT, PANEL_MAIN_BUTTON_DOWN}) {
        QWidget* b = uiGetCtrlWidget(session().panelMain, id);
        ASSERT_NE(nullptr, b);
        ASSERT_TRUE(b->isVisible());
        // Where the button lies the graph is, so the contour passes under it.
        ASSERT_TRUE(graph().geometry().contains(b->geometry())) << id;
        buttons.push_back(b);
    }
    const auto paintPending = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    paintPending();
    PaintCount buttonPaints(buttons);
    const quint64 framesBefore = graph().framesPainted();
    // Contours that run along the right edge of the plot area, past the buttons beside it.
    for (int frame = 0; frame < 4; ++frame) {
        const auto points = scan(4000.0 + 100.0 * frame);
        measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
        measureTick();
        paintPending();
    }
    EXPECT_EQ(framesBefore + 4, graph().framesPainted());
    EXPECT_EQ(0, buttonPaints.count);
    // The buttons still show.
    buttons[2]->update();
    paintPending();
    EXPECT_EQ(1, buttonPaints.count);
}

int g_measureTicks = 0;
int g_idleMeasureTicks = 0;
int countingMeasureTick(int panel, int ctrl, int event, void* data, int d1, int d2) {
    if (event == UI_EVENT_TIMER_TICK) {
        ++g_measureTicks;
        if (!frameWaiting()) ++g_idleMeasureTicks;
    }
    return MeasureController::MeasureTimerCallbackOf(panel, ctrl, event, data, d1, d2);
}

// Each frame wakes the measure timer as it arrives; its own ticks only catch a frame held back
// while timer callbacks were suspended. Ticking at the frame rate as well doubled the wake-ups
// of the program while the scanner streams.
TEST_F(LiveDisplayTest, WhileFramesStreamTheMeasureTimerSeldomTicksForNothing) {
    ASSERT_NE(nullptr, framePages().protect->activeField());
    uiInstallCtrlCallback(session().panelMain, PANEL_MAIN_TIMER_MEASURE, countingMeasureTick,
                          framePages().measure.get());
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 1);
    g_measureTicks = g_idleMeasureTicks = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> offered{0};
    std::vector<std::vector<ConPointRecord>> scans;
    for (int k = 0; k < 10; ++k) scans.push_back(scan(2000.0 + 10.0 * k));
    // The library's receiving thread at the scanner's rate.
    std::thread receiver([&] {
        auto next = std::chrono::steady_clock::now();
        for (std::size_t k = 0; !stop.load(); ++k) {
            measure_func(scans[k % scans.size()].data(), 529, 0, 528, 1, nullptr, 0);
            ++offered;
            next += std::chrono::milliseconds(40);
            std::this_thread::sleep_until(next);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // Two seconds of frames, however slowly they come on a busy machine.
    waitFor([&] {
        return offered.load() >= 50 &&
               std::chrono::steady_clock::now() - start > std::chrono::seconds(2);
    });
    stop = true;
    receiver.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uiInstallCtrlCallbackByName(session().panelMain, PANEL_MAIN_TIMER_MEASURE,
                                "MeasureTimerCallback", nullptr);
    EXPECT_LT(0, g_measureTicks - g_idleMeasureTicks);
    // Each frame wakes the timer at most once; a busy machine merges frames, so a wake-up may
    // find its frame drawn already. The timer's own ticks beyond those wake-ups: a few a second
    // at most (at the frame rate they were 25).
    EXPECT_LE((g_measureTicks - offered.load()) / seconds, 10.0)
        << g_measureTicks << " ticks for " << offered.load() << " frames in " << seconds << " s";
}

}  // namespace
