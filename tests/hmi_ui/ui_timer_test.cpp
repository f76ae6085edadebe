// Timer controls and the process-wide suspension of their callbacks.

#include <QElapsedTimer>
#include <QTimer>

#include "ui_test_support.h"

using namespace uitest;

namespace {

class TimerTest : public UiTest {
  protected:
    void SetUp() override {
        panel = uiNewPanel(0, "timers", 50, 50, 200, 300);
        ASSERT_GT(panel, 0);
        timer = uiNewTimer(panel, 9, 0.005, 1);
        ASSERT_EQ(9, timer);
        uiInstallCtrlCallback(panel, timer, Recorder::callback, &ticks);
    }
    // Runs a popup panel for the given time: a nested modal loop like the message panel's.
    int runNestedModal(int ms) {
        const int popup = uiNewPanel(panel, "modal", 10, 10, 80, 120);
        QTimer::singleShot(ms, [popup] { uiEndPopup(popup, 3); });
        const int r = uiRunPopup(popup);
        uiDiscardPanel(popup);
        return r;
    }
    int panel = 0;
    int timer = 0;
    Recorder ticks;
};

TEST_F(TimerTest, TicksCallTheCallbackWhileEnabled) {
    ASSERT_TRUE(waitFor([&] { return ticks.count(UI_EVENT_TIMER_TICK) >= 3; }));
    EXPECT_EQ(panel, ticks.calls[0].panel);
    EXPECT_EQ(timer, ticks.calls[0].control);
    double interval = 0;
    uiGetCtrlAttribute(panel, timer, UI_ATTR_INTERVAL, &interval);
    EXPECT_DOUBLE_EQ(0.005, interval);

    uiSetCtrlAttribute(panel, timer, UI_ATTR_ENABLED, 0);
    int enabled = 1;
    uiGetCtrlAttribute(panel, timer, UI_ATTR_ENABLED, &enabled);
    EXPECT_EQ(0, enabled);
    const size_t seen = ticks.calls.size();
    spin(30);
    EXPECT_EQ(seen, ticks.calls.size());
    EXPECT_EQ(UI_ERR_VALUE, uiSetCtrlAttribute(panel, timer, UI_ATTR_INTERVAL, 0.0));
}

TEST_F(TimerTest, SuspendedTicksAreDroppedAlsoInsideANestedModalLoop) {
    // Without suspension a nested loop keeps the timer going (what a plain QTimer does).
    ticks.calls.clear();
    EXPECT_EQ(3, runNestedModal(60));
    EXPECT_GT(ticks.count(UI_EVENT_TIMER_TICK), 0);

    uiSuspendTimerCallbacks();
    ticks.calls.clear();
    EXPECT_EQ(3, runNestedModal(60));
    spin(20);
    EXPECT_EQ(0, ticks.count(UI_EVENT_TIMER_TICK));

    uiResumeTimerCallbacks();
    ASSERT_TRUE(waitFor([&] { return ticks.count(UI_EVENT_TIMER_TICK) > 0; }));
}

// A timer that only shows a state ticks on inside a suspended modal loop; the others stay held.
TEST_F(TimerTest, ATimerThatTicksWhileSuspendedIsNotHeldByTheSuspension) {
    const int shows = uiNewTimer(panel, 10, 0.005, 1);
    ASSERT_EQ(10, shows);
    Recorder shown;
    uiInstallCtrlCallback(panel, shows, Recorder::callback, &shown);
    int flag = 1;
    uiGetCtrlAttribute(panel, shows, UI_ATTR_TICKS_WHILE_SUSPENDED, &flag);
    EXPECT_EQ(0, flag);
    EXPECT_EQ(UI_OK, uiSetCtrlAttribute(panel, shows, UI_ATTR_TICKS_WHILE_SUSPENDED, 1));
    uiGetCtrlAttribute(panel, shows, UI_ATTR_TICKS_WHILE_SUSPENDED, &flag);
    EXPECT_EQ(1, flag);

    uiSuspendTimerCallbacks();
    ticks.calls.clear();
    shown.calls.clear();
    const int popup = uiNewPanel(panel, "modal", 10, 10, 80, 120);
    // The modal loop ends once the flagged timer has ticked in it, or after the tests' deadline.
    QElapsedTimer since;
    since.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (shown.count(UI_EVENT_TIMER_TICK) >= 3 || since.elapsed() > vq4test::kWaitMs)
            uiEndPopup(popup, 3);
    });
    poll.start(5);
    EXPECT_EQ(3, uiRunPopup(popup));
    uiDiscardPanel(popup);
    EXPECT_GE(shown.count(UI_EVENT_TIMER_TICK), 3);
    EXPECT_EQ(0, ticks.count(UI_EVENT_TIMER_TICK));
    uiResumeTimerCallbacks();
}

TEST_F(TimerTest, SuspensionCountsAndNeverGoesBelowZero) {
    uiSuspendTimerCallbacks();
    uiSuspendTimerCallbacks();
    uiResumeTimerCallbacks();
    EXPECT_EQ(1, uiGetTimerSuspendCount());
    ticks.calls.clear();
    spin(30);
    EXPECT_EQ(0, ticks.count(UI_EVENT_TIMER_TICK));
    uiResumeTimerCallbacks();
    uiResumeTimerCallbacks();  // one too many: stays at 0
    EXPECT_EQ(0, uiGetTimerSuspendCount());
    uiSuspendTimerCallbacks();
    EXPECT_EQ(1, uiGetTimerSuspendCount());
    uiResumeTimerCallbacks();
    ASSERT_TRUE(waitFor([&] { return ticks.count(UI_EVENT_TIMER_TICK) > 0; }));
}

TEST_F(TimerTest, ATimerDoesNotReenterItsOwnCallback) {
    // The first tick opens a modal loop; the ticks meanwhile must not run the callback again.
    int depth = 0;
    int maxDepth = 0;
    int entries = 0;
    ticks.onCall = [&](const Call&) {
        ++entries;
        maxDepth = std::max(maxDepth, ++depth);
        if (entries == 1) runNestedModal(60);
        --depth;
    };
    ASSERT_TRUE(waitFor([&] { return entries >= 3; }));
    EXPECT_EQ(1, maxDepth);
}

TEST_F(TimerTest, ADiscardedPanelsTimerStops) {
    ASSERT_TRUE(waitFor([&] { return ticks.count(UI_EVENT_TIMER_TICK) > 0; }));
    uiDiscardPanel(panel);
    ticks.calls.clear();
    spin(30);
    EXPECT_TRUE(ticks.calls.empty());
}

}  // namespace
