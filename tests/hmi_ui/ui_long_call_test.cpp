// Long calls on a worker thread, and work posted to the GUI thread from other threads.

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ui_test_support.h"

using namespace uitest;
using namespace std::chrono_literals;

namespace {

// A widget that counts how often it was painted.
class PaintCounter : public QWidget {
  public:
    std::atomic<int> paints{0};

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::darkGreen);
        ++paints;
    }
};

// A gate the worker waits at until the test opens it.
class Gate {
  public:
    void open() {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    bool wait(std::chrono::milliseconds limit = 5000ms) {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, limit, [this] { return open_; });
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

class LongCallTest : public UiTest {
  protected:
    void SetUp() override {
        panel = uiNewPanel(0, "main", 50, 50, 300, 400);
        uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, 1, "Transfer", 20, 20, 90, 26);
        uiNewCtrl(panel, UI_CTRL_STRING, 2, "", 60, 20, 120, 22);
        uiInstallCtrlCallback(panel, 1, Recorder::callback, &buttonRec);
        uiInstallCtrlCallback(panel, 2, Recorder::callback, &editRec);
        uiInstallPanelCallback(panel, Recorder::callback, &panelRec);
        uiDisplayPanel(panel);
    }
    // The operator's attempts while the scanner is busy.
    void pokeEverything() {
        QTest::mouseClick(uiGetCtrlWidget(panel, 1), Qt::LeftButton);
        QTest::keyClicks(uiGetCtrlWidget(panel, 2), "xy");
        QTest::keyClick(uiGetCtrlWidget(panel, 2), Qt::Key_Return);
        uiGetPanelWidget(panel)->close();
    }
    int panel = 0;
    Recorder buttonRec;
    Recorder editRec;
    Recorder panelRec;
};

TEST_F(LongCallTest, ReturnsTheResultOrRethrowsOnTheCallingThread) {
    std::thread::id workerId;
    EXPECT_EQ(42, uiRunLongCall([&] {
                  workerId = std::this_thread::get_id();
                  return 42;
              }));
    EXPECT_NE(std::this_thread::get_id(), workerId);
    EXPECT_EQ("echo", uiRunLongCall([] { return std::string("echo"); }));
    int sideEffect = 0;
    uiRunLongCall([&] { sideEffect = 7; });
    EXPECT_EQ(7, sideEffect);
    EXPECT_THROW(uiRunLongCall([]() -> int { throw std::runtime_error("link lost"); }),
                 std::runtime_error);
    struct LibraryFault {
        int code;
    };
    try {
        uiRunLongCall([] { throw LibraryFault{-7}; });
        FAIL() << "no exception";
    } catch (const LibraryFault& f) {
        EXPECT_EQ(-7, f.code);
    }
    // Everything is back to normal afterwards.
    EXPECT_EQ(0, uiGetLongCallDepth());
    EXPECT_EQ(0, uiGetTimerSuspendCount());
}

TEST_F(LongCallTest, TheWindowKeepsPaintingWhileTheCallRuns) {
    auto* counter = new PaintCounter;
    uiRegisterCtrl(panel, 5, counter, 100, 20, 100, 100);
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, counter, [counter] { counter->update(); });
    repaint.start(5);
    ASSERT_TRUE(waitFor([&] { return counter->paints.load() > 0; }));
    const int before = counter->paints.load();
    // The worker returns only once it has seen the window paint several times.
    const bool painted = uiRunLongCall([&] {
        const auto deadline = std::chrono::steady_clock::now() + vq4test::kWaitDeadline;
        while (counter->paints.load() < before + 3) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    });
    EXPECT_TRUE(painted);
}

TEST_F(LongCallTest, InputToTheOpenWindowsIsDroppedNotQueued) {
    Gate gate;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(1, uiGetLongCallDepth());
        EXPECT_EQ(Qt::WaitCursor, uiGetPanelWidget(panel)->cursor().shape());
        pokeEverything();
        gate.open();
    });
    uiRunLongCall([&] { EXPECT_TRUE(gate.wait()); });
    spin(20);
    EXPECT_TRUE(buttonRec.calls.empty());
    EXPECT_TRUE(editRec.calls.empty());
    EXPECT_EQ(0, panelRec.count(UI_EVENT_CLOSE));
    EXPECT_EQ(0, panelRec.count(UI_EVENT_KEYPRESS));
    EXPECT_TRUE(static_cast<QLineEdit*>(uiGetCtrlWidget(panel, 2))->text().isEmpty());
    EXPECT_TRUE(uiGetPanelWidget(panel)->isVisible());
    EXPECT_EQ(Qt::ArrowCursor, uiGetPanelWidget(panel)->cursor().shape());
    // And afterwards the window takes input again.
    pokeEverything();
    EXPECT_EQ(1, buttonRec.count(UI_EVENT_COMMIT));
    EXPECT_EQ(1, editRec.count(UI_EVENT_COMMIT));
    EXPECT_EQ(1, panelRec.count(UI_EVENT_CLOSE));
}

// A main window whose end may be asked at any moment hears its close box during the call, at
// once and once; its other input stays dropped, and the window stays until its callback acts.
TEST_F(LongCallTest, AWindowThatAsksForItHearsItsCloseBoxDuringTheCall) {
    ASSERT_EQ(UI_OK, uiSetPanelAttribute(panel, UI_ATTR_CLOSE_WHILE_BUSY, 1));
    int asked = 0;
    ASSERT_EQ(UI_OK, uiGetPanelAttribute(panel, UI_ATTR_CLOSE_WHILE_BUSY, &asked));
    EXPECT_EQ(1, asked);
    Gate gate;
    int closesDuringTheCall = -1;
    QTimer::singleShot(0, [&] {
        pokeEverything();
        closesDuringTheCall = panelRec.count(UI_EVENT_CLOSE);
        gate.open();
    });
    uiRunLongCall([&] { EXPECT_TRUE(gate.wait()); });
    spin(20);
    EXPECT_EQ(1, closesDuringTheCall);
    EXPECT_EQ(1, panelRec.count(UI_EVENT_CLOSE));
    EXPECT_TRUE(buttonRec.calls.empty());
    EXPECT_TRUE(editRec.calls.empty());
    EXPECT_TRUE(uiGetPanelWidget(panel)->isVisible());
    // A popup has no such close box of its own.
    const int popup = uiNewPanel(panel, "popup", 10, 10, 100, 100);
    EXPECT_EQ(UI_ERR_ATTRIBUTE, uiSetPanelAttribute(popup, UI_ATTR_CLOSE_WHILE_BUSY, 1));
}

TEST_F(LongCallTest, TimerCallbacksAreSuspendedForTheCall) {
    Recorder ticks;
    const int timer = uiNewTimer(panel, 0, 0.002, 1);
    uiInstallCtrlCallback(panel, timer, Recorder::callback, &ticks);
    ASSERT_TRUE(waitFor([&] { return !ticks.calls.empty(); }));
    Gate gate;
    size_t during = 0;
    QTimer::singleShot(40, [&] {
        during = ticks.calls.size();
        gate.open();
    });
    ticks.calls.clear();
    uiRunLongCall([&] { gate.wait(); });
    EXPECT_EQ(0u, during);
    ASSERT_TRUE(waitFor([&] { return !ticks.calls.empty(); }));
}

TEST_F(LongCallTest, AWindowTheCallOpensTakesInput) {
    // The library asks the operator something in the middle of the call (an echo to confirm):
    // its window is opened on the GUI thread through uiCallOnGui and is operable.
    Recorder answer;
    int popupResult = -1;
    uiRunLongCall([&] {
        uiCallOnGui([&] {
            const int popup = uiNewPanel(panel, "confirm", 10, 10, 100, 160);
            uiNewCtrl(popup, UI_CTRL_COMMAND_BUTTON, 2, "Accept", 40, 40, 80, 26);
            uiInstallCtrlCallback(popup, 2, Recorder::callback, &answer);
            answer.onCall = [popup](const Call& c) {
                if (c.event == UI_EVENT_COMMIT) uiEndPopup(popup, 1);
            };
            QTimer::singleShot(
                5, [popup] { QTest::mouseClick(uiGetCtrlWidget(popup, 2), Qt::LeftButton); });
            popupResult = uiRunPopup(popup);
            uiDiscardPanel(popup);
        });
    });
    EXPECT_EQ(1, popupResult);
    EXPECT_EQ(1, answer.count(UI_EVENT_COMMIT));
}

TEST_F(LongCallTest, CallsNestAndTheInnerReturnsFirst) {
    Gate outerGate;
    Gate innerGate;
    std::vector<std::string> order;
    int innerResult = 0;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(2, uiGetLongCallDepth());
            EXPECT_GE(uiGetTimerSuspendCount(), 2);
            outerGate.open();  // the outer call finishes while the inner still runs
            QTimer::singleShot(20, [&] { innerGate.open(); });
        });
        innerResult = uiRunLongCall([&] {
            innerGate.wait();
            return 2;
        });
        order.push_back("inner");
    });
    const int outerResult = uiRunLongCall([&] {
        outerGate.wait();
        return 1;
    });
    order.push_back("outer");
    EXPECT_EQ(1, outerResult);
    EXPECT_EQ(2, innerResult);
    EXPECT_EQ((std::vector<std::string>{"inner", "outer"}), order);
    EXPECT_EQ(0, uiGetLongCallDepth());
    EXPECT_EQ(0, uiGetTimerSuspendCount());
}

TEST_F(LongCallTest, OffTheGuiThreadTheCallRunsInPlace) {
    std::thread::id ran;
    std::thread t([&] { uiRunLongCall([&] { ran = std::this_thread::get_id(); }); });
    const std::thread::id caller = t.get_id();
    t.join();
    EXPECT_EQ(caller, ran);
}

TEST_F(LongCallTest, LibraryThreadsPostTheirTextsToTheGuiThread) {
    // What a status-message callback of the library does from its own thread.
    std::thread t([&] { uiPostToGui([p = panel] { uiSetCtrlVal(p, 2, "WAIT_FOR_CONNECTION"); }); });
    t.join();
    ASSERT_TRUE(waitFor([&] {
        std::string text;
        uiGetCtrlVal(panel, 2, &text);
        return text == "WAIT_FOR_CONNECTION";
    }));
    EXPECT_EQ(UI_ERR_ARGUMENT, uiPostToGui(nullptr));
}

TEST_F(LongCallTest, CallOnGuiWaitsAndCarriesExceptionsBack) {
    bool onGui = false;
    bool thrown = false;
    std::thread t([&] {
        uiCallOnGui([&] { onGui = uiIsGuiThread(); });
        try {
            uiCallOnGui([] { throw std::logic_error("no panel"); });
        } catch (const std::logic_error&) {
            thrown = true;
        }
    });
    // The GUI thread must keep handling events for the blocking call to get through.
    ASSERT_TRUE(waitFor([&] { return thrown; }));
    t.join();
    EXPECT_TRUE(onGui);
    // On the GUI thread the function simply runs.
    int direct = 0;
    uiCallOnGui([&] { direct = 1; });
    EXPECT_EQ(1, direct);
}

}  // namespace
