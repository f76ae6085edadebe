// Callbacks of the main panel, bound by name from the panel file.

#include "callback.h"

#include <algorithm>
#include <string>

#include "authority.h"
#include "cyclic.h"
#include "def_pa.h"
#include "diagnosis.h"
#include "dll_exports.h"
#include "graph_view.h"
#include "hmi_main.h"
#include "hmi_main_uir.h"
#include "hmi_message.h"
#include "hmi_seams.h"
#include "language.h"
#include "load_toolbar.h"
#include "measure_display.h"
#include "misc.h"
#include "pc_config.h"
#include "plot/plot_bmp.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"
#include "vq_config.h"

// Connects the events of the main panel with the functions that carry them out, and hands measured
// frames to the session for drawing. A menu or toolbar callback tests the event, then the
// permission of its menu item, then where needed the configuration data or the connection, and
// runs the command last, often through the replaceable table behind hmiCommands. The graph
// callback works differently: it sends press, move and release to the handler of the current
// define mode, and the figure grows in the session from event to event. Started flags, the last
// polygon point and panel handles therefore have to be reset wherever a definition or popup ends.
void measure_func(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                  std::int32_t stopIndex, std::int32_t resolution,
                  const std::uint32_t* motionValues, std::uint32_t motionCount) {
    // Between passes nobody takes a frame.
    ProgramSession::withCurrent([&](ProgramSession& s) {
        // Posted before the timer is woken; the other way round the timer could run without
        // finding this frame.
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

// This module's state of the running pass.
struct CallbackState {
    // Number of letters of the quit word typed so far. Between two keys it lies from 0 to 3,
    // because followQuitSequence sets it back as soon as it reaches 4.
    int quit_key_state = 0;
};

// The state hangs on the current session and not on a static variable, so a half-typed quit word
// belongs to the session in which it was typed.
CallbackState& st() {
    return session().state<CallbackState>();
}


// Fills the slots with the real functions. Callbacks that go through hmiCommands() reach them by
// way of this table, so one slot can be replaced without touching the callback that uses it.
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
    c.setStandardConfig = [] { return vqCfgSetVQ4StandardConfig(); };
    c.loadAreaFromFile = [] { return funcLoadProtectedAreaFromFile(); };
    c.storeAreaToFile = [] { return funcStoreProtectedAreaToFile(); };
    c.defineContourDialog = [] { return funcCallDefineContourDialog(); };
    c.cutContourDialog = [] { return funcCallCutContourDialog(); };
    c.deleteContour = [] { return funcDeleteContour(); };
    c.printAreaDialog = [] { return funcShowPrintPADialog(); };
    c.initChangedSfDialog = [] { return initVQ4ChangedSfDialogDLL(); };
    c.callChangedSfDialog = [] { return callVQ4ChangedSfDialogDLL(); };
    c.doneChangedSfDialog = [] { return doneVQ4ChangedSfDialogDLL(); };
    c.teachInDialog = [](double startAngle, double stopAngle, std::uint16_t* scans,
                         std::uint16_t* offset, double* start, double* stop) {
        return initVq4TeachInDialogDLL(startAngle, stopAngle, scans, offset, start, stop);
    };
    c.doneTeachInDialog = [] { return doneVq4TeachInDialogDLL(); };
    c.teachInStart = [](std::uint32_t area, std::uint16_t scans, std::uint16_t offset, double start,
                        double stop) { return cmdTeachInStart(area, scans, offset, start, stop); };
    c.teachInStop = [] { return cmdTeachInStop(); };
    c.showDiagnosisValues = [] { funcShowDiagnosisValues(); };
    c.showErrorList = [] { funcShowErrorList(); };
    c.storeServiceFile = [] { funcStoreCoDiCollectionToFile(); };
    c.divideServiceFile = [] { funcDivideCoDiCollectionFile(); };
    c.windowCheckAdjustment = [] { return vqDgnWindowCheckAdjustment(); };
    c.resetScanner = [] { return vqDgnResetVQ(); };
    c.setPasswordWithSuperPassword = [] { return callVq4SetPWWithSPWDialog(); };
    c.saveFileName = [](const char* titleId, const char* extensionId) {
        // A null path becomes an empty string here, so callers need to test for empty alone, as
        // GraphSaveCallback does.
        const char* path = mscSaveFileDialog(titleId, extensionId, "");
        return std::string(path != nullptr ? path : "");
    };
    c.setBackground = [](const char* path) { return setGraphBackground(path); };
    c.escapeDefinition = [] { funcEscapeDefineMode(); };
    return c;
}

// A command runs only when its item is allowed now; a refused one beeps.
bool commandAllowed(int menuItem) {
    // Exactly 1 counts as allowed; any other answer is treated as a refusal.
    if (funcMenuItemAllowed(menuItem) == 1) return true;
    uiBeep();
    return false;
}

// Menu items and the toolbar buttons bound to them report the commit event.
bool startCommand(int event, int menuItem) {
    // The event is tested first. The other way round, every event other than a commit on a
    // forbidden item would make the beep sound.
    return event == UI_EVENT_COMMIT && commandAllowed(menuItem);
}

// The command works on the configuration: without valid data the check has said why.
bool startValidCommand(int event, int menuItem) {
    // The data check comes last because it may put a message on the screen: an event that is no
    // commit, or a refused item, must not bring that message up.
    return startCommand(event, menuItem) && hmiCommands().cfgDataValid() == 1;
}

// Shows its message itself, so a caller just leaves on false. It stands behind the permission test
// in the conditions that use it, which keeps a refused command from reporting a missing connection
// as well.
bool connectedOrWarn() {
    if (hmiLibrary().isConnect() == 1) return true;
    funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
    return false;
}

// A failed comparison lets the command go on; only another scanner stops it.
bool sameScannerOrWarn() {
    // 0 is the one answer that stops the command. LoadStdConfigCallback is stricter and demands
    // exactly 1, so the two tests can't be exchanged for each other.
    if (funcVqDgnCompareVQID() != 0) return true;
    funcCallMessagePopup("MSG_CONNECTED_VQ_CHANGED");
    return false;
}

// Turns the check mark of the item over; the new state (1 checked).
int toggleCheckMark(int menuItem) {
    // The check mark in the menu bar is itself the stored state that is read and turned over.
    // Callers write the returned value to the settings, so mark and setting agree.
    const int bar = uiGetPanelMenuBar(session().panelMain);
    int checked = 0;
    uiGetMenuBarAttribute(bar, menuItem, UI_ATTR_CHECKED, &checked);
    const int now = checked != 0 ? 0 : 1;
    uiSetMenuBarAttribute(bar, menuItem, UI_ATTR_CHECKED, now);
    return now;
}

// Shared end of the selection popup for OK, cancel and close. It may be called when no popup is
// open, since a handle of 0 means none.
void discardSelectionPopup() {
    if (session().panelPaSelect == 0) return;
    const int popup = session().panelPaSelect;
    // Cleared before the panel goes away: a callback that runs during the removal then finds 0 and
    // doesn't discard the same panel a second time. The local copy keeps the handle for the two
    // calls below.
    session().panelPaSelect = 0;
    uiRemovePopup(popup);
    uiDiscardPanel(popup);
}

// Common path of the mode commands and of hmiStepTabPage. A page handle of 0 stands for a page
// that isn't there and is skipped silently, while a refused item beeps. The result is 0 in each
// case, so callbacks can return it directly.
int showPage(int menuItem, int page) {
    if (!commandAllowed(menuItem) || page == 0) return 0;
    // The tab control reports the change; switchTabPage decides whether it stands.
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, page, 1);
    return 0;
}

// Q U I T in capitals ends the program without the question of the exit command, but unsaved
// or unsent changes are offered first, as when the window is closed; any other key starts the
// count again.
void followQuitSequence(int key) {
    static const int kSequence[] = {'Q', 'U', 'I', 'T'};
    // The state is a valid index here because it is below 4 whenever a key arrives. After Q and U,
    // for example, it is 2 and the key is compared with I; an X at that point sets it back to 0.
    if (key != kSequence[st().quit_key_state]) {
        st().quit_key_state = 0;
        return;
    }
    if (++st().quit_key_state < 4) return;
    // Cleared before the question is asked, so if the operator decides to stay, the whole word has
    // to be typed again.
    st().quit_key_state = 0;
    // The status processing waits while the question is open, as for the close box.
    uiSuspendTimerCallbacks();
    // The active page is passed as both old and new page because no page change is meant; the last
    // argument, 1, marks the call as quitting.
    const int page = hmiActiveTabPage();
    const bool mayQuit = hmiCommands().cfgDataChanged(page, page, 1) != 0;
    // Resumed before the answer is looked at. If this stood only in one branch, the timers would
    // stay suspended after the operator chose to stay.
    uiResumeTimerCallbacks();
    if (mayQuit) uiQuitUserInterface(0);
}

// The handle is tested against 0 first: without a diagnosis page and without an active page both
// values would be 0 and would wrongly compare as equal.
bool diagnosisPageActive() {
    return session().handleDiagnosis != 0 && hmiActiveTabPage() == session().handleDiagnosis;
}

// Each key passes through three independent steps: the drag-pan request, the key's own command,
// and the quit word. F1 pressed while slide_graph_active is already set takes the second branch
// and so withdraws the request.
void followKey(int key) {
    // F1 asks for drag-pan with the next click on the graph; every other key drops the request.
    if (key == UI_KEY_F1 && session().slide_graph_active == 0)
        funcSetSlideGraph();
    else
        funcResetSlideGraph();
    HmiCommands& cmd = hmiCommands();
    // Needs the diagnosis page in front and a level of at least 4. The key has no menu item whose
    // permission could be asked, so both conditions are tested here and a refusal beeps.
    if (key == UI_KEY_F1 + 5) {
        if (diagnosisPageActive() && hmiLibrary().currentLevel() > 3)
            cmd.showDiagnosisValues();
        else
            uiBeep();
    } else if (key == UI_KEY_F1 + 6) {
        // This key asks for a named right instead of comparing the level, so the level that is
        // needed is decided where the rights are kept.
        if (diagnosisPageActive() && hmiLibrary().checkAction("DIVIDE_SERVICE_FILE") == 1)
            cmd.divideServiceFile();
        else
            uiBeep();
    } else if (key == UI_KEY_ESC) {
        cmd.escapeDefinition();
    } else if (key == 'B') {
        cmd.setBackground(hmiResolvePath("vq4_bg.bmp").c_str());
    }
    // Runs for keys with a command of their own too. B, for example, sets the background and also
    // breaks off a quit word that was begun.
    followQuitSequence(key);
}

}  // namespace

// The table is built on the first call and handed out by reference, so an assignment to one of its
// entries holds for every later call until hmiRestoreCommands.
HmiCommands& hmiCommands() {
    static HmiCommands commands = defaultCommands();
    return commands;
}

// Assigns into the existing table and doesn't create a new one, so references obtained earlier
// from hmiCommands stay valid and see the standard functions again.
void hmiRestoreCommands() {
    hmiCommands() = defaultCommands();
}


// Moves by a number of tabs, negative for backwards, and wraps round at both ends. The tab found
// is translated into its menu item, so stepping obeys the same permission as the mode commands.
void hmiStepTabPage(int step) {
    if (session().panelMain == 0 || session().mainTabCtrl <= 0) return;
    int count = 0;
    // A count of 0 has to be caught here because the modulo below divides by it.
    if (uiTabGetNumPages(session().panelMain, session().mainTabCtrl, &count) != UI_OK || count <= 0) return;
    const int active = hmiActiveTabPage();
    // Stays 0 when the active page isn't found among the tabs, so the step is then counted from
    // the first one.
    int index = 0;
    for (int i = 0; i < count; ++i) {
        int page = 0;
        if (uiTabGetPageFromIndex(session().panelMain, session().mainTabCtrl, i, &page) == UI_OK && page == active)
            index = i;
    }
    int next = 0;
    // In C++ the remainder of a negative number is negative or zero, hence the added count. With 4
    // tabs, index 0 and step -1 the value is -1, then 3, then 3: the last tab. Index 3 and step 1
    // give 0, then 4, then 0: the first one.
    const int nextIndex = ((index + step) % count + count) % count;
    if (uiTabGetPageFromIndex(session().panelMain, session().mainTabCtrl, nextIndex, &next) != UI_OK) return;
    // Pairs each page with the item that guards it. A tab page without a row here can't be reached
    // by stepping, since the loop below finds no match and nothing happens.
    const struct {
        int page;
        int item;
    } modes[] = {{session().handleMeasure, MENU_MAIN_OPTIONS_MODE_MEASURE},
                 {session().handleConfig, MENU_MAIN_OPTIONS_MODE_CONFIGURA},
                 {session().handleProtect, MENU_MAIN_OPTIONS_MODE_PROTECTED},
                 {session().handleDiagnosis, MENU_MAIN_OPTIONS_MODE_DIAGNOSIS}};
    for (const auto& m : modes)
        if (m.page == next) showPage(m.item, next);
}

// The permission of the exit item is asked for the menu command alone; the close box in
// PanelMainCallback calls funcExitProgram without it.
int ExitCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_FILE_EXIT)) funcExitProgram();
    return 0;
}

// The event has to be tested before showPage, which would otherwise beep or change the page on any
// event of the control. The three mode callbacks below follow the same pattern.
int ModeMeasureCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT ? showPage(MENU_MAIN_OPTIONS_MODE_MEASURE, session().handleMeasure) : 0;
}

int ModeConfigCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT ? showPage(MENU_MAIN_OPTIONS_MODE_CONFIGURA, session().handleConfig) : 0;
}

int ModeProtectedCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT ? showPage(MENU_MAIN_OPTIONS_MODE_PROTECTED, session().handleProtect) : 0;
}

int ModeDiagnosisCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT ? showPage(MENU_MAIN_OPTIONS_MODE_DIAGNOSIS, session().handleDiagnosis)
                                    : 0;
}

int IntefaceCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_OPTIONS_PC_CONFIG_INTE))
        funcCallPcConfigDialog(0);
    return 0;
}

int LanguageCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_OPTIONS_PC_CONFIG_LANG))
        funcCallLanguageDialog();
    return 0;
}

int ChangeAuthorityCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_SECURITY_CHANGE_AUTHOR))
        funcChangeAuthority(hmiActiveTabPage());
    return 0;
}

// Both ways of changing a page end here: a click on a tab, and showPage, which sets the active
// page with notification. A click on a tab hasn't passed the permission test of showPage, so
// switchTabPage is the one check common to both.
int TabCtrlCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_TAB_CHANGED) switchTabPage();
    return 0;
}

int RingCallback(int panel, int control, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    if (!commandAllowed(MENU_MAIN_PROTECT_SELECT_AREA)) {
        // The ring already displays the operator's new choice when the commit arrives. After a
        // refusal it has to be put back to the field that is really selected.
        funcSetRingItem();
        return 0;
    }
    int value = 0;
    // The value is used as a field index, so a failed read or a value outside 0 to
    // kProtectedAreaCount - 1 leaves the selection as it is.
    if (uiGetCtrlVal(panel, control, &value) != UI_OK || value < 0 || value >= kProtectedAreaCount)
        return 0;
    funcSetAndShowActualAreaCouple(value);
    // Two neighbouring fields form a pair, the even index first: values 4 and 5 both give pair 2.
    session().vq4_old_active_sf_pair = value / 2;
    return 0;
}

// Handles the keys, the close box and the size of the main panel. The steps behind the switch run
// for every event, including those the switch ignores.
int PanelMainCallback(int panel, int, int event, void*, int eventData1, int eventData2) {
    switch (event) {
        case UI_EVENT_KEYPRESS:
            followKey(eventData1);
            break;
        case UI_EVENT_CLOSE:
            funcExitProgram();
            break;
        case UI_EVENT_PANEL_SIZE:
            // The event data hold the width first and the height second, while uiSetPanelSize
            // takes the height first. A panel dragged to 700 by 600 is set to a height of 600 and
            // a width of 800; a side that is large enough keeps its value.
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
        // Without this hand-over the main panel would keep the keyboard focus after an event, and
        // keys would not reach the controls of the page. A page of 0 means none is active, and the
        // focus then stays where it is.
        const int page = hmiActiveTabPage();
        if (page != 0) uiSetActivePanel(page);
    }
    // Reached after every event of this panel and not only after the first, so it is called many
    // times in one session.
    doneStartupDLL();
    return 0;
}

// Each string has to match the name in the panel file letter for letter, including unusual
// spellings such as IntefaceCallback. Renaming a C++ function is harmless as long as its string
// stays the same.
void hmiRegisterCallbacks() {
    static const UiCallbackEntry kEntries[] = {
        {"OpenPaCallback", OpenPaCallback},
        {"SavePaCallback", SavePaCallback},
        {"LoadConfigCallback", LoadConfigCallback},
        {"SaveConfigCallback", SaveConfigCallback},
        {"ExitCallback", ExitCallback},
        {"ZoomCallback", ZoomCallback},
        {"UnzoomCallback", UnzoomCallback},
        {"DefaultZoomCallback", DefaultZoomCallback},
        {"GraphSaveCallback", GraphSaveCallback},
        {"ModeMeasureCallback", ModeMeasureCallback},
        {"ModeConfigCallback", ModeConfigCallback},
        {"ModeProtectedCallback", ModeProtectedCallback},
        {"ModeDiagnosisCallback", ModeDiagnosisCallback},
        {"IntefaceCallback", IntefaceCallback},
        {"LanguageCallback", LanguageCallback},
        {"GraphColorCallback", GraphColorCallback},
        {"GraphRotateCallback", GraphRotateCallback},
        {"ShowProtectedAreaCallback", ShowProtectedAreaCallback},
        {"AssistConfigCallback", AssistConfigCallback},
        {"ChangeConfigCallback", ChangeConfigCallback},
        {"PrintConfigCallback", PrintConfigCallback},
        {"LoadStdConfigCallback", LoadStdConfigCallback},
        {"OpenTransConfigCallback", OpenTransConfigCallback},
        {"FetchConfigCallback", FetchConfigCallback},
        {"TransferConfigCallback", TransferConfigCallback},
        {"SelectProtectedAreaCallback", SelectProtectedAreaCallback},
        {"ChangedAreaCallback", ChangedAreaCallback},
        {"PointsDefPaCallback", PointsDefPaCallback},
        {"CircleDefPaCallback", CircleDefPaCallback},
        {"RectangleDefPaCallback", RectangleDefPaCallback},
        {"PolygonDefPaCallback", PolygonDefPaCallback},
        {"UndoPolylineCallback", UndoPolylineCallback},
        {"TeachDefPaCallback", TeachDefPaCallback},
        {"ChangePaCallback", ChangePaCallback},
        {"ChangeMultiPaCallback", ChangeMultiPaCallback},
        {"CutPaCallback", CutPaCallback},
        {"CutSegPaCallback", CutSegPaCallback},
        {"RefcontSegPaCallback", RefcontSegPaCallback},
        {"NoRefcontSegPaCallback", NoRefcontSegPaCallback},
        {"DeletePaCallback", DeletePaCallback},
        {"PrintPaCallback", PrintPaCallback},
        {"TransferPaCallback", TransferPaCallback},
        {"DiagnosisLoadCallback", DiagnosisLoadCallback},
        {"ErrorListLoadCallback", ErrorListLoadCallback},
        {"StatusInfoLoadCallback", StatusInfoLoadCallback},
        {"ServiceFileCreateCallback", ServiceFileCreateCallback},
        {"WindowEqualizeCallback", WindowEqualizeCallback},
        {"ResetVQ", ResetVQ},
        {"ChangeAuthorityCallback", ChangeAuthorityCallback},
        {"ChangePwCallback", ChangePwCallback},
        {"DeterminePWCallback", DeterminePWCallback},
        {"InfoCallback", InfoCallback},
        {"ShowMinAreaCallback", ShowMinAreaCallback},
        {"TabCtrlCallback", TabCtrlCallback},
        {"GraphCallback", GraphCallback},
        {"ButtonUpCallback", ButtonUpCallback},
        {"ButtonDownCallback", ButtonDownCallback},
        {"ButtonLeftCallback", ButtonLeftCallback},
        {"ButtonRightCallback", ButtonRightCallback},
        {"ButtonRoseCallback", ButtonRoseCallback},
        {"RingCallback", RingCallback},
        {"SelectPaCallback", SelectPaCallback},
        {"CmdPaOkCallback", CmdPaOkCallback},
        {"CmdPaCancelCallback", CmdPaCancelCallback},
        {"PanelMainCallback", PanelMainCallback},
        {"SF190Callback", SF190Callback},
        {"ShowShortManualCallback", ShowShortManualCallback},
        {"ShowSoftwareManualCallback", ShowSoftwareManualCallback},
        {"ShowHardwareManualCallback", ShowHardwareManualCallback},
        {"ShowErrorManualCallback", ShowErrorManualCallback},
        {"MessageDisplayCallback", MessageDisplayCallback},
        {"ErrorHandlerListCallback", ErrorHandlerListCallback},
        {"TimerStatusCallback", TimerStatusCallback},
        {"TimerCallback", TimerCallback},
        {"MeasureTimerCallback", MeasureTimerCallback},
        {"GraphTimerCallback", GraphTimerCallback},
        {"MessageCallback", MessageCallback},
        {"OkMessageCallback", OkMessageCallback},
        {"EventFunctionMainCallback", EventFunctionMainCallback},
    };
    // The count comes from the array itself, so adding or removing a row needs no second change.
    uiRegisterCallbacks(kEntries, static_cast<int>(sizeof kEntries / sizeof kEntries[0]));
}

// Loading a field demands valid configuration data because the field becomes part of the present
// configuration; the check runs before the file is chosen.
int OpenPaCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_FILE_OPEN_PA)) hmiCommands().loadAreaFromFile();
    return 0;
}

int SavePaCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_FILE_SAVE_PA)) hmiCommands().storeAreaToFile();
    return 0;
}

// Does without the data check that saving makes: a configuration can be loaded even when the
// present data are not valid.
int LoadConfigCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, MENU_MAIN_FILE_LOAD_CONFIG)) hmiCommands().loadConfigFromFile();
    return 0;
}

int SaveConfigCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_FILE_SAVE_CONFIG)) hmiCommands().storeConfigToFile();
    return 0;
}

int ZoomCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_VIEW_ZOOM)) funcZoom();
    return 0;
}

int UnzoomCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_VIEW_UNZOOM)) funcUnzoom();
    return 0;
}

int DefaultZoomCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_VIEW_ALL)) funcDefaultZoom();
    return 0;
}

// Saves the graph as it looks at the moment of the command. Without a graph there is nothing to
// save and the callback leaves without a message.
int GraphSaveCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_VIEW_GRAPH_SAVE)) return 0;
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return 0;
    // The picture is taken before the file dialog covers the graph.
    const vq4::plot::BitmapData bitmap = vq4::plot::bitmapOf(graph->picture());
    const std::string path = hmiCommands().saveFileName("file_save_title", "bitmapfiles");
    // An empty path means that no file was chosen, which is no error: nothing is written and
    // nothing reported. The message comes only for a negative result of the write.
    if (!path.empty() && vq4::plot::writeBmpFile(path, bitmap) < 0)
        funcCallMessagePopup("MSG_ERROR_SAVE_GRAPH_PICTURE");
    return 0;
}

// The check mark selects one of two colour pairs held in the session: checked takes the inverted
// background and grid, unchecked the normal ones.
int GraphColorCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_OPTIONS_PC_CONFIG_GRAP)) return 0;
    const int inverted = toggleCheckMark(MENU_MAIN_OPTIONS_PC_CONFIG_GRAP);
    if (vq4::plot::PlotWidget* graph = hmiMainGraph()) {
        graph->setPlotAreaColor(static_cast<vq4::plot::Rgb>(
            inverted != 0 ? session().graph_backround_color_inv : session().graph_backround_color));
        graph->setGridColor(
            static_cast<vq4::plot::Rgb>(inverted != 0 ? session().graph_grid_color_inv : session().graph_grid_color));
    }
    // Stored as 1 or 0 even when there is no graph to recolour, so the setting follows the check
    // mark in the menu.
    pcCfgWriteIntParameter("graphcolor", inverted);
    return 0;
}

// Shows the graph turned by half a circle by reversing both axes together. The direction buttons
// ask the graph for these flags, so they follow the new orientation without a state of their own.
int GraphRotateCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_OPTIONS_PC_CONFIG_ROTA)) return 0;
    const int rotated = toggleCheckMark(MENU_MAIN_OPTIONS_PC_CONFIG_ROTA);
    if (vq4::plot::PlotWidget* graph = hmiMainGraph()) {
        graph->setAxisReversed(vq4::plot::Axis::X, rotated != 0);
        graph->setAxisReversed(vq4::plot::Axis::Y, rotated != 0);
    }
    pcCfgWriteIntParameter("graphrotate", rotated);
    // The field is loaded and displayed again after both axes have their new direction; done
    // earlier, it would still be shown for the old one.
    funcLoadAndDisplaySFArea();
    return 0;
}

int ShowProtectedAreaCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, MENU_MAIN_OPTIONS_SHOW_PA)) funcSelectSF();
    return 0;
}

// The same dialog serves three commands, told apart by the number passed: 1 here, 0 in
// ChangeConfigCallback and 5 in PrintConfigCallback.
int AssistConfigCallback(int, int, int event, void*, int, int) {
    if (!startValidCommand(event, MENU_MAIN_CONFIG_ASSIST)) return 0;
    hmiCommands().showConfigDialog(1);
    // Whoever opened the assistant himself needs no reminder at the next start.
    pcCfgWriteIntParameter("NoConfAssist_atStart_count", 0);
    return 0;
}

int ChangeConfigCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_CONFIG_CHANGE)) hmiCommands().showConfigDialog(0);
    return 0;
}

int PrintConfigCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_CONFIG_PRINT)) hmiCommands().showConfigDialog(5);
    return 0;
}

// The tests are ordered so that the operator meets one obstacle at a time: permission, connection,
// identity of the scanner, consent to replacing the program's configuration. The scanner is
// written to only after all four have passed.
int LoadStdConfigCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_CONFIG_LOAD_STD) || !connectedOrWarn()) return 0;
    // The standard configuration is written only into a scanner known to be the same one, as
    // a transfer is: a comparison that could not be made stops it too.
    if (funcVqDgnCompareVQID() != 1) {
        funcCallMessagePopup("MSG_CONNECTED_VQ_CHANGED");
        return 0;
    }
    // The scanner's standard configuration is read back into the program afterwards.
    if (funcMayReplaceConfiguration() != 1) return 0;
    // The library asks the operator first and answers 1 when he declines.
    const int r = uiRunLongCall([] { return hmiCommands().setStandardConfig(); });
    // Three outcomes: a negative value reports the error, 1 stays silent because the operator
    // declined, and anything else, such as 0, reports success.
    if (r < 0)
        funcCallMessagePopup("MSG_ERROR_SET_STANDARD_CONFIG");
    else if (r != 1)
        funcCallMessagePopup("MSG_OK_SET_STANDARD_CONFIG");
    return 0;
}

int OpenTransConfigCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, MENU_MAIN_CONFIG_OPENTRANS)) hmiCommands().assistDownload(0);
    return 0;
}

int FetchConfigCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, MENU_MAIN_CONFIG_FETCH)) hmiCommands().fetchConfig();
    return 0;
}

int TransferConfigCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, MENU_MAIN_CONFIG_TRANSFER)) hmiCommands().transferConfig(1);
    return 0;
}

// Opens the popup and returns at once; the choice is handled later by CmdPaOkCallback,
// CmdPaCancelCallback or SelectPaCallback. A handle other than 0 means it is already open, and a
// second one isn't loaded over it.
int SelectProtectedAreaCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_PROTECT_SELECT_AREA) || session().panelPaSelect != 0) return 0;
    session().panelPaSelect = uiLoadPanel(session().panelMain, kHmiMainUir, PANEL_PA_SELECT);
    // A failed load may leave a negative handle. It is turned into 0, because the other functions
    // here test for 0 alone and would otherwise take the negative value for an open popup.
    if (session().panelPaSelect <= 0) {
        session().panelPaSelect = 0;
        return 0;
    }
    funcInitLanguageSelectPaPanel();
    // The smaller number wins, so the list holds no more entries than the scanner offers and no
    // value that CmdPaOkCallback would reject as out of range.
    const int count = std::min(hmiLibrary().nrOfProtectedAreas(), kProtectedAreaCount);
    // Each entry carries its field index as its value, which is what CmdPaOkCallback reads back;
    // the name is only for display.
    for (int i = 0; i < count; ++i)
        uiInsertListItem(session().panelPaSelect, PANEL_PA_RING, -1, session().ProtectedAreaStruct[i].name, i);
    // Stays -1 if the current field isn't in the shortened list. The ring then keeps its own
    // preselection instead of being set to an invalid position.
    int index = -1;
    uiGetIndexFromValue(session().panelPaSelect, PANEL_PA_RING, session().index_actual_protected_area, &index);
    if (index >= 0) uiSetCtrlIndex(session().panelPaSelect, PANEL_PA_RING, index);
    centerPanel(session().panelPaSelect);
    uiInstallPopup(session().panelPaSelect);
    return 0;
}

int ChangedAreaCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_PROTECT_CHANGED_AREA)) return 0;
    // Information only: a failure says nothing.
    HmiCommands& cmd = hmiCommands();
    // After a failed init the dialog is neither called nor freed. Once init has succeeded, the
    // done call follows whatever the dialog itself answers.
    if (cmd.initChangedSfDialog() < 0) return 0;
    cmd.callChangedSfDialog();
    cmd.doneChangedSfDialog();
    return 0;
}

int PointsDefPaCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_PROTECT_DEFINE_POINTS))
        hmiCommands().defineContourDialog();
    return 0;
}

// Starts the teach-in and returns while the scanner is still teaching; funcStopTeachIn finishes
// the job later. A missing current field ends the command here, before the reference below is
// formed.
int TeachDefPaCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_PROTECT_DEFINE_TEACHIN) || !connectedOrWarn() ||
        session().ActualProtectedAreaStruct == nullptr)
        return 0;
    HmiCommands& cmd = hmiCommands();
    ProtectedAreaRecord& field = *session().ActualProtectedAreaStruct;
    // Filled in by the dialog through pointers. The two angles are preset with the limits of the
    // field, so they hold sensible values even if the dialog leaves them alone.
    std::uint16_t scans = 0;
    std::uint16_t offset = 0;
    double start = field.startAngle;
    double stop = field.stopAngle;
    const int accepted =
        cmd.teachInDialog(field.startAngle, field.stopAngle, &scans, &offset, &start, &stop);
    // Negative means the dialog did not come up, so there is nothing to free. Any other answer
    // frees it first, and then 1 alone goes on to the scanner; a declined dialog ends without a
    // message.
    if (accepted < 0) return 0;
    cmd.doneTeachInDialog();
    if (accepted != 1) return 0;
    // The operating elements are locked before the scanner starts and stay locked when the start
    // succeeds. The two calls in the failure branch undo this; after a successful start
    // funcStopTeachIn makes the same two calls.
    funcDisableWhileDefine();
    if (cmd.teachInStart(static_cast<std::uint32_t>(field.area), scans, offset, start, stop) < 0) {
        funcCallMessagePopup("MSG_ERROR_WHILE_TEACH_IN");
        funcSetMenu(-1);
        enableTabPanel(-1);
    }
    return 0;
}

int CutPaCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_PROTECT_CHANGE_CUT)) hmiCommands().cutContourDialog();
    return 0;
}

int DeletePaCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_PROTECT_DELETE)) hmiCommands().deleteContour();
    return 0;
}

int PrintPaCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_PROTECT_PRINTPA)) hmiCommands().printAreaDialog();
    return 0;
}

int TransferPaCallback(int, int, int event, void*, int, int) {
    if (startValidCommand(event, MENU_MAIN_PROTECT_TRANSFER)) hmiCommands().transferPA();
    return 0;
}

int DiagnosisLoadCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, 0)) hmiCommands().showDiagnosisValues();
    return 0;
}

int ErrorListLoadCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, MENU_MAIN_DIAGNOSIS_ERROR_LIST)) hmiCommands().showErrorList();
    return 0;
}

int StatusInfoLoadCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_DIAGNOSIS_STSINFO) || !connectedOrWarn()) return 0;
    // The distances it reads are the cyclic processing's business, not this window's.
    unsigned short minSF = 0;
    unsigned short maxPSF = 0;
    uiRunLongCall([&] { return hmiLibrary().showStatusInfo(&minSF, &maxPSF, 1); });
    return 0;
}

int ServiceFileCreateCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, MENU_MAIN_DIAGNOSIS_SERVICE_CREA)) hmiCommands().storeServiceFile();
    return 0;
}

// The conditions are evaluated from left to right: a refused command beeps and ends there, and the
// warning about the connection appears only for a command that was allowed.
int WindowEqualizeCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL) || !connectedOrWarn()) return 0;
    if (hmiCommands().windowCheckAdjustment() < 0)
        funcCallMessagePopup("MSG_ERROR_WHILE_WINCHECK_ADJUSTMENT");
    return 0;
}

int ResetVQ(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_DIAGNOSIS_RESET_VQ) || !connectedOrWarn()) return 0;
    if (uiRunLongCall([] { return hmiCommands().resetScanner(); }) < 0)
        funcCallMessagePopup("MSG_ERROR_WHILE_RESET_VQ");
    return 0;
}

// Three gates in a row, each giving its own sign of refusal. The comparison of the scanner is the
// lenient one: if it couldn't be made, the password dialog still opens.
int ChangePwCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, MENU_MAIN_SECURITY_CHANGE_PW) && connectedOrWarn() &&
        sameScannerOrWarn())
        funcChangePassword();
    return 0;
}

// Unlike changing the password, this command tests neither the connection nor the identity of the
// scanner before it calls the dialog.
int DeterminePWCallback(int, int, int event, void*, int, int) {
    if (startCommand(event, MENU_MAIN_SECURITY_DETERMINE_PW))
        hmiCommands().setPasswordWithSuperPassword();
    return 0;
}

int InfoCallback(int, int, int event, void*, int, int) {
    if (!startCommand(event, MENU_MAIN_HELP_INFO)) return 0;
    // A new dialog each time: built, shown modally and freed.
    if (initVersionDialogDLL(".\\config_files") < 0 || callVersionDialog() < 0)
        funcCallMessagePopup("MSG_ERROR_OPEN_VERSION_DIALOG");
    // Runs on every path, also after a failed init or call, so nothing of the dialog is kept for
    // the next time.
    doneVersionDialogDLL();
    return 0;
}

int ShowMinAreaCallback(int, int, int, void*, int, int) {
    // Bound in the panel file; the minimum-distance sector is drawn with the fields.
    return 0;
}

// ---- define modes on the main graph ------------------------------------------------------------


void funcResetLastPolygonPoint() {
    // Puts the reference point of the polygon one segment before the start of the field, so that
    // no segment counts as passed yet. With a start angle of 10 and a segment size of 0.5 the
    // angle becomes 9.5. Without a current field the radius alone is reset.
    session().last_polygon_point.radius = 0.0;
    if (const ProtectedAreaRecord* a = session().ActualProtectedAreaStruct)
        session().last_polygon_point.angle = a->startAngle - a->segmentSize;
}

namespace {

// A command that changes a field: its item allowed now (the right asked again) and valid
// configuration data; then the define mode.
bool startDefinition(int menuItem) {
    // Calls the data check directly and not through the command table, so a replaced cfgDataValid
    // entry has no effect here. The event isn't tested either; the caller has to do that first.
    return commandAllowed(menuItem) && funcCheckIfCfgDataValid() == 1;
}

// The steps of one segment kind on the graph.
struct SegmentSteps {
    int flag;  // index into segment_started
    // Sets the first edge; repeated for every cursor movement until the first click fixes it.
    void (*start)();
    // Moves the other edge with the cursor. A negative result ends the definition through
    // failSegment.
    int (*follow)();
    // Takes over the second edge at the second click, before apply.
    void (*fix)();
    // Changes the field with the two edges, as the last step of the definition.
    int (*apply)();
    // Id of the message that failSegment shows for this kind.
    const char* message;
};

// Gives the steps for a segment mode and null for every other mode, so the graph handlers use it
// both as a test and as a lookup. The tables are static, so the pointer stays valid. Each kind has
// its own flag index, and a new kind needs a free one.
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

// The three modes share corner handling, undo and completion by right click; they part only in
// completePolygon.
bool polygonMode(int mode) {
    return mode == DEFINE_MODE_POLYGON || mode == DEFINE_MODE_CHANGE_POLYGON ||
           mode == DEFINE_MODE_CHANGE_POLYGON_MULTI;
}

// Expects a mode for which polygonMode is true. The last branch takes whatever is left, so any
// other mode would end up as a change of several fields.
void completePolygon(int mode) {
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

// Leaves nothing of the unfinished polygon behind: the reference point goes back to the start, the
// drawn lines are removed and the mode is ended. If the point were kept, the next polygon would
// begin from an old corner.
void failPolygon() {
    funcCallMessagePopup("MSG_ERROR_DEFINE_POLYGON_CONTOUR");
    funcResetLastPolygonPoint();
    funcDeletePlots();
    endDefinition();
}

// Ends the definition and clears the started flag of this kind. If the flag stayed set, the next
// definition would take its first click for the second one.
void failSegment(const SegmentSteps& steps) {
    funcCallMessagePopup(steps.message);
    funcDeletePlots();
    endDefinition();
    session().segment_started[steps.flag] = 0;
}

// A drawn field reaches the configuration only while the right to change fields holds: the
// level may have fallen since the definition started. Without it the definition ends as
// escape ends it, nothing is stored, and the operator hears the refusal.
bool mayStoreDefinition() {
    // After false the definition is already over, so a caller must return at once and must not
    // store, complete or end it again.
    if (hmiLibrary().checkAction("CHANGE_PSF") == 1) return true;
    funcEscapeDefineMode();
    uiBeep();
    return false;
}

void setCrossHair(vq4::plot::CrossHair style) {
    if (vq4::plot::PlotWidget* graph = hmiMainGraph()) graph->setCursorCrossHair(1, style);
}

// A release means something different in each mode: it completes a circle or rectangle, adds a
// corner, sets one of the two segment edges, or finishes a pan or zoom. It also withdraws a
// drag-pan request in every case.
void graphReleased(int mode) {
    session().slide_graph_active = 0;
    if (mode == DEFINE_MODE_CIRCLE || mode == DEFINE_MODE_RECTANGLE) {
        // Set by graphMoved, so a click without a movement has no figure to store. The definition
        // still ends, and the operator has to choose the command again.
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
        // A negative result aborts, 1 says that this corner closed the polygon, and any other
        // value means that the corner was accepted and the definition goes on with the next click.
        const int r = funcDefinePolygonContour(&session().last_polygon_point);
        if (r < 0) {
            failPolygon();
        } else if (r == 1) {
            completePolygon(mode);
            funcResetLastPolygonPoint();
            endDefinition();
        }
    } else if (const SegmentSteps* steps = segmentSteps(mode)) {
        // A reference into the session, so the assignments below change the flag that graphMoved
        // reads at the next movement.
        std::uint8_t& started = session().segment_started[steps->flag];
        // The first release fixes the start edge and the second the stop edge. The right to store
        // is asked only at the second one, since nothing reaches the field before that.
        if (started == 0) {
            setCrossHair(vq4::plot::CrossHair::ShortCross);
            funcResetContourDefines();
            if (steps->follow() < 0) return failSegment(*steps);
            steps->start();
            started = 1;
        } else {
            if (!mayStoreDefinition()) return;
            // Followed once more before the edge is fixed, so a failure at this point leaves
            // through failSegment before anything is applied to the field.
            if (steps->follow() < 0) return failSegment(*steps);
            steps->fix();
            steps->apply();
            endDefinition();
            started = 0;
        }
    } else if (mode == DEFINE_MODE_SLIDE) {
        funcSlideProcess();
        endDefinition();
    } else {
        // Every remaining mode counts as zooming. The cross hair is taken away here, since a
        // definition may have left it on the graph.
        funcZoomProcessed();
        setCrossHair(vq4::plot::CrossHair::None);
    }
}

// Gives the preview during a definition. Nothing is stored here; a failure removes the mode, so
// later movements no longer reach the same branch.
void graphMoved(int mode) {
    if (mode == DEFINE_MODE_CIRCLE) {
        funcChangeValueCircle();
        // Tells graphReleased that there is a figure worth storing.
        session().figure_started = 1;
    } else if (mode == DEFINE_MODE_RECTANGLE) {
        // The flag is cleared on failure so that the following release doesn't store a rectangle
        // that could not be formed.
        if (funcChangeValueRectangle() < 0) {
            funcCallMessagePopup("MSG_ERROR_DEFINE_RECTANGLE_CONTOUR");
            session().figure_started = 0;
            endDefinition();
        } else {
            session().figure_started = 1;
        }
    } else if (polygonMode(mode)) {
        if (funcChangeValuePolygon(session().last_polygon_point) < 0) failPolygon();
    } else if (const SegmentSteps* steps = segmentSteps(mode)) {
        // Before the first click the start edge travels with the cursor; after it the start stands
        // still and the stop edge moves.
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

// Clears what an earlier drag left behind before a new one begins. Polygon and segment modes do
// nothing on a press, because they work with the release.
void graphPressed(int mode) {
    if (mode == DEFINE_MODE_CIRCLE || mode == DEFINE_MODE_RECTANGLE) {
        funcResetContourDefines();
        setCrossHair(vq4::plot::CrossHair::ShortCross);
    } else if (mode == DEFINE_MODE_SLIDE || mode == DEFINE_MODE_NONE) {
        funcResetZoomDefine();
        funcResetSlideDefine();
        // Turns the F1 request into the slide mode. The resets above come first, so the pan starts
        // with no values from an earlier drag, and the movements that follow find the new mode.
        if (session().slide_graph_active != 0) funcSetToDefineMode(DEFINE_MODE_SLIDE);
        // One request covers one drag; the next press zooms again unless F1 is pressed anew.
        session().slide_graph_active = 0;
    }
}

// Closes a polygon by hand. In other modes a right click has no effect.
void graphRightClick(int mode) {
    if (!polygonMode(mode)) return;
    // With 2 corners the warning appears and the definition goes on, so more can be added; with 3
    // the polygon is completed.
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
    // Read once per event. If a handler changes the mode, as graphPressed does for a pan, the
    // change takes effect with the next event.
    const int mode = funcGetDefineMode();
    // While no corner is set, the reference point is put back before a handler uses it. This also
    // covers the change modes, whose callbacks don't reset it themselves.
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

int CircleDefPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && startDefinition(MENU_MAIN_PROTECT_DEFINE_CIRCLE))
        funcSetToDefineMode(DEFINE_MODE_CIRCLE);
    return 0;
}

int RectangleDefPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && startDefinition(MENU_MAIN_PROTECT_DEFINE_RECTANG))
        funcSetToDefineMode(DEFINE_MODE_RECTANGLE);
    return 0;
}

int PolygonDefPaCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT || !startDefinition(MENU_MAIN_PROTECT_DEFINE_POLYGON)) return 0;
    funcSetToDefineMode(DEFINE_MODE_POLYGON);
    funcResetLastPolygonPoint();
    return 0;
}

// Takes back a corner while the definition goes on. Outside the polygon modes there is nothing to
// undo, and it beeps just as it does for a missing right.
int UndoPolylineCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    // The menus are dimmed while a polygon is defined: the right is asked here.
    if (hmiLibrary().checkAction("CHANGE_PSF") != 1 || !polygonMode(funcGetDefineMode())) {
        uiBeep();
        return 0;
    }
    if (funcCheckIfCfgDataValid() == 1) funcUndoPolygon(&session().last_polygon_point);
    return 0;
}

int ChangePaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && startDefinition(MENU_MAIN_PROTECT_CHANGE_CHANGE))
        funcSetToDefineMode(DEFINE_MODE_CHANGE_POLYGON);
    return 0;
}

// Asks before the mode is set, since the edited contour goes to more than one field. Any answer
// other than 1 leaves the define mode as it was.
int ChangeMultiPaCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT || !startDefinition(MENU_MAIN_PROTECT_CHANGE_MULTICH)) return 0;
    // The parity of the index picks the wording: field 4 gets the PSF question, field 5 the OSF
    // one.
    const char* id = session().index_actual_protected_area % 2 == 0 ? "MSG_QUESTION_EDIT_MULTI_POLYGON_PSF"
                                                          : "MSG_QUESTION_EDIT_MULTI_POLYGON_OSF";
    // Both start as empty strings, so the dialog receives terminated text even if no message is
    // filled in.
    char headline[100] = "";
    char text[500] = "";
    funcGetLanguageMainPanelMessage(id, headline, sizeof headline, text, sizeof text);
    if (hmiLibrary().confirmDialog(headline, text) == 1)
        funcSetToDefineMode(DEFINE_MODE_CHANGE_POLYGON_MULTI);
    return 0;
}

int CutSegPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && startDefinition(MENU_MAIN_PROTECT_CHANGE_CUT_SEG))
        funcSetToDefineMode(DEFINE_MODE_FADE_OUT);
    return 0;
}

namespace {

// Reference contours are kept for a PSF only, and only by scanners of the shorter range.
void startRefcontDefinition(int menuItem, int mode) {
    if (!startDefinition(menuItem)) return;
    // An even index is a PSF. The limit itself is excluded: a distance of 32499 starts the mode,
    // 32500 beeps.
    if (session().index_actual_protected_area % 2 == 0 && session().diag_max_psf_distance < 32500)
        funcSetToDefineMode(mode);
    else
        uiBeep();
}

}  // namespace

int RefcontSegPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT)
        startRefcontDefinition(MENU_MAIN_PROTECT_REFCONT_SET, DEFINE_MODE_REFCONT);
    return 0;
}

int NoRefcontSegPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT)
        startRefcontDefinition(MENU_MAIN_PROTECT_REFCONT_RESET, DEFINE_MODE_NOREFCONT);
    return 0;
}

namespace {

// Answers false when there is no graph, so the buttons then act as in the unrotated view.
bool axisReversed(vq4::plot::Axis axis) {
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    return graph != nullptr && graph->isAxisReversed(axis);
}

}  // namespace

// While the graph is shown rotated the buttons keep their direction on the screen.
int ButtonUpCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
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

// Left and right follow the X axis, up and down the Y axis. GraphRotateCallback reverses both
// together, but each button asks only for the axis it moves along.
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

// Closing the popup by its window has the same effect as the cancel button: no field is selected.
int SelectPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_CLOSE) {
        funcSetToDefineMode(0);
        discardSelectionPopup();
    }
    return 0;
}

int CmdPaOkCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT || session().panelPaSelect == 0) return 0;
    // Starts outside the valid range, so a value that was not filled in can't pass for field 0.
    int value = -1;
    if (uiGetCtrlVal(session().panelPaSelect, PANEL_PA_RING, &value) == UI_OK && value >= 0 &&
        value < kProtectedAreaCount) {
        funcSetAndShowActualAreaCouple(value);
        // The area ring of the protected-area toolbar shows the same field.
        funcSetRingItem();
    }
    // The popup goes away even if the value could not be read or was out of range; the selected
    // field then stays as it was.
    discardSelectionPopup();
    return 0;
}

int CmdPaCancelCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) {
        funcSetToDefineMode(0);
        discardSelectionPopup();
    }
    return 0;
}

// Second half of the teach-in begun by TeachDefPaCallback: it releases the operating elements,
// stops the scanner and stores the taught field if the right still holds.
void funcStopTeachIn() {
    // Released before the stop command is sent, so menus and tabs work again on every path,
    // including the two early returns below.
    funcSetMenu(-1);
    enableTabPanel(-1);
    if (hmiCommands().teachInStop() < 0) {
        funcCallMessagePopup("MSG_ERROR_WHILE_TEACH_IN");
        return;
    }
    // The level may have fallen while the scanner taught: the right of the command is asked
    // again, and without it the field is taken from the configuration again.
    if (hmiLibrary().checkAction("TEACH-IN") != 1) {
        uiBeep();
        funcShowProtectedArea(session().index_actual_protected_area);
        return;
    }
    // Reached only after a successful stop and a fresh check of the right. The taught field goes
    // to the index that is selected now, so the selection must not change while the scanner
    // teaches.
    funcStoreDefinedProtectedArea(session().index_actual_protected_area);
}
