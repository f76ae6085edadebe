// The panels of "hmi_main.uir", "hmi_message.uir" and "hmi_echo.uir", built in code.

#include "hmi_main_uir.h"

#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <cstring>

#include "callback.h"
#include "hmi_echo_uir.h"
#include "hmi_message.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

// The menu bar in its order; the labels are the panel file's until the language texts come.
const HmiMenuEntry kMenu[] = {
    {MENU_MAIN_FILE, "MENU_MAIN_FILE", true, 0, nullptr},
    {MENU_MAIN_FILE_OPEN_PA, "MENU_MAIN_FILE_OPEN_PA", false, MENU_MAIN_FILE, "OpenPaCallback"},
    {MENU_MAIN_FILE_SAVE_PA, "MENU_MAIN_FILE_SAVE_PA", false, MENU_MAIN_FILE, "SavePaCallback"},
    {MENU_MAIN_FILE_LOAD_CONFIG, "MENU_MAIN_FILE_LOAD_CONFIG", false, MENU_MAIN_FILE,
     "LoadConfigCallback"},
    {MENU_MAIN_FILE_SAVE_CONFIG, "MENU_MAIN_FILE_SAVE_CONFIG", false, MENU_MAIN_FILE,
     "SaveConfigCallback"},
    {MENU_MAIN_FILE_EXIT, "MENU_MAIN_FILE_EXIT", false, MENU_MAIN_FILE, "ExitCallback"},
    {MENU_MAIN_VIEW, "MENU_MAIN_VIEW", true, 0, nullptr},
    {MENU_MAIN_VIEW_ZOOM, "MENU_MAIN_VIEW_ZOOM", false, MENU_MAIN_VIEW, "ZoomCallback"},
    {MENU_MAIN_VIEW_UNZOOM, "MENU_MAIN_VIEW_UNZOOM", false, MENU_MAIN_VIEW, "UnzoomCallback"},
    {MENU_MAIN_VIEW_ALL, "MENU_MAIN_VIEW_ALL", false, MENU_MAIN_VIEW, "DefaultZoomCallback"},
    {MENU_MAIN_VIEW_GRAPH_SAVE, "MENU_MAIN_VIEW_GRAPH_SAVE", false, MENU_MAIN_VIEW,
     "GraphSaveCallback"},
    {MENU_MAIN_OPTIONS, "MENU_MAIN_OPTIONS", true, 0, nullptr},
    {MENU_MAIN_OPTIONS_MODE, "MENU_MAIN_OPTIONS_MODE", true, MENU_MAIN_OPTIONS, nullptr},
    {MENU_MAIN_OPTIONS_MODE_MEASURE, "MENU_MAIN_OPTIONS_MODE_MEASURE", false,
     MENU_MAIN_OPTIONS_MODE, "ModeMeasureCallback"},
    {MENU_MAIN_OPTIONS_MODE_CONFIGURA, "MENU_MAIN_OPTIONS_MODE_CONFIGURA", false,
     MENU_MAIN_OPTIONS_MODE, "ModeConfigCallback"},
    {MENU_MAIN_OPTIONS_MODE_PROTECTED, "MENU_MAIN_OPTIONS_MODE_PROTECTED", false,
     MENU_MAIN_OPTIONS_MODE, "ModeProtectedCallback"},
    {MENU_MAIN_OPTIONS_MODE_DIAGNOSIS, "MENU_MAIN_OPTIONS_MODE_DIAGNOSIS", false,
     MENU_MAIN_OPTIONS_MODE, "ModeDiagnosisCallback"},
    {MENU_MAIN_OPTIONS_PC_CONFIG, "MENU_MAIN_OPTIONS_PC_CONFIG", true, MENU_MAIN_OPTIONS, nullptr},
    {MENU_MAIN_OPTIONS_PC_CONFIG_INTE, "MENU_MAIN_OPTIONS_PC_CONFIG_INTE", false,
     MENU_MAIN_OPTIONS_PC_CONFIG, "IntefaceCallback"},
    {MENU_MAIN_OPTIONS_PC_CONFIG_LANG, "MENU_MAIN_OPTIONS_PC_CONFIG_LANG", false,
     MENU_MAIN_OPTIONS_PC_CONFIG, "LanguageCallback"},
    {MENU_MAIN_OPTIONS_PC_CONFIG_GRAP, "MENU_MAIN_OPTIONS_PC_CONFIG_GRAP", false,
     MENU_MAIN_OPTIONS_PC_CONFIG, "GraphColorCallback"},
    {MENU_MAIN_OPTIONS_PC_CONFIG_ROTA, "MENU_MAIN_OPTIONS_PC_CONFIG_ROTA", false,
     MENU_MAIN_OPTIONS_PC_CONFIG, "GraphRotateCallback"},
    {MENU_MAIN_OPTIONS_PC_CONFIG_190, "MENU_MAIN_OPTIONS_PC_CONFIG_190", false,
     MENU_MAIN_OPTIONS_PC_CONFIG, "SF190Callback"},
    {MENU_MAIN_OPTIONS_PC_CONFIG_MSG, "MENU_MAIN_OPTIONS_PC_CONFIG_MSG", false,
     MENU_MAIN_OPTIONS_PC_CONFIG, "MessageDisplayCallback"},
    {MENU_MAIN_OPTIONS_SHOW_PA, "MENU_MAIN_OPTIONS_SHOW_PA", false, MENU_MAIN_OPTIONS,
     "ShowProtectedAreaCallback"},
    {MENU_MAIN_CONFIG, "MENU_MAIN_CONFIG", true, 0, nullptr},
    {MENU_MAIN_CONFIG_OPENTRANS, "MENU_MAIN_CONFIG_OPENTRANS", false, MENU_MAIN_CONFIG,
     "OpenTransConfigCallback"},
    {MENU_MAIN_CONFIG_FETCH, "MENU_MAIN_CONFIG_FETCH", false, MENU_MAIN_CONFIG,
     "FetchConfigCallback"},
    {MENU_MAIN_CONFIG_TRANSFER, "MENU_MAIN_CONFIG_TRANSFER", false, MENU_MAIN_CONFIG,
     "TransferConfigCallback"},
    {MENU_MAIN_CONFIG_ASSIST, "MENU_MAIN_CONFIG_ASSIST", false, MENU_MAIN_CONFIG,
     "AssistConfigCallback"},
    {MENU_MAIN_CONFIG_CHANGE, "MENU_MAIN_CONFIG_CHANGE", false, MENU_MAIN_CONFIG,
     "ChangeConfigCallback"},
    {MENU_MAIN_CONFIG_PRINT, "MENU_MAIN_CONFIG_PRINT", false, MENU_MAIN_CONFIG,
     "PrintConfigCallback"},
    {MENU_MAIN_CONFIG_LOAD_STD, "MENU_MAIN_CONFIG_LOAD_STD", false, MENU_MAIN_CONFIG,
     "LoadStdConfigCallback"},
    {MENU_MAIN_PROTECT, "MENU_MAIN_PROTECT", true, 0, nullptr},
    {MENU_MAIN_PROTECT_SELECT_AREA, "MENU_MAIN_PROTECT_SELECT_AREA", false, MENU_MAIN_PROTECT,
     "SelectProtectedAreaCallback"},
    {MENU_MAIN_PROTECT_DEFINE, "MENU_MAIN_PROTECT_DEFINE", true, MENU_MAIN_PROTECT, nullptr},
    {MENU_MAIN_PROTECT_DEFINE_POINTS, "MENU_MAIN_PROTECT_DEFINE_POINTS", false,
     MENU_MAIN_PROTECT_DEFINE, "PointsDefPaCallback"},
    {MENU_MAIN_PROTECT_DEFINE_CIRCLE, "MENU_MAIN_PROTECT_DEFINE_CIRCLE", false,
     MENU_MAIN_PROTECT_DEFINE, "CircleDefPaCallback"},
    {MENU_MAIN_PROTECT_DEFINE_RECTANG, "MENU_MAIN_PROTECT_DEFINE_RECTANG", false,
     MENU_MAIN_PROTECT_DEFINE, "RectangleDefPaCallback"},
    {MENU_MAIN_PROTECT_DEFINE_POLYGON, "MENU_MAIN_PROTECT_DEFINE_POLYGON", false,
     MENU_MAIN_PROTECT_DEFINE, "PolygonDefPaCallback"},
    {MENU_MAIN_PROTECT_DEFINE_TEACHIN, "MENU_MAIN_PROTECT_DEFINE_TEACHIN", false,
     MENU_MAIN_PROTECT_DEFINE, "TeachDefPaCallback"},
    {MENU_MAIN_PROTECT_CHANGE, "MENU_MAIN_PROTECT_CHANGE", true, MENU_MAIN_PROTECT, nullptr},
    {MENU_MAIN_PROTECT_CHANGE_CHANGE, "MENU_MAIN_PROTECT_CHANGE_CHANGE", false,
     MENU_MAIN_PROTECT_CHANGE, "ChangePaCallback"},
    {MENU_MAIN_PROTECT_CHANGE_MULTICH, "MENU_MAIN_PROTECT_CHANGE_MULTICH", false,
     MENU_MAIN_PROTECT_CHANGE, "ChangeMultiPaCallback"},
    {MENU_MAIN_PROTECT_CHANGE_CUT, "MENU_MAIN_PROTECT_CHANGE_CUT", false, MENU_MAIN_PROTECT_CHANGE,
     "CutPaCallback"},
    {MENU_MAIN_PROTECT_CHANGE_CUT_SEG, "MENU_MAIN_PROTECT_CHANGE_CUT_SEG", false,
     MENU_MAIN_PROTECT_CHANGE, "CutSegPaCallback"},
    {MENU_MAIN_PROTECT_REFCONT, "MENU_MAIN_PROTECT_REFCONT", true, MENU_MAIN_PROTECT, nullptr},
    {MENU_MAIN_PROTECT_REFCONT_SET, "MENU_MAIN_PROTECT_REFCONT_SET", false,
     MENU_MAIN_PROTECT_REFCONT, "RefcontSegPaCallback"},
    {MENU_MAIN_PROTECT_REFCONT_RESET, "MENU_MAIN_PROTECT_REFCONT_RESET", false,
     MENU_MAIN_PROTECT_REFCONT, "NoRefcontSegPaCallback"},
    {MENU_MAIN_PROTECT_DELETE, "MENU_MAIN_PROTECT_DELETE", false, MENU_MAIN_PROTECT,
     "DeletePaCallback"},
    {MENU_MAIN_PROTECT_PRINTPA, "MENU_MAIN_PROTECT_PRINTPA", false, MENU_MAIN_PROTECT,
     "PrintPaCallback"},
    {MENU_MAIN_PROTECT_CHANGED_AREA, "MENU_MAIN_PROTECT_CHANGED_AREA", false, MENU_MAIN_PROTECT,
     "ChangedAreaCallback"},
    {MENU_MAIN_PROTECT_TRANSFER, "MENU_MAIN_PROTECT_TRANSFER", false, MENU_MAIN_PROTECT,
     "TransferPaCallback"},
    {MENU_MAIN_DIAGNOSIS, "MENU_MAIN_DIAGNOSIS", true, 0, nullptr},
    {MENU_MAIN_DIAGNOSIS_ERROR_LIST, "MENU_MAIN_DIAGNOSIS_ERROR_LIST", false, MENU_MAIN_DIAGNOSIS,
     "ErrorListLoadCallback"},
    {MENU_MAIN_DIAGNOSIS_STSINFO, "MENU_MAIN_DIAGNOSIS_STSINFO", false, MENU_MAIN_DIAGNOSIS,
     "StatusInfoLoadCallback"},
    {MENU_MAIN_DIAGNOSIS_SERVICE_CREA, "MENU_MAIN_DIAGNOSIS_SERVICE_CREA", false,
     MENU_MAIN_DIAGNOSIS, "ServiceFileCreateCallback"},
    {MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL, "MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL", false,
     MENU_MAIN_DIAGNOSIS, "WindowEqualizeCallback"},
    {MENU_MAIN_DIAGNOSIS_RESET_VQ, "MENU_MAIN_DIAGNOSIS_RESET_VQ", false, MENU_MAIN_DIAGNOSIS,
     "ResetVQ"},
    {MENU_MAIN_SECURITY, "MENU_MAIN_SECURITY", true, 0, nullptr},
    {MENU_MAIN_SECURITY_CHANGE_AUTHOR, "MENU_MAIN_SECURITY_CHANGE_AUTHOR", false,
     MENU_MAIN_SECURITY, "ChangeAuthorityCallback"},
    {MENU_MAIN_SECURITY_CHANGE_PW, "MENU_MAIN_SECURITY_CHANGE_PW", false, MENU_MAIN_SECURITY,
     "ChangePwCallback"},
    {MENU_MAIN_SECURITY_DETERMINE_PW, "MENU_MAIN_SECURITY_DETERMINE_PW", false, MENU_MAIN_SECURITY,
     "DeterminePWCallback"},
    {MENU_MAIN_HELP, "MENU_MAIN_HELP", true, 0, nullptr},
    {MENU_MAIN_HELP_INFO, "MENU_MAIN_HELP_INFO", false, MENU_MAIN_HELP, "InfoCallback"},
    {MENU_MAIN_HELP_PDFSHORT, "MENU_MAIN_HELP_PDFSHORT", false, MENU_MAIN_HELP,
     "ShowShortManualCallback"},
    {MENU_MAIN_HELP_PDFSOFT, "MENU_MAIN_HELP_PDFSOFT", false, MENU_MAIN_HELP,
     "ShowSoftwareManualCallback"},
    {MENU_MAIN_HELP_PDFHARD, "MENU_MAIN_HELP_PDFHARD", false, MENU_MAIN_HELP,
     "ShowHardwareManualCallback"},
    {MENU_MAIN_HELP_PDFERR, "MENU_MAIN_HELP_PDFERR", false, MENU_MAIN_HELP,
     "ShowErrorManualCallback"},
};

// Taken from the table itself, so an added entry is counted without further change;
// hmiMainMenuEntries hands this number out.
constexpr int kMenuCount = static_cast<int>(sizeof kMenu / sizeof kMenu[0]);

// Separators of the panel file: after these items.
bool separatorAfter(int id) {
    // buildMenuBar asks this right after creating an entry and puts the line into that entry's
    // parent menu. An id can also be a submenu: MENU_MAIN_PROTECT_REFCONT gets its line below it
    // in the protect menu, not inside the submenu.
    switch (id) {
        case MENU_MAIN_FILE_SAVE_PA:
        case MENU_MAIN_FILE_SAVE_CONFIG:
        case MENU_MAIN_VIEW_ALL:
        case MENU_MAIN_OPTIONS_PC_CONFIG_INTE:
        case MENU_MAIN_OPTIONS_PC_CONFIG_LANG:
        case MENU_MAIN_OPTIONS_PC_CONFIG_ROTA:
        case MENU_MAIN_CONFIG_TRANSFER:
        case MENU_MAIN_CONFIG_CHANGE:
        case MENU_MAIN_PROTECT_SELECT_AREA:
        case MENU_MAIN_PROTECT_REFCONT:
        case MENU_MAIN_PROTECT_PRINTPA:
        case MENU_MAIN_HELP_INFO:
            return true;
        default:
            return false;
    }
}

// The usual keys of a desktop program; F1 stays the drag-pan key of the main panel.
const struct {
    // Has to be the id of a command in kMenu, because the key is attached to the finished menu
    // item.
    int id;
    // The last character is the key itself, so "Ctrl++" means Ctrl with plus and "Ctrl+-" means
    // Ctrl with minus.
    const char* keys;
} kShortcuts[] = {
    {MENU_MAIN_FILE_LOAD_CONFIG, "Ctrl+O"}, {MENU_MAIN_FILE_SAVE_CONFIG, "Ctrl+S"},
    {MENU_MAIN_FILE_EXIT, "Ctrl+Q"},        {MENU_MAIN_VIEW_ZOOM, "Ctrl++"},
    {MENU_MAIN_VIEW_UNZOOM, "Ctrl+-"},      {MENU_MAIN_VIEW_ALL, "Ctrl+0"},
    {MENU_MAIN_CONFIG_PRINT, "Ctrl+P"},
};

// Builds the bar in one pass over kMenu. Parents stand above their children in the table, so a
// menu exists by the time a child names it; keep that order when adding entries. The first
// negative result ends the build and is returned.
int buildMenuBar(int panel) {
    const int bar = uiNewMenuBar(panel);
    if (bar < 0) return bar;
    uiSetMenuBarMnemonics(bar, 1);
    for (const HmiMenuEntry& e : kMenu) {
        // Entries marked as menus have no callback and just open; the others are bound to their
        // callback by name. Parent 0 puts a menu directly on the bar.
        const int r = e.isMenu
                          ? uiNewMenu(bar, e.parent, e.id, e.name)
                          : uiNewMenuItemByName(bar, e.parent, e.id, e.name, e.callback, nullptr);
        if (r < 0) return r;
        if (separatorAfter(e.id)) uiNewMenuSeparator(bar, e.parent);
    }
    // Runs after the loop because the items must exist before they can take a key.
    for (const auto& s : kShortcuts) uiSetMenuItemShortcut(bar, s.id, s.keys);
    return 0;
}

// Ctrl+Tab and Ctrl+Shift+Tab step through the tab pages like the mode commands.
void addPageKeys(int panel) {
    // The window becomes parent of the shortcuts. Without one the panel simply has no page keys,
    // which does not count as a build failure.
    QWidget* window = uiGetPanelWidget(panel);
    if (window == nullptr) return;
    // Stepping back is listed twice because Qt may deliver Shift+Tab as Key_Backtab or as Key_Tab
    // with Shift, depending on the platform.
    const struct {
        QKeySequence keys;
        int step;
    } keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.keys, window);
        // The keys work wherever the focus is inside the window, as long as that window is the
        // active one.
        shortcut->setContext(Qt::WindowShortcut);
        // Copied for the lambda, since the local table is gone by the time a key is pressed.
        const int step = k.step;
        QObject::connect(shortcut, &QShortcut::activated, window, [step] { hmiStepTabPage(step); });
    }
}

// Turns a non-negative result into 0 because buildMainPanel joins the results with |=; a positive
// value passed through would look like a failure there. The height is fixed at 18.
int textField(int panel, int id, const char* text, int top, int left, int width) {
    const int r = uiNewCtrl(panel, UI_CTRL_TEXT_MSG, id, text, top, left, width, 18);
    return r < 0 ? r : 0;
}

int statusField(int panel, int id, int left, int width) {
    // Top 748 plus height 20 gives 768, the height of the main panel, so the fields sit on its
    // lower edge.
    const int r = uiNewCtrl(panel, UI_CTRL_TEXT_MSG, id, "", 748, left, width, 20);
    if (r < 0) return r;
    uiSetCtrlAttribute(panel, id, UI_ATTR_FRAME_COLOR, 0xC0C0C0);
    return 0;
}

// A cursor read-out: an indicator with its label on the left.
int readOut(int panel, int id, const char* label, int top, int left) {
    // The left position is that of the 50 pixel wide value box, so callers must leave room before
    // it for the label.
    const int r = uiNewCtrl(panel, UI_CTRL_STRING, id, label, top, left, 50, 20);
    if (r < 0) return r;
    // The values are for display; the operator cannot type into them.
    uiSetCtrlAttribute(panel, id, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);
    uiSetCtrlAttribute(panel, id, UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_RIGHT);
    return 0;
}

int panButton(int panel, int id, const char* label, const char* callback) {
    // The buttons are all created at 0, 0 with the same size, so they lie on top of each other
    // until they are moved to their places.
    const int r = uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, id, label, 0, 0, 26, 26);
    if (r < 0) return r;
    uiSetCtrlAttribute(panel, id, UI_ATTR_CMD_BUTTON_COLOR, 0xC0C0C0);
    // The callback is bound by its name, so the string must match a registered callback name; the
    // compiler cannot check it.
    uiInstallCtrlCallbackByName(panel, id, callback, nullptr);
    return 0;
}

// Creates the timer and then binds its callback. The main panel passes 0 for enabled throughout,
// so nothing ticks until a timer is switched on later.
int timer(int panel, int id, double interval, int enabled, const char* callback) {
    const int r = uiNewTimer(panel, id, interval, enabled);
    if (r < 0) return r;
    uiInstallCtrlCallbackByName(panel, id, callback, nullptr);
    return 0;
}

// The main graph reports its cursor like the graph control of the panel file: a left or right
// press, every move of cursor 1 while it is dragged (value changed) and its release (commit).
// The jump of the cursor to a left press counts as a move, so that a plain click is a press, a
// move and a release at one point (polygon corners are clicked one by one).
void connectGraphEvents(int panel, vq4::plot::PlotWidget* graph) {
    // This is the cursor that the handlers below test for as index 1; moves and releases of
    // another cursor would not be reported.
    vq4::plot::CursorStyle cursor;
    cursor.color = 0x0000FF;
    cursor.crossHair = vq4::plot::CrossHair::None;
    cursor.pointStyle = vq4::plot::PointStyle::EmptySquare;
    graph->addCursor(cursor);
    graph->setInteraction(vq4::plot::Interaction::DragCursor);
    // Presses reach the graph's callback through the handlers below, so the control's own mouse
    // report is switched off.
    uiSetCtrlAttribute(panel, PANEL_MAIN_GRAPH, UI_ATTR_REPORT_MOUSE, 0);
    // Sends an event to the graph's callback with the pixel position as its two data values.
    // Fractions are cut off, so 120.9 arrives as 120. The panel number is captured by value
    // because the handlers outlive this function.
    auto report = [panel](int event, const QPointF& pixel) {
        uiCallCtrlCallback(panel, PANEL_MAIN_GRAPH, event, static_cast<int>(pixel.x()),
                           static_cast<int>(pixel.y()));
    };
    // The graph is both sender and context, so the connection ends with the widget.
    QObject::connect(graph, &vq4::plot::PlotWidget::mousePressed, graph,
                     [report, graph](const vq4::plot::PlotMouseEvent& e) {
                         if (e.button == Qt::LeftButton) {
                             // The press goes out before the move, so the callback can prepare its
                             // state for the new point. A left press outside the plot area, for
                             // example on an axis, is reported as a press alone.
                             report(UI_EVENT_LEFT_CLICK, e.pixel);
                             // The press callback may have ended a drag or moved the cursor.
                             if (e.inPlotArea && graph->activeCursor() == 1)
                                 report(UI_EVENT_VAL_CHANGED, e.pixel);
                         }
                         // A right press is a single event here, with no move added.
                         if (e.button == Qt::RightButton) report(UI_EVENT_RIGHT_CLICK, e.pixel);
                     });
    QObject::connect(graph, &vq4::plot::PlotWidget::cursorMoved, graph,
                     [report, graph](int index, QPointF position) {
                         // The signal carries graph coordinates, while the callback gets pixels
                         // for all its events; the position is therefore converted back first.
                         if (index == 1)
                             report(UI_EVENT_VAL_CHANGED, graph->graphToPixel(position));
                     });
    QObject::connect(graph, &vq4::plot::PlotWidget::cursorReleased, graph,
                     [report, graph](int index, QPointF position) {
                         // The release comes last and ends the sequence of a click or a drag.
                         if (index == 1) report(UI_EVENT_COMMIT, graph->graphToPixel(position));
                     });
}

// Builds the menu, the graph, the read-outs, the status bar and the timers in code. A failed menu
// bar returns its own negative code, any later failure -1. Nothing is taken back on failure, so
// the caller gets a partly built panel.
int buildMainPanel(int panel) {
    uiSetPanelAttribute(panel, UI_ATTR_TITLE, "VQ4");
    // Height comes before width here, while uiNewCtrl takes top, left, width, height. The
    // positions below are laid out for this 1024 by 768 size.
    uiSetPanelSize(panel, 768, 1024);
    // The layout keeps its margins down to this size.
    uiSetPanelAttribute(panel, UI_ATTR_MIN_WIDTH, 800);
    uiSetPanelAttribute(panel, UI_ATTR_MIN_HEIGHT, 500);
    if (const int r = buildMenuBar(panel); r < 0) return r;
    addPageKeys(panel);

    // The tab sheets take this place (createEasyTab).
    if (uiNewCtrl(panel, UI_CTRL_DECORATION, PANEL_MAIN_CANVAS, "", 25, 15, 994, 70) < 0) return -1;

    auto* graph = new vq4::plot::PlotWidget;
    // A plan view: one scale for both axes whatever the window's shape.
    graph->setEqualScale(true);
    // Eight metres across and five in depth, with half a metre kept below the origin so that the
    // scanner at 0, 0 does not sit on the edge.
    graph->setAxisRanges(-4.0, 4.0, -0.5, 4.5);
    // One decimal is enough for limits such as -0.5 and 4.5.
    graph->setTickLabelDecimals(1);
    // The id given here is the one hmiMainGraph looks up, so the field contours are later drawn on
    // this very widget.
    if (uiRegisterCtrl(panel, PANEL_MAIN_GRAPH, graph, 120, 15, 994, 548) < 0) return -1;
    uiInstallCtrlCallbackByName(panel, PANEL_MAIN_GRAPH, "GraphCallback", nullptr);
    // Follows the registration because it sets an attribute of PANEL_MAIN_GRAPH, which has to
    // exist as a control by then.
    connectGraphEvents(panel, graph);
    // From here on r gathers the results of the small helpers. They return 0 or a negative value,
    // so r stays 0 as long as all of them succeed; it is tested once, before the timers.
    int r = textField(panel, PANEL_MAIN_GRAPH_UNIT, "[m]", 124, 20, 40);
    uiSetCtrlAttribute(panel, PANEL_MAIN_GRAPH_UNIT, UI_ATTR_TEXT_COLOR, 0xA0A0A0);

    r |= textField(panel, PANEL_MAIN_HINT, "", 132, 400, 200);
    uiSetCtrlAttribute(panel, PANEL_MAIN_HINT, UI_ATTR_TEXT_BGCOLOR, 0xFFFFE0);
    // The hint starts hidden and empty; it lies over the graph, so it would cover part of the plot
    // if it were left visible.
    uiSetCtrlAttribute(panel, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, 0);

    // The width is worked out from the column and label constants, so it follows when one of them
    // changes. The factor 4 has to match the column count set below.
    if (uiNewCtrl(panel, UI_CTRL_TABLE, PANEL_MAIN_MOTION_TABLE, "", 129, 62,
                  4 * kMotionColumnWidth + kMotionLabelWidth + 4, kMotionTableHeight) < 0)
        return -1;
    // Three rows and four columns.
    uiSetTableSize(panel, PANEL_MAIN_MOTION_TABLE, 3, 4);
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_TABLE, UI_ATTR_LABEL_VISIBLE, 0);
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_TABLE, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);
    // Like the hint, the table lies on top of the graph and is hidden until there is something to
    // show.
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_TABLE, UI_ATTR_VISIBLE, 0);
    // Starts at 210, inside the graph's area, and is also hidden at first; the white background
    // keeps its text readable over grid and contours.
    r |= textField(panel, PANEL_MAIN_MOTION_STATE, "", 210, 150, 300);
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_STATE, UI_ATTR_TEXT_BGCOLOR, 0xFFFFFF);
    uiSetCtrlAttribute(panel, PANEL_MAIN_MOTION_STATE, UI_ATTR_VISIBLE, 0);

    // The five buttons carry single plain characters as labels, so they need no icon files. Each
    // one has its own callback.
    r |= panButton(panel, PANEL_MAIN_BUTTON_UP, "\x5E", "ButtonUpCallback");
    r |= panButton(panel, PANEL_MAIN_BUTTON_LEFT, "<", "ButtonLeftCallback");
    r |= panButton(panel, PANEL_MAIN_BUTTON_ROSE, "+", "ButtonRoseCallback");
    r |= panButton(panel, PANEL_MAIN_BUTTON_RIGHT, ">", "ButtonRightCallback");
    r |= panButton(panel, PANEL_MAIN_BUTTON_DOWN, "v", "ButtonDownCallback");

    // Two rows, 24 pixels apart: 672 for a single point or the start, 696 for the end. "Point" and
    // "Start" both belong to the first row.
    r |= textField(panel, PANEL_MAIN_TXT_POINTPOS, "Point", 672, 500, 60);
    r |= textField(panel, PANEL_MAIN_TXT_START, "Start", 672, 560, 40);
    r |= textField(panel, PANEL_MAIN_TXT_END, "End", 696, 560, 40);
    // Boxes are 50 wide and the gap in front holds the label. Angle ends at 830 and Radius starts
    // at 880, which leaves 50 pixels for the longer word.
    r |= readOut(panel, PANEL_MAIN_X_START, "X", 672, 620);
    r |= readOut(panel, PANEL_MAIN_Y_START, "Y", 672, 700);
    r |= readOut(panel, PANEL_MAIN_ANG_START, "Angle", 672, 780);
    r |= readOut(panel, PANEL_MAIN_RAD_START, "Radius", 672, 880);
    // The same left positions as in the start row, so that both points can be compared column by
    // column.
    r |= readOut(panel, PANEL_MAIN_X_END, "X", 696, 620);
    r |= readOut(panel, PANEL_MAIN_Y_END, "Y", 696, 700);
    r |= readOut(panel, PANEL_MAIN_ANG_END, "Angle", 696, 780);
    r |= readOut(panel, PANEL_MAIN_RAD_END, "Radius", 696, 880);

    // Status bar: connection, operation mode, PC mode, field status, level, status line.
    r |= statusField(panel, PANEL_MAIN_STATUS_CONNECT, 0, 150);
    // The fields join without gaps: 0 + 150 = 150, 150 + 150 = 300, 300 + 140 = 440, 440 + 120 =
    // 560, 560 + 120 = 680. A changed width moves the left edge of all fields after it.
    r |= statusField(panel, PANEL_MAIN_STATUS_OPMODE, 150, 150);
    r |= statusField(panel, PANEL_MAIN_STATUS_PCMODE, 300, 140);
    r |= statusField(panel, PANEL_MAIN_STATUS_SFSTATUS, 440, 120);
    r |= statusField(panel, PANEL_MAIN_STATUS_LEVEL, 560, 120);
    // Takes the rest of the bar: 680 + 344 = 1024, the panel's width.
    r |= statusField(panel, PANEL_MAIN_STATUS_LINE, 680, 344);

    r |= textField(panel, PANEL_MAIN_SOURCE_LABEL, "Source", 719, 15, 80);
    // Two more than the default 18, so the label spans 719 to 739 and stands one pixel over the
    // source fields (720 to 738) above and below.
    uiSetCtrlAttribute(panel, PANEL_MAIN_SOURCE_LABEL, UI_ATTR_HEIGHT, 20);
    r |= textField(panel, PANEL_MAIN_SOURCE_VQ, "Scanner", 720, 100, 80);
    r |= textField(panel, PANEL_MAIN_SOURCE_FILE, "File", 720, 182, 80);
    // Both source fields get the same neutral grey and centred text, so neither looks selected at
    // the start.
    for (int id : {PANEL_MAIN_SOURCE_VQ, PANEL_MAIN_SOURCE_FILE}) {
        uiSetCtrlAttribute(panel, id, UI_ATTR_TEXT_BGCOLOR, 0xC0C0C0);
        uiSetCtrlAttribute(panel, id, UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_CENTER);
    }
    // The two lines above the source line share its columns: labels from 15 to 95, values from 100
    // on.
    r |= textField(panel, PANEL_MAIN_COUPLES_LABEL, "Couples", 697, 15, 80);
    r |= textField(panel, PANEL_MAIN_COUPLES, "", 697, 100, 200);
    r |= textField(panel, PANEL_MAIN_ACTIVE_SF_LABEL, "Active", 675, 15, 80);
    r |= textField(panel, PANEL_MAIN_ACTIVE_SF, "", 675, 100, 200);
    // The joined codes are no longer a meaningful value: -4 and -6 would give -2, which no helper
    // returned. Therefore a plain -1 goes back.
    if (r != 0) return -1;

    // The third argument is the interval and the 0 after it keeps the timer off. The tests run in
    // order, so the first failure leaves the remaining timers uncreated.
    if (timer(panel, PANEL_MAIN_TIMER_STATUS, 0.5, 0, "TimerStatusCallback") < 0 ||
        timer(panel, PANEL_MAIN_TIMER_MEASURE, kMeasureTimerInterval, 0, "MeasureTimerCallback") <
            0 ||
        timer(panel, PANEL_MAIN_TIMER_GRAPH, 0.2, 0, "GraphTimerCallback") < 0 ||
        timer(panel, PANEL_MAIN_TIMER, 1.0, 0, "TimerCallback") < 0)
        return -1;
    // Bound last, so PanelMainCallback gets no events while the panel is still incomplete.
    uiInstallPanelCallbackByName(panel, "PanelMainCallback", nullptr);
    return 0;
}

// The four tab sheets are empty panels: their toolbars are built when they are activated.
int buildSheet(int) {
    // Reports success, so loading a sheet does not fail for want of content.
    return 0;
}

// Small dialog for choosing a field. The ring gets no entries here and has to be filled before the
// operator can choose.
int buildPaSelectPanel(int panel) {
    uiSetPanelAttribute(panel, UI_ATTR_TITLE, "Protected area");
    // 120 high and 280 wide. The ring spans 20 to 260 and the buttons 40 to 130 and 150 to 240, so
    // both rows are centred.
    uiSetPanelSize(panel, 120, 280);
    if (uiNewCtrl(panel, UI_CTRL_RING, PANEL_PA_RING, "Protected area", 30, 20, 240, 24) < 0 ||
        uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, PANEL_PA_OK, "OK", 76, 40, 90, 28) < 0 ||
        uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, PANEL_PA_CANCEL, "Cancel", 76, 150, 90, 28) < 0)
        return -1;
    // Events of the panel itself have their own callback, apart from those of the two buttons.
    uiInstallPanelCallbackByName(panel, "SelectPaCallback", nullptr);
    uiInstallCtrlCallbackByName(panel, PANEL_PA_OK, "CmdPaOkCallback", nullptr);
    uiInstallCtrlCallbackByName(panel, PANEL_PA_CANCEL, "CmdPaCancelCallback", nullptr);
    return 0;
}

}  // namespace

// Lays out the comparison panel with the graph on the left and a column of values and buttons on
// the right. No callbacks are bound here, and any control that cannot be created ends the build
// with -1.
int hmiBuildEchoPanel(int panel) {
    uiSetPanelAttribute(panel, UI_ATTR_TITLE, "Echo");
    uiSetPanelSize(panel, 520, 900);
    // Wider than high like the field it shows (8 m across, 4.4 m in depth at the default
    // range), drawn at one scale for both axes so that the operator compares true shapes.
    auto* graph = new vq4::plot::PlotWidget;
    graph->setEqualScale(true);
    // The graph spans 12 to 612. The column beside it starts at 630 and is 258 wide, ending at
    // 888, which leaves the same margin of 12 to the panel's edge at 900.
    if (uiRegisterCtrl(panel, ECHOPA_GRAPH, graph, 12, 12, 600, 440) < 0) return -1;
    // The switching text has two lines: the start and the switch-to part.
    const struct {
        int id;
        const char* label;
        // Rows are 50 apart, except after the switching text: its box is 18 higher than the
        // others, so the next row is at 180 + 50 + 18 = 248.
        int top;
        // The control type; the text box is used where more than one line must fit.
        int kind;
        int height;
    } fields[] = {{ECHOPA_NAME, "Name", 30, UI_CTRL_STRING, 22},
                  {ECHOPA_DATE, "Date", 80, UI_CTRL_STRING, 22},
                  {ECHOPA_T_ZONE, "Zone", 130, UI_CTRL_STRING, 22},
                  {ECHOPA_SWITCH, "Switch", 180, UI_CTRL_TEXT_BOX, 40},
                  {ECHOPA_MAX_FRONT, "Front", 248, UI_CTRL_STRING, 22},
                  {ECHOPA_MAX_RIGHT, "Right", 298, UI_CTRL_STRING, 22},
                  {ECHOPA_MAX_LEFT, "Left", 348, UI_CTRL_STRING, 22}};
    for (const auto& f : fields) {
        if (uiNewCtrl(panel, f.kind, f.id, f.label, f.top, 630, 258, f.height) < 0) return -1;
        // The values are there to be compared, not edited.
        uiSetCtrlAttribute(panel, f.id, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);
    }
    // The message goes below the graph, which ends at 452. The warnings stack under the last
    // value: 380 + 36 = 416, then 418 + 40 = 458, clear of the buttons at 480. The second button
    // ends at 768 + 120 = 888, flush with the column.
    if (uiNewCtrl(panel, UI_CTRL_TEXT_MSG, ECHOPA_TEXTMSG, "", 460, 12, 600, 20) < 0 ||
        uiNewCtrl(panel, UI_CTRL_TEXT_MSG, ECHOPA_WARNING, "", 380, 630, 258, 36) < 0 ||
        uiNewCtrl(panel, UI_CTRL_TEXT_MSG, ECHOPA_TZ_WARNING, "", 418, 630, 258, 40) < 0 ||
        uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, ECHOPA_ACCEPT, "Accept", 480, 630, 120, 28) < 0 ||
        uiNewCtrl(panel, UI_CTRL_COMMAND_BUTTON, ECHOPA_CANCEL, "Cancel", 480, 768, 120, 28) < 0)
        return -1;
    // The warnings wrap inside their column.
    for (int id : {ECHOPA_WARNING, ECHOPA_TZ_WARNING})
        if (auto* label = qobject_cast<QLabel*>(uiGetCtrlWidget(panel, id)))
            label->setWordWrap(true);
    return 0;
}

// The table is static, so the pointer stays valid for the whole run and must not be freed. Pass
// null when the count is not wanted.
const HmiMenuEntry* hmiMainMenuEntries(int* count) {
    if (count != nullptr) *count = kMenuCount;
    return kMenu;
}

// Searches the table from the top and returns its static name, or null for an id that is not in
// it; callers must test for that.
const char* hmiMenuName(int id) {
    for (const HmiMenuEntry& e : kMenu)
        if (e.id == id) return e.name;
    return nullptr;
}

// Ties each panel of the three files to the function that fills it. Call it before the first of
// these panels is loaded, since the builders are found through this registration.
void hmiRegisterPanelBuilders() {
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_MAIN, buildMainPanel);
    // The four tab sheets share one builder because they start out alike.
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_MEASURE, buildSheet);
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_CONFIG, buildSheet);
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_PROTECT, buildSheet);
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_DIAGNOSIS, buildSheet);
    uiRegisterPanelBuilder(kHmiMainUir, PANEL_PA_SELECT, buildPaSelectPanel);
    uiRegisterPanelBuilder(kHmiMessageUir, PANEL_MESSAGE, hmiBuildMessagePanel);
    uiRegisterPanelBuilder(kHmiEchoUir, PANEL_ECHO, hmiBuildEchoPanel);
}
