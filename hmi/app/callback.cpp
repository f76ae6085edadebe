// The work behind the commands, the shared checks of their handlers, and the callbacks of the
// main panel, its graph and pan buttons, bound by name from the panel file.

#include "app/callback.h"

#include <algorithm>
#include <string>

#include "app/authority.h"
#include "app/command_table.h"
#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/graph_view.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "app/load_toolbar.h"
#include "app/pc_config.h"
#include "library/library.h"
#include "pages/configuration/vq_config.h"
#include "pages/diagnosis/diagnosis.h"
#include "pages/measure/measure_display.h"
#include "pages/protect/def_pa.h"
#include "plot/plot_bmp.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

void measure_func(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                  std::int32_t stopIndex, std::int32_t resolution,
                  const std::uint32_t* motionValues, std::uint32_t motionCount) {
    // Between passes nobody takes a frame.
    ProgramSession::withCurrent([&](ProgramSession& s) {
        // Posted before the timer is woken, so the tick that follows finds this frame in the
        // mailbox.
        s.measurement.post(points, count, startIndex, stopIndex, resolution, motionValues,
                           motionCount);
        // Drawn as soon as the GUI thread is free: waiting for the next tick of a timer that
        // runs at the frame rate itself loses every frame that arrives just after a tick, most
        // of all on a busy machine. The tick stays for frames that came while timer callbacks
        // were suspended.
        uiWakeTimer(s.panelMain, PANEL_MAIN_TIMER_MEASURE);
    });
}

namespace {

HmiCommands defaultCommands() {
    HmiCommands c;
    c.cfgDataValid = [] { return funcCheckIfCfgDataValid(); };
    c.cfgDataChanged = [](int oldPage, int newPage, int quitting) {
        return funcCheckIfCfgDataChanged(oldPage, newPage, quitting);
    };
    c.loadConfigFromFile = [] { funcLoadConfigFromFile(); };
    c.storeConfigToFile = [] { funcStoreConfigToFile(); };
    c.showConfigDialog = [](int mode) { funcShowConfigDialog(mode); };
    c.assistDownload = [](int ask) { funcAssistDownload(ask); };
    c.fetchConfig = [] { funcFetchConfig(); };
    c.transferConfig = [](int checkScanner) { funcTransferConfig(checkScanner); };
    c.transferPA = [] { funcTransferPA(); };
    c.loadAreaFromFile = [] { return funcLoadProtectedAreaFromFile(); };
    c.storeAreaToFile = [] { return funcStoreProtectedAreaToFile(); };
    c.defineContourDialog = [] { return funcCallDefineContourDialog(); };
    c.cutContourDialog = [] { return funcCallCutContourDialog(); };
    c.deleteContour = [] { return funcDeleteContour(); };
    c.printAreaDialog = [] { return funcShowPrintPADialog(); };
    c.showDiagnosisValues = [] { funcShowDiagnosisValues(); };
    c.showErrorList = [] { funcShowErrorList(); };
    c.storeServiceFile = [] { funcStoreCoDiCollectionToFile(); };
    c.divideServiceFile = [] { funcDivideCoDiCollectionFile(); };
    c.setBackground = [](const char* path) { return setGraphBackground(path); };
    c.escapeDefinition = [] { funcEscapeDefineMode(); };
    return c;
}

}  // namespace

HmiCommands& hmiCommands() {
    // Built on the first call and kept until the program ends. Callers get a reference to this one
    // object, so a replaced entry takes effect at the next command.
    static HmiCommands commands = defaultCommands();
    return commands;
}

void hmiRestoreCommands() {
    // Assigns into the same object instead of making a new one, so references taken earlier from
    // hmiCommands() stay valid and see the defaults again.
    hmiCommands() = defaultCommands();
}

bool hmiStartValidCommand(int menuItem, int event) {
    // The order matters: the data check can put a message before the operator, so it runs only
    // once the event is a commit and the right holds. Only the result 1 lets the command start.
    return commandStarts(menuItem, event) && hmiCommands().cfgDataValid() == 1;
}

bool hmiConnectedOrWarn() {
    // Only 1 counts as connected; any other result, an error code included, leads to the warning.
    if (hmiLibrary().link.isConnect() == 1) return true;
    funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
    return false;
}

bool hmiSameScannerOrWarn() {
    // A failed comparison lets the command go on; only another scanner stops it.
    if (funcVqDgnCompareVQID() != 0) return true;
    funcCallMessagePopup("MSG_CONNECTED_VQ_CHANGED");
    return false;
}

int TabCtrlCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_TAB_CHANGED) switchTabPage();
    return 0;
}

int PanelMainCallback(int panel, int, int event, void*, int eventData1, int eventData2) {
    switch (event) {
        case UI_EVENT_KEYPRESS:
            // The key code arrives in eventData1. The rows that take it run before the active page
            // is set again below.
            cmdFollowKey(eventData1);
            break;
        case UI_EVENT_CLOSE:
            funcExitProgram();
            break;
        case UI_EVENT_PANEL_SIZE:
            // Each size is raised to its own minimum, and uiSetPanelSize takes the two in the
            // opposite order to the event. With eventData1 700 and eventData2 600 the call is
            // uiSetPanelSize(panel, 600, 800); with 900 and 600 no call is made.
            if (eventData1 < 800 || eventData2 < 500)
                uiSetPanelSize(panel, eventData2 < 500 ? 500 : eventData2,
                               eventData1 < 800 ? 800 : eventData1);
            layoutMainPanel(0, 0);
            uiSetCtrlAttribute(panel, PANEL_MAIN_TIMER_GRAPH, UI_ATTR_ENABLED, 1);
            break;
        default:
            break;
    }
    // Keys belong to the page that is shown.
    if (session().panelMain != 0 && uiGetActivePanel() == session().panelMain) {
        // Page 0 means that no tab page is active; the main panel then stays the active one.
        const int page = hmiActiveTabPage();
        if (page != 0) uiSetActivePanel(page);
    }
    // Reached after each event of the panel, whichever case ran, so this call is repeated
    // throughout the pass.
    hmiLibrary().system.doneStartup();
    return 0;
}

void hmiRegisterCallbacks() {
    // The commands' handlers are bound through the command table's rows; these are the
    // panels', controls' and timers' callbacks.
    static const UiCallbackEntry kEntries[] = {
        {"DiagnosisLoadCallback", DiagnosisLoadCallback},
        {"ShowMinAreaCallback", ShowMinAreaCallback},
        {"TabCtrlCallback", TabCtrlCallback},
        {"GraphCallback", GraphCallback},
        {"ButtonUpCallback", ButtonUpCallback},
        {"ButtonDownCallback", ButtonDownCallback},
        {"ButtonLeftCallback", ButtonLeftCallback},
        {"ButtonRightCallback", ButtonRightCallback},
        {"ButtonRoseCallback", ButtonRoseCallback},
        {"PanelMainCallback", PanelMainCallback},
        {"ErrorHandlerListCallback", ErrorHandlerListCallback},
        {"TimerStatusCallback", TimerStatusCallback},
        {"TimerCallback", TimerCallback},
        {"MeasureTimerCallback", MeasureTimerCallback},
        {"GraphTimerCallback", GraphTimerCallback},
        {"MessageCallback", MessageCallback},
        {"OkMessageCallback", OkMessageCallback},
        {"EventFunctionMainCallback", EventFunctionMainCallback},
    };
    // The count is taken from the table itself, so a new callback needs only its row above. The
    // name in the row must be the one the panel file uses, as the binding goes by name.
    uiRegisterCallbacks(kEntries, static_cast<int>(sizeof kEntries / sizeof kEntries[0]));
}

int ShowMinAreaCallback(int, int, int, void*, int, int) {
    // Bound in the panel file; the minimum-distance sector is drawn with the fields.
    return 0;
}

// ---- define modes on the main graph ------------------------------------------------------------

void funcResetLastPolygonPoint() {
    // Puts the last corner one segment before the start of the field, so that no place inside the
    // field counts as already passed. With startAngle 45 and segmentSize 0.5 the angle becomes
    // 44.5. Without an actual area only the radius is reset and the angle keeps its old value.
    session().last_polygon_point.radius = 0.0;
    if (const ProtectedAreaRecord* a = session().ActualProtectedAreaStruct)
        session().last_polygon_point.angle = a->startAngle - a->segmentSize;
}

namespace {

// The steps of one segment kind on the graph.
struct SegmentSteps {
    int flag;  // index into segment_started
    // Runs on each move while the flag is 0 and once more in the release that sets the flag to 1.
    void (*start)();
    // A negative result ends the definition through failSegment.
    int (*follow)();
    // Runs on the second release, after follow has succeeded and before apply.
    void (*fix)();
    int (*apply)();
    const char* message;
};

// A null result means that the mode is no segment mode; graphReleased and graphMoved use it as the
// test in their chains. The records are static, so the pointer stays valid after the call.
const SegmentSteps* segmentSteps(int mode) {
    static const SegmentSteps kFadeOut{0,
                                       funcDefineFadeOutStart,
                                       funcChangeFadeOutStop,
                                       funcDefineFadeOutStop,
                                       funcFadeOutSegment,
                                       "MSG_ERROR_FADE_OUT_SEGMENT"};
    static const SegmentSteps kRefcont{1,
                                       funcDefineRefcontStart,
                                       funcChangeRefcontStop,
                                       funcDefineRefcontStop,
                                       funcRefcontSegment,
                                       "MSG_ERROR_REFCONT_SEGMENT"};
    static const SegmentSteps kNoRefcont{2,
                                         funcDefineNoRefcontStart,
                                         funcChangeNoRefcontStop,
                                         funcDefineNoRefcontStop,
                                         funcNoRefcontSegment,
                                         "MSG_ERROR_NOREFCONT_SEGMENT"};
    switch (mode) {
        case DEFINE_MODE_FADE_OUT:
            return &kFadeOut;
        case DEFINE_MODE_REFCONT:
            return &kRefcont;
        case DEFINE_MODE_NOREFCONT:
            return &kNoRefcont;
        default:
            return nullptr;
    }
}

bool polygonMode(int mode) {
    // These three modes collect corners in the same way and differ only in what completePolygon
    // does at the end.
    return mode == DEFINE_MODE_POLYGON || mode == DEFINE_MODE_CHANGE_POLYGON ||
           mode == DEFINE_MODE_CHANGE_POLYGON_MULTI;
}

void completePolygon(int mode) {
    // Expects a mode that polygonMode accepts: whatever is neither of the two modes named here is
    // handled as the multi change.
    if (mode == DEFINE_MODE_POLYGON)
        funcDrawPolygonContour();
    else if (mode == DEFINE_MODE_CHANGE_POLYGON)
        funcEditAreaChangedPolygon();
    else
        funcEditAreaChangedPolygonMulti();
}

void endDefinition() {
    funcSetToDefineMode(DEFINE_MODE_NONE);
}

void failPolygon() {
    funcCallMessagePopup("MSG_ERROR_DEFINE_POLYGON_CONTOUR");
    // The last corner is put back so that the next polygon does not start from a corner of the
    // failed one.
    funcResetLastPolygonPoint();
    funcDeletePlots();
    endDefinition();
}

void failSegment(const SegmentSteps& steps) {
    funcCallMessagePopup(steps.message);
    funcDeletePlots();
    endDefinition();
    // Without this the first release of the next segment would be taken as its second one and
    // would close a segment that was never started.
    session().segment_started[steps.flag] = 0;
}

// A drawn field reaches the configuration only while the right to change fields holds: the
// level may have fallen since the definition started. Without it the definition ends as
// escape ends it, nothing is stored, and the operator hears the refusal.
bool mayStoreDefinition() {
    if (hmiLibrary().authority.checkAction("CHANGE_PSF") == 1) return true;
    funcEscapeDefineMode();
    uiBeep();
    return false;
}

void setCrossHair(vq4::plot::CrossHair style) {
    // Without a main graph the call does nothing, so the callers need no check of their own.
    if (vq4::plot::PlotWidget* graph = hmiMainGraph()) graph->setCursorCrossHair(1, style);
}

void graphReleased(int mode) {
    session().slide_graph_active = 0;
    if (mode == DEFINE_MODE_CIRCLE || mode == DEFINE_MODE_RECTANGLE) {
        // Only graphMoved sets this flag. A press and release without a move between them
        // therefore draws nothing and just ends the definition.
        if (session().figure_started != 0) {
            if (!mayStoreDefinition()) return;
            if (mode == DEFINE_MODE_CIRCLE)
                funcDrawCircleContour();
            else
                funcDrawRectangleContour();
        }
        session().figure_started = 0;
        endDefinition();
    } else if (polygonMode(mode)) {
        // Any corner may complete the polygon (at the stop angle or the last free place).
        if (!mayStoreDefinition()) return;
        // The result steers the definition: below 0 it fails, 1 completes the polygon, and any
        // other value leaves the mode running so that the next release can add a corner. The last
        // corner is handed over by address, so the call can move it on.
        const int r = funcDefinePolygonContour(&session().last_polygon_point);
        if (r < 0) {
            failPolygon();
        } else if (r == 1) {
            completePolygon(mode);
            funcResetLastPolygonPoint();
            endDefinition();
        }
    } else if (const SegmentSteps* steps = segmentSteps(mode)) {
        // A reference into the session, so setting it here is what graphMoved sees at the next
        // move.
        std::uint8_t& started = session().segment_started[steps->flag];
        // A segment takes two releases. The first fixes where it starts and sets the flag; the
        // second fixes where it stops, applies it and ends the mode.
        if (started == 0) {
            setCrossHair(vq4::plot::CrossHair::ShortCross);
            funcResetContourDefines();
            if (steps->follow() < 0) return failSegment(*steps);
            steps->start();
            started = 1;
        } else {
            // Asked only at the second release, since the first one stores nothing.
            if (!mayStoreDefinition()) return;
            // The stop is brought to the place of the release before it is fixed and applied; a
            // failure here leaves before either step.
            if (steps->follow() < 0) return failSegment(*steps);
            steps->fix();
            steps->apply();
            endDefinition();
            started = 0;
        }
    } else if (mode == DEFINE_MODE_SLIDE) {
        funcSlideProcess();
        // One slide lasts for one drag. The mode falls back to none, and another slide needs
        // slide_graph_active set again before the next press.
        endDefinition();
    } else {
        // Everything else ends up here, DEFINE_MODE_NONE included: the drag is processed as a zoom
        // and the cross hair is switched off.
        funcZoomProcessed();
        setCrossHair(vq4::plot::CrossHair::None);
    }
}

void graphMoved(int mode) {
    if (mode == DEFINE_MODE_CIRCLE) {
        funcChangeValueCircle();
        session().figure_started = 1;
    } else if (mode == DEFINE_MODE_RECTANGLE) {
        if (funcChangeValueRectangle() < 0) {
            funcCallMessagePopup("MSG_ERROR_DEFINE_RECTANGLE_CONTOUR");
            // An earlier move of the same drag may have set the flag. Clearing it keeps the failed
            // rectangle from counting as started in the next circle or rectangle definition.
            session().figure_started = 0;
            endDefinition();
        } else {
            session().figure_started = 1;
        }
    } else if (polygonMode(mode)) {
        // One corner that cannot be followed ends the whole polygon, not just the move.
        if (funcChangeValuePolygon(session().last_polygon_point) < 0) failPolygon();
    } else if (const SegmentSteps* steps = segmentSteps(mode)) {
        // Before the first release a move shifts the start of the segment, after it the stop. Only
        // the stop can fail here.
        if (session().segment_started[steps->flag] == 0)
            steps->start();
        else if (steps->follow() < 0)
            failSegment(*steps);
    } else if (mode == DEFINE_MODE_SLIDE) {
        funcSlideDefine();
    } else {
        funcZoomDefine();
    }
}

void graphPressed(int mode) {
    if (mode == DEFINE_MODE_CIRCLE || mode == DEFINE_MODE_RECTANGLE) {
        // Clears the values of an earlier figure before the drag begins, as graphMoved works on
        // them from the first move. Polygon and segment modes have no branch here because their
        // work is done on release.
        funcResetContourDefines();
        setCrossHair(vq4::plot::CrossHair::ShortCross);
    } else if (mode == DEFINE_MODE_SLIDE || mode == DEFINE_MODE_NONE) {
        funcResetZoomDefine();
        funcResetSlideDefine();
        // slide_graph_active is a request for one press: it switches the mode to slide and is
        // cleared at once. The moves that follow reach funcSlideDefine because GraphCallback reads
        // the mode anew for each event; without the request they define a zoom.
        if (session().slide_graph_active != 0) funcSetToDefineMode(DEFINE_MODE_SLIDE);
        session().slide_graph_active = 0;
    }
}

void graphRightClick(int mode) {
    if (!polygonMode(mode)) return;
    // A polygon needs at least three points: with pa_counter 2 the warning appears and the
    // definition goes on, with 3 it is completed.
    if (session().pa_counter <= 2) {
        funcCallMessagePopup("MSG_WNG_DEFINE_LESS_POINTS");
        return;
    }
    if (!mayStoreDefinition()) return;
    completePolygon(mode);
    funcResetLastPolygonPoint();
    endDefinition();
}

}  // namespace

int GraphCallback(int, int, int event, void*, int, int) {
    // Read once before the event is handled, so a mode changed by a handler takes effect with the
    // next event.
    const int mode = funcGetDefineMode();
    // While no point is counted, the last corner is set back on each event, so the first corner is
    // measured from the start of the actual area even if that area has changed since.
    if (session().pa_counter == 0) funcResetLastPolygonPoint();
    switch (event) {
        case UI_EVENT_COMMIT:  // cursor released
            graphReleased(mode);
            break;
        case UI_EVENT_VAL_CHANGED:  // cursor moved
            graphMoved(mode);
            break;
        case UI_EVENT_LEFT_CLICK:
            graphPressed(mode);
            break;
        case UI_EVENT_RIGHT_CLICK:
            graphRightClick(mode);
            break;
        default:
            break;
    }
    return 0;
}

namespace {

bool axisReversed(vq4::plot::Axis axis) {
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    // Without a graph the axis counts as not reversed, and the buttons keep their plain direction.
    return graph != nullptr && graph->isAxisReversed(axis);
}

}  // namespace

// While the graph is shown rotated the buttons keep their direction on the screen.
int ButtonUpCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    // Up and down ask the Y axis, left and right the X axis, so a graph reversed in one axis swaps
    // only that pair.
    if (axisReversed(vq4::plot::Axis::Y))
        funcButtonDown();
    else
        funcButtonUp();
    return 0;
}

int ButtonDownCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    if (axisReversed(vq4::plot::Axis::Y))
        funcButtonUp();
    else
        funcButtonDown();
    return 0;
}

int ButtonLeftCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    if (axisReversed(vq4::plot::Axis::X))
        funcButtonRight();
    else
        funcButtonLeft();
    return 0;
}

int ButtonRightCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    if (axisReversed(vq4::plot::Axis::X))
        funcButtonLeft();
    else
        funcButtonRight();
    return 0;
}

int ButtonRoseCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) funcOptimalZoom();
    return 0;
}

void funcStopTeachIn() {
    // Menus and tab pages are given back before the result of the stop is known, so the operator
    // can go on working after a failed teach-in too. The -1 stands for the page last set.
    funcSetMenu(-1);
    enableTabPanel(-1);
    // After a negative result nothing is stored and the field is not drawn again.
    if (hmiLibrary().link.teachInStop() < 0) {
        funcCallMessagePopup("MSG_ERROR_WHILE_TEACH_IN");
        return;
    }
    // The level may have fallen while the scanner taught: the right of the command is asked
    // again, and without it the field is taken from the configuration again.
    if (hmiLibrary().authority.checkAction("TEACH-IN") != 1) {
        uiBeep();
        funcShowProtectedArea(session().index_actual_protected_area);
        return;
    }
    // Reached only when the stop succeeded and the right still holds; the taught field goes into
    // the area with the actual index.
    funcStoreDefinedProtectedArea(session().index_actual_protected_area);
}
