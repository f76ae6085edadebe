// Callbacks of the main panel, bound by name from the panel file.

#include "callback.h"

#include <algorithm>

#include "authority.h"
#include "cyclic.h"
#include "def_pa.h"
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
#include "plot/plot_widget.h"
#include "ui/ui.h"
#include "vq_config.h"

int panelPaSelect = 0;

std::atomic<std::uint8_t> measure{0};
ConPointRecord measure_area_array[kMeasureSlots] = {};
std::uint32_t measure_number = 0;
std::int32_t measure_start_index = 0;
std::int32_t measure_stop_index = 0;
std::int32_t measure_resolution = 0;
std::uint32_t motion_value_array[15] = {};
std::uint32_t motion_value_available = 0;

void measure_func(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                  std::int32_t stopIndex, std::int32_t resolution,
                  const std::uint32_t* motionValues, std::uint32_t motionCount) {
    // The timer side still reads the last frame: this one is dropped.
    if (measure.load(std::memory_order_acquire) != 0) return;
    const std::uint32_t copied =
        points == nullptr ? 0 : std::min<std::uint32_t>(count, kMeasureSlots);
    measure_number = copied;
    // The drawing walks from start to stop: both must name a slot.
    measure_start_index = std::clamp<std::int32_t>(startIndex, 0, kMeasureSlots - 1);
    measure_stop_index = std::clamp<std::int32_t>(stopIndex, 0, kMeasureSlots - 1);
    measure_resolution = resolution;
    for (std::uint32_t i = copied; i < kMeasureSlots; ++i) measure_area_array[i] = ConPointRecord{};
    for (std::uint32_t i = 0; i < copied; ++i) {
        measure_area_array[i].radius = points[i].radius;
        measure_area_array[i].angle = points[i].angle;
        measure_area_array[i].flags = points[i].flags;
    }
    if (motionCount != 0 && motionValues != nullptr) {
        motion_value_available = motionCount;
        std::copy_n(motionValues, std::min<std::uint32_t>(motionCount, 15), motion_value_array);
    } else {
        motion_value_available = 0;
    }
    measure.store(1, std::memory_order_release);
}

namespace {

int quit_key_state = 0;

// A command runs only when its item is allowed now; a refused one beeps.
bool commandAllowed(int menuItem) {
    if (funcMenuItemAllowed(menuItem) == 1) return true;
    uiBeep();
    return false;
}

int showPage(int menuItem, int page) {
    if (!commandAllowed(menuItem) || page == 0) return 0;
    // The tab control reports the change; switchTabPage decides whether it stands.
    uiTabSetActivePage(panelMain, mainTabCtrl, page, 1);
    return 0;
}

// Q U I T in capitals ends the program at once; any other key starts the count again.
void followQuitSequence(int key) {
    static const int kSequence[] = {'Q', 'U', 'I', 'T'};
    if (key == kSequence[quit_key_state]) {
        if (++quit_key_state == 4) {
            quit_key_state = 0;
            uiQuitUserInterface(0);
        }
    } else {
        quit_key_state = 0;
    }
}

}  // namespace

void hmiResetCallbackState() {
    quit_key_state = 0;
    panelPaSelect = 0;
}

int ExitCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_FILE_EXIT)) funcExitProgram();
    return 0;
}

int ModeMeasureCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT ? showPage(MENU_MAIN_OPTIONS_MODE_MEASURE, handleMeasure) : 0;
}

int ModeConfigCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT ? showPage(MENU_MAIN_OPTIONS_MODE_CONFIGURA, handleConfig) : 0;
}

int ModeProtectedCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT ? showPage(MENU_MAIN_OPTIONS_MODE_PROTECTED, handleProtect) : 0;
}

int ModeDiagnosisCallback(int, int, int event, void*, int, int) {
    return event == UI_EVENT_COMMIT ? showPage(MENU_MAIN_OPTIONS_MODE_DIAGNOSIS, handleDiagnosis)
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

int TabCtrlCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_TAB_CHANGED) switchTabPage();
    return 0;
}

int RingCallback(int panel, int control, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    if (!commandAllowed(MENU_MAIN_PROTECT_SELECT_AREA)) {
        funcSetRingItem();
        return 0;
    }
    int value = 0;
    if (uiGetCtrlVal(panel, control, &value) != UI_OK || value < 0 || value >= kProtectedAreaCount)
        return 0;
    funcSetAndShowActualAreaCouple(value);
    vq4_old_active_sf_pair = value / 2;
    return 0;
}

int PanelMainCallback(int panel, int, int event, void*, int eventData1, int eventData2) {
    switch (event) {
        case UI_EVENT_KEYPRESS:
            // The keys of drag-pan, diagnosis, service file, Esc and background: not built yet.
            followQuitSequence(eventData1);
            break;
        case UI_EVENT_CLOSE:
            funcExitProgram();
            break;
        case UI_EVENT_PANEL_SIZE:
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
    if (panelMain != 0 && uiGetActivePanel() == panelMain) {
        const int page = hmiActiveTabPage();
        if (page != 0) uiSetActivePanel(page);
    }
    doneStartupDLL();
    return 0;
}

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
    uiRegisterCallbacks(kEntries, static_cast<int>(sizeof kEntries / sizeof kEntries[0]));
}

int OpenPaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int SavePaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int LoadConfigCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int SaveConfigCallback(int, int, int, void*, int, int) {
    // not built yet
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

int GraphSaveCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int GraphColorCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int GraphRotateCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ShowProtectedAreaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int AssistConfigCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ChangeConfigCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int PrintConfigCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int LoadStdConfigCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int OpenTransConfigCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int FetchConfigCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int TransferConfigCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int SelectProtectedAreaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ChangedAreaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int PointsDefPaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int TeachDefPaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int CutPaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int DeletePaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int PrintPaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int TransferPaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int DiagnosisLoadCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ErrorListLoadCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int StatusInfoLoadCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ServiceFileCreateCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int WindowEqualizeCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ResetVQ(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ChangePwCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int DeterminePWCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int InfoCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    // A new dialog each time: built, shown modally and freed.
    if (initVersionDialogDLL(".\\config_files") < 0 || callVersionDialog() < 0)
        funcCallMessagePopup("MSG_ERROR_OPEN_VERSION_DIALOG");
    doneVersionDialogDLL();
    return 0;
}

int ShowMinAreaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

// ---- define modes on the main graph ------------------------------------------------------------

int figure_started = 0;
std::uint8_t segment_started[4] = {};
ConPointRecord last_polygon_point = {};

void funcResetLastPolygonPoint() {
    last_polygon_point.radius = 0.0;
    if (const ProtectedAreaRecord* a = ActualProtectedAreaStruct)
        last_polygon_point.angle = a->startAngle - a->segmentSize;
}

namespace {

// A command that changes a field: its item allowed now (the right asked again) and valid
// configuration data; then the define mode.
bool startDefinition(int menuItem) {
    return commandAllowed(menuItem) && funcCheckIfCfgDataValid() == 1;
}

// The steps of one segment kind on the graph.
struct SegmentSteps {
    int flag;  // index into segment_started
    void (*start)();
    int (*follow)();
    void (*fix)();
    int (*apply)();
    const char* message;
};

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
    return mode == DEFINE_MODE_POLYGON || mode == DEFINE_MODE_CHANGE_POLYGON ||
           mode == DEFINE_MODE_CHANGE_POLYGON_MULTI;
}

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

void failPolygon() {
    funcCallMessagePopup("MSG_ERROR_DEFINE_POLYGON_CONTOUR");
    funcResetLastPolygonPoint();
    funcDeletePlots();
    endDefinition();
}

void failSegment(const SegmentSteps& steps) {
    funcCallMessagePopup(steps.message);
    funcDeletePlots();
    endDefinition();
    segment_started[steps.flag] = 0;
}

void setCrossHair(vq4::plot::CrossHair style) {
    if (vq4::plot::PlotWidget* graph = hmiMainGraph()) graph->setCursorCrossHair(1, style);
}

void graphReleased(int mode) {
    slide_graph_active = 0;
    if (mode == DEFINE_MODE_CIRCLE || mode == DEFINE_MODE_RECTANGLE) {
        if (figure_started != 0) {
            if (mode == DEFINE_MODE_CIRCLE)
                funcDrawCircleContour();
            else
                funcDrawRectangleContour();
        }
        figure_started = 0;
        endDefinition();
    } else if (polygonMode(mode)) {
        const int r = funcDefinePolygonContour(&last_polygon_point);
        if (r < 0) {
            failPolygon();
        } else if (r == 1) {
            completePolygon(mode);
            funcResetLastPolygonPoint();
            endDefinition();
        }
    } else if (const SegmentSteps* steps = segmentSteps(mode)) {
        std::uint8_t& started = segment_started[steps->flag];
        if (started == 0) {
            setCrossHair(vq4::plot::CrossHair::ShortCross);
            funcResetContourDefines();
            if (steps->follow() < 0) return failSegment(*steps);
            steps->start();
            started = 1;
        } else {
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
        funcZoomProcessed();
        setCrossHair(vq4::plot::CrossHair::None);
    }
}

void graphMoved(int mode) {
    if (mode == DEFINE_MODE_CIRCLE) {
        funcChangeValueCircle();
        figure_started = 1;
    } else if (mode == DEFINE_MODE_RECTANGLE) {
        if (funcChangeValueRectangle() < 0) {
            funcCallMessagePopup("MSG_ERROR_DEFINE_RECTANGLE_CONTOUR");
            figure_started = 0;
            endDefinition();
        } else {
            figure_started = 1;
        }
    } else if (polygonMode(mode)) {
        if (funcChangeValuePolygon(last_polygon_point) < 0) failPolygon();
    } else if (const SegmentSteps* steps = segmentSteps(mode)) {
        if (segment_started[steps->flag] == 0)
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
        funcResetContourDefines();
        setCrossHair(vq4::plot::CrossHair::ShortCross);
    } else if (mode == DEFINE_MODE_SLIDE || mode == DEFINE_MODE_NONE) {
        funcResetZoomDefine();
        funcResetSlideDefine();
        if (slide_graph_active != 0) funcSetToDefineMode(DEFINE_MODE_SLIDE);
        slide_graph_active = 0;
    }
}

void graphRightClick(int mode) {
    if (!polygonMode(mode)) return;
    if (pa_counter <= 2) {
        funcCallMessagePopup("MSG_WNG_DEFINE_LESS_POINTS");
        return;
    }
    completePolygon(mode);
    funcResetLastPolygonPoint();
    endDefinition();
}

}  // namespace

int GraphCallback(int, int, int event, void*, int, int) {
    const int mode = funcGetDefineMode();
    if (pa_counter == 0) funcResetLastPolygonPoint();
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

int UndoPolylineCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    // The menus are dimmed while a polygon is defined: the right is asked here.
    if (hmiLibrary().checkAction("CHANGE_PSF") != 1 || !polygonMode(funcGetDefineMode())) {
        uiBeep();
        return 0;
    }
    if (funcCheckIfCfgDataValid() == 1) funcUndoPolygon(&last_polygon_point);
    return 0;
}

int ChangePaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && startDefinition(MENU_MAIN_PROTECT_CHANGE_CHANGE))
        funcSetToDefineMode(DEFINE_MODE_CHANGE_POLYGON);
    return 0;
}

int ChangeMultiPaCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT || !startDefinition(MENU_MAIN_PROTECT_CHANGE_MULTICH)) return 0;
    const char* id = index_actual_protected_area % 2 == 0 ? "MSG_QUESTION_EDIT_MULTI_POLYGON_PSF"
                                                          : "MSG_QUESTION_EDIT_MULTI_POLYGON_OSF";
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
    if (index_actual_protected_area % 2 == 0 && diag_max_psf_distance < 32500)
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

int SelectPaCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int CmdPaOkCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int CmdPaCancelCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

void funcStopTeachIn() {
    // not built yet
}
