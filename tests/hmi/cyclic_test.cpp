// The cyclic status processing driven tick by tick against a scripted library: start-up delay,
// the wait for the first connection, reconnection to the same and to another scanner, the lost
// link, the status fields, the message window, the teach-in end and the measurement frame.

#include "app/cyclic.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTableWidget>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/authority.h"
#include "app/field_display.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/reading.h"
#include "app/startup_log.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "measure_page_peer.h"
#include "plot/plot_widget.h"
#include "status_fake.h"
#include "ui/ui.h"

using namespace hmitest;

namespace {

class CyclicTest : public MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        if (HasFatalFailure()) return;
        // Ticks come from the test only.
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
        hmiResetCyclicState();
        fake.install();
        hmiLibrary().dialogs.initAuthorityDialog = [this] {
            ++logins;
            return -1;
        };
        hmiHooks().messageWindowDelay = 0.0;
        dropFrames();
    }

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            TimerStatusCallback(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_EVENT_TIMER_TICK,
                                nullptr, 0, 0);
    }
    // Through the start-up delay and, connected or not, to the end of the start-up phase.
    void startUp(bool withScanner) {
        fake.connected = withScanner ? 1 : 0;
        tick(withScanner ? 5 : 24);
        ASSERT_EQ(0, hmiCyclicState().waitConnectCount);
    }
    std::string text(int ctrl) const {
        std::string value;
        uiGetCtrlVal(session().panelMain, ctrl, &value);
        return value;
    }
    int attribute(int ctrl, int attr) const {
        int value = 0;
        uiGetCtrlAttribute(session().panelMain, ctrl, attr, &value);
        return value;
    }
    std::string title() const {
        std::string value;
        uiGetPanelAttribute(session().panelMain, UI_ATTR_TITLE, &value);
        return value;
    }
    int setting(const char* name) const {
        int value = -1;
        pcCfgReadIntParameter(name, &value);
        return value;
    }
    std::vector<int> visibleFields() const {
        std::vector<int> v;
        for (int i = 0; i < kProtectedAreaCount; ++i)
            if (framePages().protect->field(i).visible) v.push_back(i);
        return v;
    }
    // A frame of 529 points at 2 m in the mailbox.
    void postFrame(int start, int stop, int resolution) {
        std::vector<ConPointRecord> points(529);
        for (int i = 0; i < 529; ++i) points[i] = {2000.0, conGetAngleFromIndexForDisplay(i), 0};
        measure_func(points.data(), 529, start, stop, resolution, nullptr, 0);
    }

    FakeStatusLayer fake;
    int logins = 0;
};

TEST_F(CyclicTest, TheFirstFourTicksDoNothingAtAll) {
    uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_CONNECT, "untouched");
    fake.connected = 1;
    tick(4);
    EXPECT_EQ("untouched", text(PANEL_MAIN_STATUS_CONNECT));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(0, hmiCyclicState().startupDelayCount);
    tick();
    EXPECT_EQ("Connected", text(PANEL_MAIN_STATUS_CONNECT));
}

TEST_F(CyclicTest, WithoutScannerTheStartUpEndsOnceAfterTwentyTicksWithOfflineLimitsAndLogin) {
    fake.level = 0;
    tick(4 + 19);
    EXPECT_EQ("Not connected", text(PANEL_MAIN_STATUS_CONNECT));
    EXPECT_EQ(0, fake.count("endAction"));
    EXPECT_EQ(1, funcGetStartFlag());
    tick();
    EXPECT_EQ(1, fake.count("endAction"));
    EXPECT_EQ(0, funcGetStartFlag());
    EXPECT_EQ(1, logins);
    // PSF limit first, OSF limit second; nothing asked of a scanner.
    const std::vector<std::string> expected = {"endAction", "psf 4000", "osf 15000"};
    EXPECT_EQ(expected, fake.calls);
    EXPECT_EQ(4000, session().diag_max_psf_distance);
    EXPECT_EQ(15000, session().diag_max_osf_distance);
    tick(30);
    EXPECT_EQ(1, fake.count("endAction"));
    EXPECT_EQ(1, logins);
}

TEST_F(CyclicTest, OfflineLimitsTakeTheDeviceInfoFileAndKeepTheOsfLimitAtLeastThePsfLimit) {
    const struct {
        int infoPsf, infoOsf, psf, osf;
    } cases[] = {{-1, -1, 4000, 15000},
                 {5000, 3000, 5000, 5000},
                 {3000, 20000, 3000, 20000},
                 {-1, 3000, 4000, 4000},
                 {0, 0, 4000, 15000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.infoPsf) + "/" + std::to_string(c.infoOsf));
        hmiResetCyclicState();
        funcSetStartFlag();
        fake.calls.clear();
        fake.infoPsf = c.infoPsf;
        fake.infoOsf = c.infoOsf;
        startUp(false);
        EXPECT_EQ(c.psf, session().diag_max_psf_distance);
        EXPECT_EQ(c.osf, session().diag_max_osf_distance);
        const auto psf =
            std::find(fake.calls.begin(), fake.calls.end(), "psf " + std::to_string(c.psf));
        const auto osf =
            std::find(fake.calls.begin(), fake.calls.end(), "osf " + std::to_string(c.osf));
        EXPECT_TRUE(psf != fake.calls.end() && osf != fake.calls.end() && psf < osf);
    }
}

TEST_F(CyclicTest, AScannerAtTheSeventhTickIsLoadedAndEndsTheStartUpWithoutIdentityCheck) {
    fake.level = 0;
    tick(6);
    EXPECT_EQ(0, fake.count("load"));
    fake.connected = 1;
    tick();
    EXPECT_EQ(1, fake.count("load"));
    EXPECT_EQ(0, fake.count("compare"));
    EXPECT_EQ(1, fake.count("endAction"));
    EXPECT_EQ(1, fake.count("statusInfo"));
    EXPECT_EQ(0, hmiCyclicState().waitConnectCount);
    EXPECT_EQ(1, hmiCyclicState().wasConnected);
    EXPECT_EQ(1, logins);
    EXPECT_EQ(fake.title, title());
    // The status information gave the scanner's distances.
    EXPECT_EQ(200, session().diag_min_sf_distance);
    EXPECT_EQ(3500, session().diag_max_psf_distance);
    EXPECT_EQ(15000, session().diag_max_osf_distance);
    EXPECT_EQ(1, fake.count("osf 15000"));
    // The load was a long call: the status timer stood still meanwhile.
    EXPECT_GT(fake.timerSuspendInLongCall, 0);
    // Its redraw request drew the fields of the active couple, and was cleared.
    EXPECT_EQ(1, fake.resetDisplaySF);
    EXPECT_NE(0, framePages().protect->field(0).plot);
    EXPECT_NE(0, framePages().protect->field(1).plot);
    tick(5);
    EXPECT_EQ(1, fake.count("load"));
    EXPECT_EQ(0, fake.count("compare"));
}

// The start-up's own log names each step as it comes, and a step that stands is written once
// more with what holds it: a start-up that stops says where it stands and why.
TEST_F(CyclicTest, TheStartUpLogNamesEachStepAndWhatHoldsAStepThatStands) {
    StartupLogSince log;
    hmiStartupWatch(true, 100);
    fake.level = 0;
    const auto load = hmiLibrary().configuration.loadConfig;
    hmiLibrary().configuration.loadConfig = [load, &log] {
        const int r = load();
        // The scanner's answer comes once the log has told what the start-up waits for.
        vq4test::WaitUntil([&log] { return log.says("still at \"loading the configuration\""); });
        return r;
    };
    tick(4);
    fake.connected = 1;
    tick();
    hmiStartupWatch(false);

    const std::vector<std::string> steps = {
        "waiting for the connection: 19 ticks left, connected",
        "loading the configuration",
        "still at \"loading the configuration\" after 0 s: a call on the scanner runs; timer "
        "callbacks held (",
        "configuration loaded (0)",
        "start-up completes connected",
        "log-in window opens",
        "the log-in window could not be opened (-1)",
        "reading the status information",
        "status information read (0)",
        "start-up done"};
    const std::string text = log.text();
    size_t at = 0;
    for (const std::string& step : steps) {
        const size_t found = text.find(step, at);
        ASSERT_NE(std::string::npos, found) << "missing, or out of order: " << step << "\n" << text;
        at = found + step.size();
    }
}

TEST_F(CyclicTest, LinkLostAndRegainedWithTheSameScannerKeepsLevelFieldsAndConfiguration) {
    startUp(true);
    fake.level = 2;
    ASSERT_EQ((std::vector<int>{0, 1}), visibleFields());
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_MOTION_TABLE, UI_ATTR_VISIBLE, 1);
    fake.calls.clear();

    // Reading runs on the measure sheet while connected, and stops with the link.
    EXPECT_EQ(1, fake.readingStarts);
    EXPECT_EQ(0, fake.readingStops);
    fake.connected = 0;
    tick();
    EXPECT_EQ("Not connected", text(PANEL_MAIN_STATUS_CONNECT));
    EXPECT_EQ(1, fake.readingStops);
    EXPECT_EQ(0, hmiCyclicState().wasConnected);
    EXPECT_EQ(0, attribute(PANEL_MAIN_MOTION_TABLE, UI_ATTR_VISIBLE));
    EXPECT_EQ("VQ4 configuration program", title());
    EXPECT_EQ((std::vector<std::string>{"psf 4000", "osf 15000"}), fake.calls);
    // The last configuration and its fields stay shown.
    EXPECT_EQ((std::vector<int>{0, 1}), visibleFields());
    EXPECT_NE(0, framePages().protect->field(0).plot);

    fake.calls.clear();
    fake.connected = 1;
    fake.maxPSF = 2800;
    tick();
    EXPECT_EQ((std::vector<std::string>{"compare", "distances", "osf 15000", "feature"}),
              fake.calls);
    EXPECT_EQ(2800, session().diag_max_psf_distance);
    EXPECT_EQ(2, fake.level);
    EXPECT_EQ((std::vector<int>{0, 1}), visibleFields());
    EXPECT_EQ(fake.title, title());
    tick(3);
    EXPECT_EQ(1, fake.count("compare"));
}

TEST_F(CyclicTest, AFailedIdentityCheckCountsAsTheSameScanner) {
    startUp(true);
    fake.connected = 0;
    tick();
    fake.calls.clear();
    fake.sameScanner = -1;
    fake.connected = 1;
    tick();
    EXPECT_EQ(0, fake.count("load"));
    EXPECT_EQ(1, fake.count("distances"));
}

TEST_F(CyclicTest, AnotherScannerLogsOutHidesTheFieldsReloadsAndShowsItsStatus) {
    startUp(true);
    const int loginsBefore = logins;
    // Couple 3 shown and active before the link drops.
    funcSetAndShowActualAreaCouple(4);
    fake.connected = 0;
    tick();
    fake.calls.clear();
    fake.sameScanner = 0;
    fake.level = 3;
    fake.connected = 1;
    tick();
    const std::vector<std::string> order = {"compare", "level 0", "load", "statusInfo"};
    std::vector<std::string> seen;
    for (const auto& c : fake.calls)
        if (std::find(order.begin(), order.end(), c) != order.end()) seen.push_back(c);
    EXPECT_EQ(order, seen);
    EXPECT_EQ(0, fake.level);
    EXPECT_EQ(loginsBefore + 1, logins);
    // Only the first couple is shown again, its PSF active.
    EXPECT_EQ((std::vector<int>{0, 1}), visibleFields());
    EXPECT_EQ(&framePages().protect->field(0), framePages().protect->activeField());
    EXPECT_EQ(0, framePages().protect->field(4).plot);
    EXPECT_EQ(0, framePages().protect->field(5).plot);
}

// A box or question open inside a pass or a long call holds the timer callbacks; the connection
// field follows the link all the same, both ways, so that "connected" is never shown for a link
// the library knows to be gone. The loop of the wait stands for the box's.
TEST_F(CyclicTest, TheConnectionFieldFollowsTheLinkWhileABoxHoldsTheTimerCallbacks) {
    startUp(true);
    const std::string on = text(PANEL_MAIN_STATUS_CONNECT);
    const std::string off = hmiLibrary().texts.textFromID("MAIN_PANEL", "STATUS_VQ_DISCONNECT");
    ASSERT_NE(on, off);
    uiSuspendTimerCallbacks();
    fake.connected = 0;
    EXPECT_TRUE(waitFor([&] { return text(PANEL_MAIN_STATUS_CONNECT) == off; }));
    fake.connected = 1;
    EXPECT_TRUE(waitFor([&] { return text(PANEL_MAIN_STATUS_CONNECT) == on; }));
    uiResumeTimerCallbacks();
}

TEST_F(CyclicTest, OperationModeAndFieldStatusShowTheirTextOnTheirColour) {
    startUp(false);
    const struct {
        int result;
        int colour;  // -1: as before
    } modes[] = {{0, 0xC0C0C0}, {1, 0x0000FF}, {2, 0xFF0000}, {4, -1}, {-2, -1}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.result);
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_STATUS_OPMODE, UI_ATTR_TEXT_BGCOLOR,
                           0x123456);
        uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_OPMODE, "before");
        fake.opMode = m.result;
        fake.opText = "mode " + std::to_string(m.result);
        tick();
        EXPECT_EQ(m.colour < 0 ? 0x123456 : m.colour,
                  attribute(PANEL_MAIN_STATUS_OPMODE, UI_ATTR_TEXT_BGCOLOR));
        EXPECT_EQ(m.result < 0 ? "before" : fake.opText, text(PANEL_MAIN_STATUS_OPMODE));
    }
    const struct {
        int result;
        int colour;
    } fields[] = {{0, 0xC0C0C0}, {1, 0x00FF00}, {2, 0xFF0000},
                  {3, 0xFF0000}, {4, 0xC0C0C0}, {-1, -1}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.result);
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_STATUS_SFSTATUS, UI_ATTR_TEXT_BGCOLOR,
                           0x123456);
        fake.sfStatus = f.result;
        tick();
        EXPECT_EQ(f.colour < 0 ? 0x123456 : f.colour,
                  attribute(PANEL_MAIN_STATUS_SFSTATUS, UI_ATTR_TEXT_BGCOLOR));
    }
}

TEST_F(CyclicTest, BusyCursorFollowsTheLibrarysActionAndLeavesOtherCursorsAlone) {
    startUp(false);
    auto cursor = [] {
        int c = 0;
        uiGetPanelAttribute(session().panelMain, UI_ATTR_MOUSE_CURSOR, &c);
        return c;
    };
    fake.busy = 1;
    tick();
    EXPECT_EQ(UI_CURSOR_BUSY, cursor());
    fake.busy = 0;
    tick();
    EXPECT_EQ(UI_CURSOR_DEFAULT, cursor());
    uiSetPanelAttribute(session().panelMain, UI_ATTR_MOUSE_CURSOR, UI_CURSOR_CROSS);
    fake.busy = 1;
    tick();
    EXPECT_EQ(UI_CURSOR_CROSS, cursor());
    uiSetPanelAttribute(session().panelMain, UI_ATTR_MOUSE_CURSOR, UI_CURSOR_DEFAULT);
}

TEST_F(CyclicTest, TheEndOfATeachInIsSeenOnceWithinOneTick) {
    startUp(false);
    tick();
    EXPECT_EQ(0, hmiCyclicState().teachInSeen);
    fake.teachIn = 1;
    tick(2);
    EXPECT_EQ(1, hmiCyclicState().teachInSeen);
    fake.teachIn = 0;
    tick();
    EXPECT_EQ(0, hmiCyclicState().teachInSeen);
}

TEST_F(CyclicTest, TheMessageWindowFollowsTheOperatorsWishAndItsClosing) {
    startUp(false);
    auto checkedMark = [this] { return checked(MENU_MAIN_OPTIONS_PC_CONFIG_MSG); };
    MessageDisplayCallback(session().panelMain, MENU_MAIN_OPTIONS_PC_CONFIG_MSG, UI_EVENT_COMMIT,
                           nullptr, 0, 0);
    EXPECT_EQ(1, session().display_msg_request);
    tick();
    EXPECT_EQ((std::vector<int>{1}), fake.displayMsgSet);
    EXPECT_TRUE(checkedMark());
    EXPECT_EQ(1, setting("display-msg"));
    tick();
    EXPECT_EQ(1u, fake.displayMsgSet.size());
    // The operator closes the window himself.
    fake.messageWindow = 0;
    tick();
    EXPECT_FALSE(checkedMark());
    EXPECT_EQ(0, setting("display-msg"));
    EXPECT_EQ(0, session().display_msg_request);
    EXPECT_EQ(1u, fake.displayMsgSet.size());
    // Switched on and off again from the menu.
    MessageDisplayCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
    tick();
    MessageDisplayCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
    tick();
    EXPECT_EQ((std::vector<int>{1, 1, 0}), fake.displayMsgSet);
    EXPECT_FALSE(checkedMark());
}

TEST_F(CyclicTest, SourceIndicatorsLevelNameAndSelectedFieldsFollowTheStatus) {
    startUp(false);
    const struct {
        int source, vq, file;
    } sources[] = {{1, 0x808080, 0xC0C0C0}, {2, 0xC0C0C0, 0x808080}, {0, 0xC0C0C0, 0xC0C0C0}};
    for (const auto& s : sources) {
        fake.configSource = s.source;
        tick();
        EXPECT_EQ(s.vq, attribute(PANEL_MAIN_SOURCE_VQ, UI_ATTR_TEXT_BGCOLOR)) << s.source;
        EXPECT_EQ(s.file, attribute(PANEL_MAIN_SOURCE_FILE, UI_ATTR_TEXT_BGCOLOR)) << s.source;
    }
    // A failed read leaves the indicators as they are.
    fake.configSource = -2;
    tick();
    EXPECT_EQ(0xC0C0C0, attribute(PANEL_MAIN_SOURCE_FILE, UI_ATTR_TEXT_BGCOLOR));

    fake.levelName = "Maintenance";
    tick();
    EXPECT_EQ("Maintenance", text(PANEL_MAIN_STATUS_LEVEL));

    fake.selectedA = 2;
    fake.selectedB = 4;
    tick();
    EXPECT_EQ("2, 4", text(PANEL_MAIN_ACTIVE_SF));
    fake.selectedResult = -2;
    fake.selectedA = 5;
    tick();
    EXPECT_EQ("2, 4", text(PANEL_MAIN_ACTIVE_SF));
}

TEST_F(CyclicTest, APartialFrameOnTheProtectSheetAsksForTheWholeScanAndIsDrawnAnyway) {
    startUp(true);
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleProtect, 1);
    ASSERT_EQ(session().handleProtect, page());
    tick();  // reading starts again on the new sheet
    fake.calls.clear();
    postFrame(0, 528, 2);
    tick();
    EXPECT_EQ(1, fake.count("output 0 528 1"));
    EXPECT_FALSE(frameWaiting());
    EXPECT_NE(0, measurePeer().measure_plot_handles[0]);

    // A whole scan asks for nothing.
    postFrame(0, 528, 1);
    tick();
    EXPECT_EQ(1, fake.count("output 0 528 1"));
    EXPECT_FALSE(frameWaiting());

    // On the measure sheet no request is sent.
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleMeasure, 1);
    ASSERT_EQ(session().handleMeasure, page());
    tick();
    postFrame(10, 400, 3);
    tick();
    EXPECT_EQ(1, fake.count("output 0 528 1"));
    EXPECT_FALSE(frameWaiting());
}

// Counts the paints a widget gets.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Handles the repaints the changes so far asked for.
void paintPending() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A pass shows what changed and nothing else: twice a second on top of 25 frames, a repaint of
// the whole graph or a restyled status field costs more than the frames themselves.
TEST_F(CyclicTest, APassWithNothingNewPaintsNeitherTheGraphNorTheStatusFields) {
    fake.opMode = 1;
    fake.sfStatus = 1;
    startUp(true);
    tick(2);
    paintPending();
    PaintCount graph(hmiMainGraph());
    PaintCount mode(uiGetCtrlWidget(session().panelMain, PANEL_MAIN_STATUS_OPMODE));
    PaintCount field(uiGetCtrlWidget(session().panelMain, PANEL_MAIN_STATUS_SFSTATUS));
    tick(3);
    paintPending();
    EXPECT_EQ(0, graph.count);
    EXPECT_EQ(0, mode.count);
    EXPECT_EQ(0, field.count);

    // A new field status repaints its field; a frame repaints the graph.
    fake.sfStatus = 2;
    tick();
    paintPending();
    EXPECT_EQ(0x0000FF, attribute(PANEL_MAIN_STATUS_OPMODE, UI_ATTR_TEXT_BGCOLOR));
    EXPECT_EQ(0xFF0000, attribute(PANEL_MAIN_STATUS_SFSTATUS, UI_ATTR_TEXT_BGCOLOR));
    EXPECT_LT(0, field.count);
    EXPECT_EQ(0, mode.count);
    EXPECT_EQ(0, graph.count);
    postFrame(0, 528, 1);
    tick();
    paintPending();
    EXPECT_NE(0, measurePeer().measure_plot_handles[0]);
    EXPECT_LT(0, graph.count);
}

TEST_F(CyclicTest, APassStartedInsideAPassDoesNothing) {
    startUp(false);
    int depth = 0;
    int deepest = 0;
    hmiLibrary().link.operationMode = [&](char*, unsigned short) {
        ++depth;
        deepest = std::max(deepest, depth);
        // A window opened inside the pass could run the status processing again.
        funcCyclicalProcessing();
        --depth;
        return -1;
    };
    tick();
    EXPECT_EQ(1, deepest);
}

TEST_F(CyclicTest, TheAssistantIsOfferedAtLevelThreeUntilTheOperatorDeclinedOftenEnough) {
    fake.level = 3;
    pcCfgWriteIntParameter("NoConfAssist_atStart_count", 2);
    pcCfgWriteIntParameter("NoConfAssist_atStart_limit", 3);
    fake.okCancelAnswer = 0;
    startUp(false);
    EXPECT_EQ(1, fake.count("okCancel message_request_configassist question_request_configassist"));
    EXPECT_EQ(3, setting("NoConfAssist_atStart_count"));

    // The next start does not ask again.
    hmiResetCyclicState();
    funcSetStartFlag();
    startUp(false);
    EXPECT_EQ(1, fake.count("okCancel message_request_configassist question_request_configassist"));

    // OK resets the count.
    pcCfgWriteIntParameter("NoConfAssist_atStart_count", 0);
    fake.okCancelAnswer = 1;
    hmiResetCyclicState();
    funcSetStartFlag();
    startUp(false);
    EXPECT_EQ(2, fake.count("okCancel message_request_configassist question_request_configassist"));
    EXPECT_EQ(0, setting("NoConfAssist_atStart_count"));

    // A question that cannot be shown is reported and changes nothing.
    fake.okCancelAnswer = -1;
    hmiResetCyclicState();
    funcSetStartFlag();
    shown.clear();
    startUp(false);
    EXPECT_EQ(0, setting("NoConfAssist_atStart_count"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ("The question cannot be shown.", shown.back().text);
}

// A frame's wake-up of the measure timer takes the status pass along when the pass would fall
// due before the next frame (one frame gap on, judged by the last gap), so that while the scanner
// streams the status timer need not wake the program by itself; the pass comes no sooner for
// it, and not at all while the status timer is off. Each frame here changes the operation mode's
// text; the field shows it only after a pass.
TEST_F(CyclicTest, AFramesWakeUpTakesAlongThePassThatFallsDueBeforeTheNextFrame) {
    startUp(true);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point zero = Clock::now();
    Clock::time_point now = zero;
    hmiHooks().passClock = [&now] { return now; };
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_INTERVAL, 0.5);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 1);
    tick();  // the last pass, at 0 ms
    struct Frame {
        int ms;       // when the frame's wake-up comes
        bool passes;  // whether the pass rides on it
    };
    // 25 frames a second from 100 ms on: the first with no gap known yet (half a period is
    // assumed); the pass falls due at 500 ms, which the frame at 460 ms takes along (the next
    // one would be late), and the next at 960 ms, taken along at 940 ms. Then frames 0.4 s
    // apart: each takes the pass along.
    std::vector<Frame> frames;
    for (int ms = 100; ms <= 940; ms += 40) frames.push_back({ms, ms == 460 || ms == 940});
    frames.push_back({1340, true});
    frames.push_back({1740, true});
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame at " << f.ms << " ms");
        now = zero + std::chrono::milliseconds(f.ms);
        fake.opText = "frame at " + std::to_string(f.ms);
        postFrame(0, 528, 1);
        measurePage().MeasureTimerCallback(session().panelMain, PANEL_MAIN_TIMER_MEASURE,
                                           UI_EVENT_TIMER_TICK, nullptr, 0, 0);
        EXPECT_FALSE(frameWaiting());
        EXPECT_EQ(f.passes, text(PANEL_MAIN_STATUS_OPMODE) == fake.opText);
    }
    // With the status timer off, no pass rides on the frames either.
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
    now = zero + std::chrono::seconds(10);
    fake.opText = "timer off";
    postFrame(0, 528, 1);
    measurePage().MeasureTimerCallback(session().panelMain, PANEL_MAIN_TIMER_MEASURE,
                                       UI_EVENT_TIMER_TICK, nullptr, 0, 0);
    EXPECT_NE("timer off", text(PANEL_MAIN_STATUS_OPMODE));
}

}  // namespace
