// Cyclic status processing.

#include "app/cyclic.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "app/authority.h"
#include "app/field_display.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/load_toolbar.h"
#include "app/login.h"
#include "app/program_exit.h"
#include "app/reading.h"
#include "app/startup_log.h"
#include "library/library.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

constexpr int kStartupDelay = 4;
constexpr int kWaitConnect = 20;
constexpr std::uint16_t kDefaultMaxPsf = 4000;
constexpr std::uint16_t kDefaultMaxOsf = 15000;
constexpr int kTextSize = 200;
constexpr int kGrey = 0xC0C0C0;
constexpr int kDarkGrey = 0x808080;

// This module's state of the running pass.
struct CyclicState {
    int startup_delay_count = kStartupDelay;
    int wait_connect_count = kWaitConnect;
    int was_connected = 0;
    std::uint8_t teach_in_seen = 0;
    int display_msg_shown = 0;
    int shown_config_source = -1;
    bool pass_running = false;
    // When the last pass started and the last frame's wake-up came, and the status timer's
    // interval as last seen, for the passes that ride on the frames' wake-ups.
    std::chrono::steady_clock::time_point last_pass;
    std::chrono::steady_clock::time_point last_frame;
    std::chrono::steady_clock::duration period{};
};

CyclicState& st() {
    return session().state<CyclicState>();
}

bool connected() {
    return hmiLibrary().link.isConnect() == 1;
}

// The time by which passes fall due.
std::chrono::steady_clock::time_point passTime() {
    return hmiHooks().passClock ? hmiHooks().passClock() : std::chrono::steady_clock::now();
}

// Everything that talks to the scanner runs off the user-interface thread: the windows keep
// painting and the status timer stays suspended meanwhile.
template <class F>
auto longCall(F&& f) {
    return uiRunLongCall(std::forward<F>(f));
}

void setTitle() {
    char title[kTextSize] = "";
    hmiReadApplicationTitle(title, sizeof title);
    if (title[0] != 0) uiSetPanelAttribute(session().panelMain, UI_ATTR_TITLE, title);
}

}  // namespace

namespace {

void osfStep() {
    const int fromFile = hmiLibrary().diagnosis.maxOsfFromInfoFile();
    if (fromFile > 0) session().diag_max_osf_distance = static_cast<std::uint16_t>(fromFile);
    if (session().diag_max_osf_distance < session().diag_max_psf_distance)
        session().diag_max_osf_distance = session().diag_max_psf_distance;
}

void offlineLimits() {
    ProgramLibrary& lib = hmiLibrary();
    session().diag_max_psf_distance = kDefaultMaxPsf;
    session().diag_max_osf_distance = kDefaultMaxOsf;
    const int fromFile = lib.diagnosis.maxPsfFromInfoFile();
    if (fromFile > 0) session().diag_max_psf_distance = static_cast<std::uint16_t>(fromFile);
    osfStep();
    lib.diagnosis.setMaxPSFDistance(session().diag_max_psf_distance);
    lib.diagnosis.setMaxOSFDistance(session().diag_max_osf_distance);
}

// Stores the identity and reads the scanner's minimum field and maximum PSF distance.
void showStatusInformation() {
    hmiStartupStep("reading the status information");
    const int r = longCall([] {
        return hmiLibrary().dialogs.showStatusInfo(&session().diag_min_sf_distance,
                                                   &session().diag_max_psf_distance, 0);
    });
    hmiStartupStep("status information read (" + std::to_string(r) + ")");
}

void loadConfiguration() {
    hmiStartupStep("loading the configuration");
    const int r = longCall([] { return hmiLibrary().configuration.loadConfig(); });
    hmiStartupStep("configuration loaded (" + std::to_string(r) + ")");
    if (r >= 0) framePages().configuration->scannerConfigRead();
}

void setMenusOnProtectSheet() {
    if (session().handleProtect != 0 && hmiActiveTabPage() == session().handleProtect) {
        funcSetMenu(-1);
        enableTabPanel(-1);
    }
}

int readIntSetting(const char* name, int* value) {
    return hmiLibrary().settings.readInt(name, value);
}

void assistantPrompt() {
    ProgramLibrary& lib = hmiLibrary();
    int count = 0;
    int limit = 0;
    // Unreadable settings: no prompt (the shipped layout gives both).
    if (readIntSetting("NoConfAssist_atStart_count", &count) != 0 ||
        readIntSetting("NoConfAssist_atStart_limit", &limit) != 0 || count >= limit)
        return;
    if (lib.dialogs.initOkCancelDialog() < 0) {
        funcCallMessagePopup("MSG_ERROR_CALL_OK_CANCEL_DIALOG");
        return;
    }
    const int answer = lib.dialogs.callOkCancelDialog("message_request_configassist",
                                                      "question_request_configassist");
    if (answer < 0) {
        funcCallMessagePopup("MSG_ERROR_CALL_OK_CANCEL_DIALOG");
    } else if (answer == 1) {
        if (framePages().configuration->cfgDataValid() == 1) {
            framePages().configuration->showConfigDialog(1);
            uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleConfig,
                               1);
        }
        hmiLibrary().settings.writeInt("NoConfAssist_atStart_count", 0);
    } else {
        hmiLibrary().settings.writeInt("NoConfAssist_atStart_count", count + 1);
    }
    lib.dialogs.doneOkCancelDialog();
}

// Ended meanwhile, by the operator's exit or the system's request: nothing more of the
// start-up opens, nothing more is read or offered.
bool startupCut() {
    if (!hmiProgramEnds()) return false;
    hmiStartupStep("the program ends: the rest of the start-up is left out");
    hmiStartupWatch(false);
    return true;
}

// Steps 4.4 to 4.8: once, at the first connection or after waiting in vain.
void completeStartup() {
    ProgramLibrary& lib = hmiLibrary();
    hmiStartupStep(std::string("start-up completes ") +
                   (st().was_connected == 1 ? "connected" : "without a scanner"));
    lib.dialogs.endStatusAction();
    funcResetStartFlag();
    if (startupCut()) return;
    const int level = lib.authority.currentLevel();
    if (level == 0) {
        hmiStartupStep("log-in window opens");
        const int shown = funcChangeAuthority(-1);
        hmiStartupStep(shown >= 0 ? "log-in window closed (level " +
                                        std::to_string(lib.authority.currentLevel()) + ")"
                                  : "the log-in window could not be opened (" +
                                        std::to_string(shown) + ")");
    } else {
        hmiStartupStep("level " + std::to_string(level) + ": no log-in window");
        funcSetMenu(-1);
        enableTabPanel(-1);
    }
    if (startupCut()) return;
    if (st().was_connected == 1) {
        setTitle();
        showStatusInformation();
        osfStep();
        lib.diagnosis.setMaxOSFDistance(session().diag_max_osf_distance);
        framePages().protect->requestScannerCoupleRedraw();
    } else {
        offlineLimits();
    }
    if (startupCut()) return;
    if (lib.authority.currentLevel() == 2) framePages().configuration->assistDownload(1);
    if (startupCut()) return;
    if (lib.authority.currentLevel() == 3) assistantPrompt();
    hmiStartupStep("start-up done");
    hmiStartupWatch(false);
}

void connectionGained() {
    ProgramLibrary& lib = hmiLibrary();
    st().was_connected = 1;
    setTitle();
    const int same = longCall([] { return hmiLibrary().diagnosis.compareVQID(); });
    hmiStartupStep("connection gained (identity check " + std::to_string(same) + ")");
    if (same == 0) {
        // Another scanner: nothing of the old one stays, and its operator must log in again.
        // Changes in no file are offered for saving first: the reload replaces them.
        framePages().configuration->offerSaveBeforeReplace();
        framePages().protect->markAllFieldsHidden();
        framePages().protect->forgetActiveField();
        longCall([] { return hmiLibrary().authority.setAuthorityLevel(0, ""); });
        funcNoteAuthorityLevel();
        loadConfiguration();
        funcChangeAuthority(hmiActiveTabPage());
        session().diag_max_psf_distance = kDefaultMaxPsf;
        session().diag_max_osf_distance = kDefaultMaxOsf;
        if (hmiProgramEnds()) return;
        showStatusInformation();
        osfStep();
        lib.diagnosis.setMaxOSFDistance(session().diag_max_osf_distance);
        framePages().protect->requestScannerCoupleRedraw();
        if (framePages().protect->activeField() == nullptr) funcSetAndShowActualAreaCouple(0);
    } else {
        // The same scanner (or one that could not be asked): configuration, fields and level
        // stay; only the distances are read again.
        session().diag_max_psf_distance = kDefaultMaxPsf;
        session().diag_max_osf_distance = kDefaultMaxOsf;
        longCall([] {
            return hmiLibrary().diagnosis.readSFDistances(&session().diag_min_sf_distance,
                                                          &session().diag_max_psf_distance);
        });
        osfStep();
        lib.diagnosis.setMaxOSFDistance(session().diag_max_osf_distance);
        longCall([] { return hmiLibrary().diagnosis.refreshAdditionalFeature(); });
        // A store that failed meanwhile left the scanner's configuration unknown: read it.
        framePages().configuration->rereadAfterFailedStore();
    }
    funcDrawAllProtectedAreas();
    setMenusOnProtectSheet();
}

// The connection field; set only when it changes, as each setting repaints it.
void showConnection() {
    const char* text = hmiLibrary().texts.textFromID(
        "MAIN_PANEL", connected() ? "STATUS_VQ_CONNECT" : "STATUS_VQ_DISCONNECT");
    std::string shown;
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_CONNECT, &shown);
    if (text != nullptr && shown != text)
        uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_CONNECT, text);
}

void connectionLost() {
    offlineLimits();
    funcDrawAllProtectedAreas();
    setTitle();
    setMenusOnProtectSheet();
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_MOTION_TABLE, UI_ATTR_VISIBLE, 0);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_MOTION_STATE, UI_ATTR_VISIBLE, 0);
}

// A colour is set only when it changes: each setting restyles and repaints the field.
void setBackground(int ctrl, int colour) {
    int shown = -1;
    uiGetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_TEXT_BGCOLOR, &shown);
    if (shown != colour)
        uiSetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_TEXT_BGCOLOR, colour);
}

void showOperationMode() {
    char text[kTextSize] = "";
    const int mode = hmiLibrary().link.operationMode(text, sizeof text);
    if (mode < 0) return;
    uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_OPMODE, text);
    const int colours[] = {0xC0C0C0, 0x0000FF, 0xFF0000};
    if (mode <= 2) setBackground(PANEL_MAIN_STATUS_OPMODE, colours[mode]);
}

void showFieldStatus() {
    char text[kTextSize] = "";
    const int status = hmiLibrary().link.sfStatus(text, sizeof text);
    if (status < 0) return;
    uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_SFSTATUS, text);
    const int colour = status == 1 ? 0x00FF00 : (status == 2 || status == 3) ? 0xFF0000 : kGrey;
    setBackground(PANEL_MAIN_STATUS_SFSTATUS, colour);
}

void followBusyCursor() {
    int cursor = UI_CURSOR_DEFAULT;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_MOUSE_CURSOR, &cursor);
    const bool busy = hmiLibrary().link.action() == 1;
    if (busy && cursor == UI_CURSOR_DEFAULT)
        uiSetPanelAttribute(session().panelMain, UI_ATTR_MOUSE_CURSOR, UI_CURSOR_BUSY);
    else if (!busy && cursor == UI_CURSOR_BUSY)
        uiSetPanelAttribute(session().panelMain, UI_ATTR_MOUSE_CURSOR, UI_CURSOR_DEFAULT);
}

void followTeachIn() {
    if (hmiLibrary().link.teachInRunning() != 0) {
        st().teach_in_seen = 1;
    } else if (st().teach_in_seen != 0) {
        framePages().protect->stopTeachIn();
        st().teach_in_seen = 0;
    }
}

void followHorizontalScroll() {
    int bars = UI_SCROLL_NONE;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BARS, &bars);
    if (bars != UI_SCROLL_HORIZONTAL) return;
    int offset = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_HSCROLL_OFFSET, &offset);
    if (offset == session().main_hscroll_offset) return;
    layoutMainPanel(offset - session().main_hscroll_offset, 1);
    session().main_hscroll_offset = offset;
}

void setMessageWindowState(int shown) {
    const int bar = uiGetPanelMenuBar(session().panelMain);
    uiSetMenuBarAttribute(bar, MENU_MAIN_OPTIONS_PC_CONFIG_MSG, UI_ATTR_CHECKED, shown);
    hmiLibrary().settings.writeInt("display-msg", shown);
}

void followMessageWindow() {
    ProgramLibrary& lib = hmiLibrary();
    if (st().display_msg_shown != session().display_msg_request) {
        const int shown = st().display_msg_shown == 0 ? 1 : 0;
        lib.link.setDisplayMsg(shown);
        st().display_msg_shown = session().display_msg_request = shown;
        setMessageWindowState(shown);
        uiDelay(hmiHooks().messageWindowDelay);
    } else if (session().display_msg_request == 1 && lib.link.existMessageDialog() == 0) {
        // The operator closed the window.
        st().display_msg_shown = session().display_msg_request = 0;
        setMessageWindowState(0);
    }
}

void showConfigSource() {
    const int source = hmiLibrary().link.configSource();
    if (source < 0 || source == st().shown_config_source) return;
    st().shown_config_source = source;
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_SOURCE_VQ, UI_ATTR_TEXT_BGCOLOR,
                       source == 1 ? kDarkGrey : kGrey);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_SOURCE_FILE, UI_ATTR_TEXT_BGCOLOR,
                       source == 2 ? kDarkGrey : kGrey);
}

void pass() {
    ProgramLibrary& lib = hmiLibrary();
    if (st().startup_delay_count > 0) {
        --st().startup_delay_count;
        return;
    }
    // 2: the link, and measurement reading on the two sheets that draw it.
    const int sheet = hmiActivePanel();
    showConnection();
    if (connected()) {
        if (sheet != 0 && (sheet == session().handleMeasure || sheet == session().handleProtect))
            startReading();
    } else {
        stopReading();
    }
    funcSetActiveSFString();

    if (st().wait_connect_count > 0) {
        --st().wait_connect_count;
        hmiStartupStep("waiting for the connection: " + std::to_string(st().wait_connect_count) +
                       " ticks left, " + (connected() ? "connected" : "not connected"));
        if (connected()) {
            // The first connection loads the configuration without an identity check.
            loadConfiguration();
            st().wait_connect_count = 0;
            st().was_connected = 1;
            if (framePages().protect->activeField() == nullptr)
                funcSetAndShowActualAreaCouple(0);
        }
        if (st().wait_connect_count == 0) completeStartup();
    } else {
        if (st().was_connected == 0 && connected()) connectionGained();
        if (st().was_connected == 1 && !connected()) connectionLost();
        if (!connected()) st().was_connected = 0;
    }

    showOperationMode();
    showFieldStatus();
    followBusyCursor();
    followTeachIn();
    followHorizontalScroll();
    if (lib.link.displaySFArea() == 1 && connected())
        framePages().protect->loadAndDisplaySFArea();
    followMessageWindow();
    showConfigSource();
    // A level the scanner or the library lowered: unsaved changes are offered for saving.
    if (st().wait_connect_count == 0) funcFollowAuthorityLevel();
    uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_LEVEL, lib.authority.currentLevelName());
    // A frame the measure timer has not taken yet is drawn here; each frame once.
    funcDrawMeasurement();
    if (vq4::plot::PlotWidget* graph = hmiMainGraph()) graph->refresh();
}

}  // namespace

// The field limits are written in this module only; the protective-field page has them read
// again before each definition mode.
void hmiRefreshFieldLimits() {
    session().diag_max_psf_distance = kDefaultMaxPsf;
    session().diag_max_osf_distance = kDefaultMaxOsf;
    // A failed call answers a negative code, which is no distance.
    if (const int psf = hmiLibrary().link.maxPSFDistance(); psf > 0)
        session().diag_max_psf_distance = static_cast<std::uint16_t>(std::min(psf, 0xFFFF));
    if (const int osf = hmiLibrary().diagnosis.maxOsfFromInfoFile(); osf > 0)
        session().diag_max_osf_distance = static_cast<std::uint16_t>(std::min(osf, 0xFFFF));
    if (session().diag_max_osf_distance < session().diag_max_psf_distance)
        session().diag_max_osf_distance = session().diag_max_psf_distance;
}

void funcDrawMeasurement() {
    if (!framePages().measure->takeMeasurement()) return;
    const vq4hmi::MeasurementFrame& frame = framePages().measure->measurementFrame();
    const bool wholeScan = frame.measure_start_index == 0 && frame.measure_stop_index == 528 &&
                           frame.measure_resolution == 1;
    if (!wholeScan && session().handleProtect != 0 && hmiActiveTabPage() == session().handleProtect)
        longCall([] { return hmiLibrary().diagnosis.setOutputParameter(0, 528, 1); });
    // The frame that caused the request is drawn as it is, unless the reading stopped meanwhile.
    if (!framePages().measure->measurementWaiting()) return;
    framePages().measure->updateMotionData();
    framePages().measure->updateMeasureDisplay();
    framePages().measure->measurementDrawn();
}

int TimerStatusCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_TIMER_TICK) return 0;
    st().last_pass = passTime();
    // The pass shows the connection: the connection timer is needed only when a box inside a
    // pass holds the next one.
    hmiPutOffTimerTick(PANEL_MAIN_TIMER_CONNECTION);
    // A pass never overlaps another timer callback, however long a dialog inside it stays open.
    uiSuspendTimerCallbacks();
    funcCyclicalProcessing();
    uiResumeTimerCallbacks();
    return 0;
}

void hmiStatusPassWithFrame() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = passTime();
    const Clock::duration gap = now - st().last_frame;
    st().last_frame = now;
    // No pass falls due sooner than half a period after the last one: only from then on is the
    // timer asked.
    if (now - st().last_pass < st().period / 2) return;
    const int panel = session().panelMain;
    int enabled = 0;
    double interval = 0.0;
    if (uiGetCtrlAttribute(panel, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, &enabled) != 0 ||
        enabled == 0 ||
        uiGetCtrlAttribute(panel, PANEL_MAIN_TIMER_STATUS, UI_ATTR_INTERVAL, &interval) != 0)
        return;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(interval));
    st().period = period;
    // The next frame is expected one gap from now; passes come no closer than half the period.
    if (now + std::min(gap, period / 2) < st().last_pass + period) return;
    hmiPutOffTimerTick(PANEL_MAIN_TIMER_STATUS);
    TimerStatusCallback(panel, PANEL_MAIN_TIMER_STATUS, UI_EVENT_TIMER_TICK, nullptr, 0, 0);
}

void hmiPutOffTimerTick(int ctrl) {
    uiPutOffTimer(session().panelMain, ctrl);
}

int TimerConnectionCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_TIMER_TICK) return 0;
    // From the status pass's first showing on; inside a pass, a box's loop included, it keeps
    // the field true to the link while the pass's own callbacks are held.
    if (session().panelMain != 0 && st().startup_delay_count == 0) showConnection();
    return 0;
}

void funcCyclicalProcessing() {
    if (st().pass_running || session().panelMain == 0) return;
    struct Running {
        Running() { st().pass_running = true; }
        ~Running() { st().pass_running = false; }
    } running;
    // A tab clicked while the pass keeps the window busy (the status reading after the log-in)
    // is shown once the pass, with its questions, is done; a click from before is not the
    // pass's to take.
    funcHeldTabClick(false);
    pass();
    funcHeldTabClick(true);
}

HmiCyclicState hmiCyclicState() {
    return {st().startup_delay_count, st().wait_connect_count, st().was_connected,
            st().teach_in_seen,       st().display_msg_shown,  st().shown_config_source};
}

void hmiResetCyclicState() {
    session().forget<CyclicState>();
}

int funcVqDgnCompareVQID() {
    hmiLibrary().dialogs.initProgress("CHECK_IF_VQ_CHANGED");
    hmiLibrary().dialogs.setProgress(50);
    const int result = uiRunLongCall([] { return hmiLibrary().diagnosis.compareVQID(); });
    hmiLibrary().dialogs.doneProgress();
    return result;
}
