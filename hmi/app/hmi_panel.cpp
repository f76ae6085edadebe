// The main panel: set-up, active couple, layout and the change of the active tab page.

#include "app/hmi_panel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/authority.h"
#include "app/field_display.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "app/load_toolbar.h"
#include "library/library.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

// This module's state of the running pass.
struct PanelState {
    // The tab page last accepted, to which a refused change returns. At -1 no page has been
    // accepted yet, and switchTabPage then neither goes back nor checks configuration data.
    int last_tab_panel = -1;
};

// The state hangs on the session and not on a static variable, so a repeated start-up begins again
// with -1.
PanelState& st() {
    return session().state<PanelState>();
}

constexpr int kTabTop = 25;
constexpr int kTabLeft = 15;
constexpr int kTabHeight = 70;
constexpr int kMargin = 15;
// Room for "-12,345 m": the sign, five digits, the separator and the unit one blank apart.
constexpr int kReadOutWidth = 68;
// Least width of the level field; layoutStatusBar widens it for longer level names.
constexpr int kLevelFieldWidth = 120;
// Upper limit for a read-out's caption, so that a long translation cannot push the rest of its row
// far to the left.
constexpr int kReadOutLabelMax = 80;

// Controls that stay in place while the tab-sheet area scrolls sideways.
constexpr int kShiftedCtrls[] = {
    PANEL_MAIN_GRAPH,           PANEL_MAIN_GRAPH_UNIT,    PANEL_MAIN_HINT,
    PANEL_MAIN_MOTION_TABLE,    PANEL_MAIN_MOTION_STATE,  PANEL_MAIN_BUTTON_UP,
    PANEL_MAIN_BUTTON_DOWN,     PANEL_MAIN_BUTTON_LEFT,   PANEL_MAIN_BUTTON_RIGHT,
    PANEL_MAIN_BUTTON_ROSE,     PANEL_MAIN_TXT_POINTPOS,  PANEL_MAIN_TXT_START,
    PANEL_MAIN_TXT_END,         PANEL_MAIN_X_START,       PANEL_MAIN_Y_START,
    PANEL_MAIN_ANG_START,       PANEL_MAIN_RAD_START,     PANEL_MAIN_X_END,
    PANEL_MAIN_Y_END,           PANEL_MAIN_ANG_END,       PANEL_MAIN_RAD_END,
    PANEL_MAIN_STATUS_CONNECT,  PANEL_MAIN_STATUS_OPMODE, PANEL_MAIN_STATUS_PCMODE,
    PANEL_MAIN_STATUS_SFSTATUS, PANEL_MAIN_STATUS_LEVEL,  PANEL_MAIN_STATUS_LINE,
    PANEL_MAIN_SOURCE_LABEL,    PANEL_MAIN_SOURCE_VQ,     PANEL_MAIN_SOURCE_FILE,
    PANEL_MAIN_COUPLES_LABEL,   PANEL_MAIN_COUPLES,       PANEL_MAIN_ACTIVE_SF_LABEL,
    PANEL_MAIN_ACTIVE_SF};

// Reads an integer attribute of a main panel control; the result is 0 when the call delivers no
// value.
int attr(int ctrl, int attribute) {
    int value = 0;
    uiGetCtrlAttribute(session().panelMain, ctrl, attribute, &value);
    return value;
}

void place(int ctrl, int top, int left) {
    uiSetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_TOP, top);
    uiSetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_LEFT, left);
}

// Sizes computed from a small window can turn negative and are raised to 0 here, so callers may
// pass plain differences.
void placeSized(int ctrl, int top, int left, int width, int height) {
    place(ctrl, top, left);
    uiSetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_WIDTH, std::max(width, 0));
    uiSetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_HEIGHT, std::max(height, 0));
}

// One row of cursor read-outs, right-aligned so that its last field ends at `right`;
// returns the left edge of the row.
int layoutReadOutRow(const int (&ctrls)[4], int top, int right) {
    // The row is built from right to left, x being the right end of the next field. With x = 785
    // and a caption 30 wide, the field starts at 717, the caption at 683, and the next field ends
    // at 673.
    int x = right;
    for (int i = 3; i >= 0; --i) {
        const int fieldLeft = x - kReadOutWidth;
        placeSized(ctrls[i], top, fieldLeft, kReadOutWidth, 20);
        const int labelWidth = std::min(attr(ctrls[i], UI_ATTR_LABEL_WIDTH), kReadOutLabelMax);
        uiSetCtrlAttribute(session().panelMain, ctrls[i], UI_ATTR_LABEL_WIDTH, labelWidth);
        uiSetCtrlAttribute(session().panelMain, ctrls[i], UI_ATTR_LABEL_TOP, top + 2);
        uiSetCtrlAttribute(session().panelMain, ctrls[i], UI_ATTR_LABEL_LEFT,
                           fieldLeft - 4 - labelWidth);
        x = fieldLeft - 4 - labelWidth - 10;
    }
    // The last step has already taken off the gap of 10, so the result lies 10 pixels left of the
    // first caption and a caller can end its own text right there.
    return x;
}

// A setting that cannot be read counts as 0, which for the graph options means switched off.
int readSettingOrZero(const char* name) {
    int value = 0;
    return hmiLibrary().settings.readInt(name, &value) == 0 ? value : 0;
}

}  // namespace

void hmiApplyGraphColours(bool inverted) {
    // The choice is kept even when there is no graph to colour yet.
    session().graphColoursInverted = inverted;
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    if (graph == nullptr) return;
    const int background = inverted ? kGraphBackgroundColourInverted : kGraphBackgroundColour;
    const int grid = inverted ? kGraphGridColourInverted : kGraphGridColour;
    graph->setPlotAreaColor(static_cast<vq4::plot::Rgb>(background));
    graph->setGridColor(static_cast<vq4::plot::Rgb>(grid));
}

// Builds the contents of the main panel once it is loaded: field records and settings first, then
// the tab control, the first page, the timers and finally the texts. A negative result makes
// hmiMain stop the start-up before the window is shown.
int initMainPanel() {
    funcHideMenueItemsVQ4();
    framePages().measure->forgetMeasurePlots();
    framePages().protect->initRefcontContour();
    if (const int result = framePages().protect->makeFieldRecords(); result < 0) return result;

    initPcConfig();
    funcSetActiveProtectedArea();
    funcSetSFCoupleString();
    // The tab control's number is stored in the session here; the language set-up and every later
    // layout or page change rely on it.
    if (createEasyTab(&session().mainTabCtrl) < 0) return -1;

    funcSetMenu(session().handleMeasure);
    enableTabPanel(session().handleMeasure);
    fitMainPanel(session().handleMeasure);
    // The measure page is the first page shown; a change in the start phase goes back to it.
    st().last_tab_panel = session().handleMeasure;
    uiSetActivePanel(session().handleMeasure);

    // The timers are switched on only after the tab control and the first page are in place; the
    // failure returns above leave before this.
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 1);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_CONNECTION, UI_ATTR_ENABLED, 1);
    drawVq();
    framePages().protect->setToDefineMode(0);
    // This zoom is provisional: restoreWindow in hmiMain runs afterwards, takes the size it finds
    // as the default for settings never stored, and then applies the stored state.
    uiSetPanelAttribute(session().panelMain, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_MAXIMIZE);

    funcInitLanguageMenu();
    funcInitLanguageMainPanel(session().mainTabCtrl);
    return 0;
}

// Carries the stored graph options over to the graph and to the check marks of their menu items,
// so that both agree from the start.
void initPcConfig() {
    framePages().protect->markAllFieldsHidden();
    const int bar = uiGetPanelMenuBar(session().panelMain);

    // Only the value 1 selects the inverted colours; a missing setting or another number gives the
    // normal ones.
    const bool inverted = readSettingOrZero("graphcolor") == 1;
    hmiApplyGraphColours(inverted);
    uiSetMenuBarAttribute(bar, MENU_MAIN_OPTIONS_PC_CONFIG_GRAP, UI_ATTR_CHECKED, inverted ? 1 : 0);

    const bool rotated = readSettingOrZero("graphrotate") == 1;
    if (vq4::plot::PlotWidget* graph = hmiMainGraph()) {
        // Reversing both axes turns the picture by 180 degrees: the point (3, 2) appears where
        // (-3, -2) would otherwise lie.
        graph->setAxisReversed(vq4::plot::Axis::X, rotated);
        graph->setAxisReversed(vq4::plot::Axis::Y, rotated);
    }
    uiSetMenuBarAttribute(bar, MENU_MAIN_OPTIONS_PC_CONFIG_ROTA, UI_ATTR_CHECKED, rotated ? 1 : 0);
}

// Sets the status fields for the given page. It also resets the define mode, which is why
// switchTabPage must test that mode before it calls this.
int fitMainPanel(int tabPanel) {
    framePages().protect->setToDefineMode(0);
    const char* mode = nullptr;
    if (tabPanel != 0) {
        if (tabPanel == session().handleMeasure)
            mode = "STATUS_PC_MODE_MEASURE";
        else if (tabPanel == session().handleProtect)
            mode = "STATUS_PC_MODE_PROTECT";
        else if (tabPanel == session().handleDiagnosis)
            mode = "STATUS_PC_MODE_DIAGNOSIS";
        else if (tabPanel == session().handleConfig)
            mode = "STATUS_PC_MODE_CONFIG";
    }
    // Page 0 or an unknown page leaves mode at null: the four fields keep their texts and only the
    // status line is cleared.
    if (mode != nullptr) {
        // Each page starts with the text for no connection and with empty operating mode and field
        // status, so nothing from the page before remains.
        uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_CONNECT,
                     hmiLibrary().texts.textFromID("MAIN_PANEL", "STATUS_VQ_DISCONNECT"));
        uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_PCMODE,
                     hmiLibrary().texts.textFromID("MAIN_PANEL", mode));
        uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_OPMODE, "");
        uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_SFSTATUS, "");
    }
    uiSetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_LINE, "");
    placeStatusLine();
    return 0;
}

// Works in two ways. With shiftOnly set, the controls are moved sideways by offset and nothing is
// measured; otherwise offset is ignored and the whole panel is laid out from its present size. The
// order matters: scroll bars first, because their height limits the graph, then the graph, then
// what is placed relative to it.
int layoutMainPanel(int offset, int shiftOnly) {
    if (session().panelMain == 0) return 0;
    // The texts must be there before the layout, since caption widths decide where several
    // controls go.
    if (session().language_initialize == 0) funcInitLanguageMainPanel(session().mainTabCtrl);

    if (shiftOnly != 0) {
        // The shift is added to the present place, so a caller passes the change since the last
        // call and not a total: 40 followed by -40 ends where it began.
        for (int ctrl : kShiftedCtrls)
            uiSetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_LEFT,
                               attr(ctrl, UI_ATTR_LEFT) + offset);
        // The read-outs' captions have a left edge of their own, which layoutReadOutRow sets apart
        // from the field's, so they are shifted separately.
        for (int ctrl :
             {PANEL_MAIN_X_START, PANEL_MAIN_Y_START, PANEL_MAIN_ANG_START, PANEL_MAIN_RAD_START,
              PANEL_MAIN_X_END, PANEL_MAIN_Y_END, PANEL_MAIN_ANG_END, PANEL_MAIN_RAD_END})
            uiSetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_LABEL_LEFT,
                               attr(ctrl, UI_ATTR_LABEL_LEFT) + offset);
        return 0;
    }

    int width = 0;
    int height = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_WIDTH, &width);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_HEIGHT, &height);

    int scrollBars = UI_SCROLL_NONE;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BARS, &scrollBars);
    // A panel scrolled sideways is brought back to offset 0 first, because the places below are
    // reckoned from the unscrolled left edge.
    if (scrollBars == UI_SCROLL_HORIZONTAL) {
        session().main_hscroll_offset = 0;
        uiSetPanelAttribute(session().panelMain, UI_ATTR_HSCROLL_OFFSET, 0);
    }
    // The toolbar lies on the page inside the tab control: a few pixels of frame around it.
    int tabWidth = width - 2 * kMargin;
    // Right end of the last toolbar icon plus 8 pixels of frame. At a panel width of 800 the tab
    // control gets 770; icons ending at 784 need 792, so the scroll bar appears and the tab
    // control becomes 792 wide.
    const int toolbarRight = session().toolbar_icon_left + session().toolbar_icon_width + 8;
    if (toolbarRight > tabWidth) {
        uiSetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BARS, UI_SCROLL_HORIZONTAL);
        tabWidth = toolbarRight;
    } else {
        uiSetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BARS, UI_SCROLL_NONE);
        session().main_hscroll_offset = 0;
        uiSetPanelAttribute(session().panelMain, UI_ATTR_HSCROLL_OFFSET, 0);
    }
    // A layout can be asked for before the tab control exists; the other controls are then placed
    // without it.
    if (session().mainTabCtrl > 0)
        placeSized(session().mainTabCtrl, kTabTop, kTabLeft, tabWidth, kTabHeight);
    // Read only after the scroll bars were switched above, so that the height matches the present
    // state.
    int scrollBarHeight = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BAR_SIZE, &scrollBarHeight);

    const int graphTop = kTabTop + kTabHeight + 25;
    // The 100 pixels below the graph hold the status bar, the three rows above it and the
    // read-outs beside them. At height 700 without a scroll bar the graph starts at 120, is 480
    // high and ends at 600; the topmost row begins at 607.
    const int graphHeight = height - graphTop - scrollBarHeight - 100;
    const int graphWidth = width - 2 * kMargin;
    placeSized(PANEL_MAIN_GRAPH, graphTop, kMargin, graphWidth, graphHeight);
    place(PANEL_MAIN_GRAPH_UNIT, graphTop + 2, kMargin + 4);

    placeHintLine();
    place(PANEL_MAIN_MOTION_TABLE, graphTop + 9, 62);
    place(PANEL_MAIN_MOTION_STATE, graphTop + 9 + kMotionTableHeight + 4, 62);

    // Pan buttons: a cross of three rows in the lower right corner of the graph, beside its plot
    // area.
    const int button = std::max(attr(PANEL_MAIN_BUTTON_UP, UI_ATTR_WIDTH), 1);
    const int crossRight = width - kMargin - kMargin;
    const int crossBottom = graphTop + graphHeight - kMargin;
    // With a panel 800 wide and buttons of 24, the cross ends at 770 and starts at 698. The plot
    // margin set below is 15 + 72 + 4 = 91 from the graph's right edge at 785, so the data end at
    // 694, 4 pixels before the cross.
    const int col1 = crossRight - 3 * button;
    const int row1 = crossBottom - 3 * button;
    place(PANEL_MAIN_BUTTON_UP, row1, col1 + button);
    place(PANEL_MAIN_BUTTON_LEFT, row1 + button, col1);
    place(PANEL_MAIN_BUTTON_ROSE, row1 + button, col1 + button);
    place(PANEL_MAIN_BUTTON_RIGHT, row1 + button, col1 + 2 * button);
    place(PANEL_MAIN_BUTTON_DOWN, row1 + 2 * button, col1 + button);
    // The plotted data end left of the cross, which then covers none of them.
    if (vq4::plot::PlotWidget* graph = hmiMainGraph())
        graph->setMinimumPlotMargins(QMargins(0, 0, kMargin + 3 * button + 4, 0));

    // Cursor read-outs: start and stop point in two rows under the graph.
    const int startTop = graphTop + graphHeight + 8;
    const int endTop = startTop + 24;
    const int startRow[4] = {PANEL_MAIN_X_START, PANEL_MAIN_Y_START, PANEL_MAIN_ANG_START,
                             PANEL_MAIN_RAD_START};
    const int endRow[4] = {PANEL_MAIN_X_END, PANEL_MAIN_Y_END, PANEL_MAIN_ANG_END,
                           PANEL_MAIN_RAD_END};
    const int startLeft = layoutReadOutRow(startRow, startTop, width - kMargin);
    const int endLeft = layoutReadOutRow(endRow, endTop, width - kMargin);
    // The rows can differ in length because their captions do; the longer one decides, so that the
    // two row titles share one column and cover no field.
    const int captionRight = std::min(startLeft, endLeft);
    const int startCaption = attr(PANEL_MAIN_TXT_START, UI_ATTR_WIDTH);
    const int endCaption = attr(PANEL_MAIN_TXT_END, UI_ATTR_WIDTH);
    // The wider title sets the common left edge; the gap to the fields is already part of the
    // rows' results.
    const int captionLeft = captionRight - std::max(startCaption, endCaption);
    place(PANEL_MAIN_TXT_START, startTop + 2, captionLeft);
    place(PANEL_MAIN_TXT_END, endTop + 2, captionLeft);
    place(PANEL_MAIN_TXT_POINTPOS, startTop + 2,
          captionLeft - 10 - attr(PANEL_MAIN_TXT_POINTPOS, UI_ATTR_WIDTH));

    layoutStatusBar(scrollBarHeight);
    // The graph lies under its read-outs, buttons and hints, and under nothing else.
    uiStackBackdropCtrl(session().panelMain, PANEL_MAIN_GRAPH);
    return 0;
}

// Places the status bar along the lower edge, above a scroll bar if there is one, and the three
// rows above it. It reads the panel's size itself and needs only the scroll bar's height from its
// caller.
int layoutStatusBar(int scrollBarHeight) {
    int width = 0;
    int height = 0;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_WIDTH, &width);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_HEIGHT, &height);
    const int statusTop = height - scrollBarHeight - 20;
    // The level's field is as wide as the longest level name ("Fertigung [nur Hersteller]");
    // the status line takes the rest. At the smallest width the row is full: a field elides a
    // text it cannot hold and shows it whole in its tool tip.
    int levelWidth = kLevelFieldWidth;
    // The list of level names comes from a replaceable function that may be unset; the least width
    // then stays.
    if (hmiLibrary().authority.levelNames) {
        for (const std::string& name : hmiLibrary().authority.levelNames()) {
            int textWidth = 0;
            uiGetTextDisplayWidth(session().panelMain, PANEL_MAIN_STATUS_LEVEL, name.c_str(),
                                  &textWidth);
            // The 12 pixels are room beside the text: a name 150 wide asks for 162, one 90 wide
            // leaves the field at 120.
            levelWidth = std::max(levelWidth, textWidth + 12);
        }
    }
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_STATUS_LEVEL, UI_ATTR_WIDTH, levelWidth);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_STATUS_LINE, UI_ATTR_TEXT_ELIDE, 1);
    int x = 0;
    // Each field begins where the one before it ends, so the widths must be final before this
    // loop; what x reaches is the start of the status line.
    for (int ctrl : kStatusBarFields) {
        uiSetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_TEXT_ELIDE, 1);
        place(ctrl, statusTop, x);
        uiSetCtrlAttribute(session().panelMain, ctrl, UI_ATTR_FRAME_COLOR, 0xC0C0C0);
        x += attr(ctrl, UI_ATTR_WIDTH);
    }
    // When the fields already fill the panel, the status line shrinks to width 0 and does not turn
    // negative.
    placeSized(PANEL_MAIN_STATUS_LINE, statusTop, x, std::max(width - x, 0), 20);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_STATUS_LINE, UI_ATTR_FRAME_COLOR, 0xC0C0C0);
    placeStatusLine();

    // The three rows above: configuration source, couple list, active field.
    const int sourceTop = statusTop - 29;
    const int couplesTop = statusTop - 51;
    const int activeTop = statusTop - 73;
    // The longest of the three captions sets the width for all, so the values form one column in
    // any language. With 90 pixels the values start at 15 + 90 + 2 = 107.
    const int captionWidth =
        std::max({hmiTextWidth(session().panelMain, PANEL_MAIN_SOURCE_LABEL),
                  hmiTextWidth(session().panelMain, PANEL_MAIN_COUPLES_LABEL),
                  hmiTextWidth(session().panelMain, PANEL_MAIN_ACTIVE_SF_LABEL)});
    const int valueLeft = kMargin + captionWidth + 2;
    placeSized(PANEL_MAIN_SOURCE_LABEL, sourceTop, kMargin, captionWidth, 20);
    placeSized(PANEL_MAIN_COUPLES_LABEL, couplesTop, kMargin, captionWidth, 18);
    placeSized(PANEL_MAIN_ACTIVE_SF_LABEL, activeTop, kMargin, captionWidth, 18);
    // A short text still gets a field of 60: 40 pixels of text give 52 and are raised to 60, while
    // 70 give 82.
    const int vqWidth = std::max(hmiTextWidth(session().panelMain, PANEL_MAIN_SOURCE_VQ) + 12, 60);
    const int fileWidth =
        std::max(hmiTextWidth(session().panelMain, PANEL_MAIN_SOURCE_FILE) + 12, 60);
    placeSized(PANEL_MAIN_SOURCE_VQ, sourceTop + 1, valueLeft, vqWidth, 18);
    placeSized(PANEL_MAIN_SOURCE_FILE, sourceTop + 1, valueLeft + vqWidth + 2, fileWidth, 18);
    place(PANEL_MAIN_COUPLES, couplesTop, valueLeft);
    place(PANEL_MAIN_ACTIVE_SF, activeTop, valueLeft);
    return 0;
}

// Runs after the tab control has already changed its page, and either accepts the new page or puts
// the old one back. The refusals come first, so a refused change leaves menu, panels and status
// fields as they were; only then is everything fitted to the new page.
void switchTabPage() {
    if (session().panelMain == 0 || session().mainTabCtrl <= 0) return;
    int page = 0;
    uiTabGetActivePage(session().panelMain, session().mainTabCtrl, &page);
    framePages().protect->requestScannerCoupleRedraw();

    // Puts the tab control back on the last accepted page, if there is one. The final 0 differs
    // from the 1 in funcHeldTabClick, where the change is meant to be checked like a click.
    const auto goBack = [] {
        if (st().last_tab_panel > 0)
            uiTabSetActivePage(session().panelMain, session().mainTabCtrl, st().last_tab_panel, 0);
    };
    // During the start phase the page stays as initMainPanel chose it; a beep tells the operator
    // that the click was refused.
    if (funcGetStartFlag() != 0 && st().last_tab_panel != -1) {
        uiBeep();
        goBack();
        return;
    }
    // An area being defined must be finished or left first, since accepting a page resets the
    // define mode in fitMainPanel.
    if (framePages().protect->defineMode() != 0) {
        uiBeep();
        goBack();
        framePages().protect->disableWhileDefine();
        return;
    }
    bool checked = false;
    // Without an earlier page, or when the page is the same, there is nothing to leave and the
    // check of changed data is skipped.
    if (st().last_tab_panel != -1 && page != st().last_tab_panel) {
        // Leaving the protected-area page ends the measurement output, which matters only while
        // the scanner is connected.
        if (hmiLibrary().link.isConnect() == 1 && st().last_tab_panel == session().handleProtect)
            hmiEndMeasurementOutput();
        // A result of 0 refuses the change, and the page with the data stays in front.
        if (framePages().configuration->cfgDataChanged(st().last_tab_panel, page, 0) == 0) {
            goBack();
            return;
        }
        checked = true;
    }

    funcSetMenu(page);
    enableTabPanel(page);
    uiSetActivePanel(page);
    fitMainPanel(page);
    uiSetActivePanel(page);
    // Read before the layout, which may itself switch the scroll bar on or off.
    int scrollBars = UI_SCROLL_NONE;
    uiGetPanelAttribute(session().panelMain, UI_ATTR_SCROLL_BARS, &scrollBars);
    layoutMainPanel(0, 0);
    if (scrollBars == UI_SCROLL_HORIZONTAL) {
        session().main_hscroll_offset = 0;
        uiSetPanelAttribute(session().panelMain, UI_ATTR_HSCROLL_OFFSET, 0);
    }
    // Recorded only after every check has passed; an earlier assignment would make goBack return
    // to the refused page.
    st().last_tab_panel = page;
    // No protective field is shown on the measure page.
    if (checked && page == session().handleMeasure) framePages().protect->markAllFieldsHidden();
}

void funcHideMenueItemsVQ4() {}

// Deals with a click on a tab that the tab control held back: with show set the page is opened
// now, otherwise the click is dropped.
void funcHeldTabClick(bool show) {
    if (session().panelMain == 0 || session().mainTabCtrl <= 0) return;
    int page = 0;
    // The click is taken before show is looked at, so a dropped click is gone and cannot open a
    // page later.
    if (uiTabTakeHeldClick(session().panelMain, session().mainTabCtrl, &page) != 1 || !show) return;
    // As the operator's click would have done: the change is checked as any other.
    if (page != 0 && page != hmiActiveTabPage())
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, page, 1);
}

int TabCtrlCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_TAB_CHANGED) switchTabPage();
    return 0;
}
