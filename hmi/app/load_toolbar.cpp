// Tab sheets and toolbars of the main panel.

#include "app/load_toolbar.h"

#include <algorithm>
#include <string>

#include "app/authority.h"
#include "app/command_table.h"
#include "app/frame_pages.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/language.h"
#include "app/program_session.h"
#include "app/reading.h"
#include "library/library.h"
#include "ui/ui.h"

// Puts a tab control with four sheets in the place of the main panel's canvas and keeps one
// toolbar in step with the active sheet. createEasyTab stores the page handles in the session;
// enableTabPanel compares against them to choose the loader, so the tabs must exist first. The
// loaders insert buttons from the command table, and later calls find an item again by its hint
// text. The state returned here carries the toolbar handles, the active sheet and the ring flag
// between those calls.
LoadToolbarState& loadToolbarState() {
    return session().state<LoadToolbarState>();
}

namespace {

// Item lookups match on this text, so they succeed only when the toolbar item carries the same
// string. Without a description the identifier itself is searched for.
std::string hintOf(const char* menuId) {
    const char* description = hmiLibrary().texts.descriptionFromID("MENU_MAIN", menuId);
    return description != nullptr ? description : menuId;
}

// The page's buttons as the command table orders them (those of every page first), with the
// rights the rows have on that page.
void insertPageItems(int tb, CmdPage page) {
    // funcErrorLoadItem goes along as a callback, so a failure is told to the operator with the
    // item's name.
    cmdBuildToolbar(tb, page, funcGetStartFlag() != 0, funcErrorLoadItem);
}

// Left edge and width of the item whose hint stands for `menuId`; a hidden item takes no room,
// so the last shown item before it counts instead.
void recordLastItem(int tb, const char* menuId) {
    int position = -1;
    // Positions count from 1. When the item is not found, the edge and width recorded earlier stay
    // in the session.
    if (uiToolbarGetIndexFromDescription(tb, hintOf(menuId).c_str(), &position) != UI_OK ||
        position < 1)
        return;
    // With the item at 7 and both 7 and 6 hidden, the values of 5 are recorded. If nothing down to
    // 1 is shown, the session keeps its old values.
    for (; position >= 1; --position) {
        int visible = 0;
        uiToolbarGetItemAttribute(tb, position, UI_ATTR_VISIBLE, &visible);
        if (visible == 0) continue;
        uiToolbarGetItemAttribute(tb, position, UI_ATTR_LEFT, &session().toolbar_icon_left);
        uiToolbarGetItemAttribute(tb, position, UI_ATTR_WIDTH, &session().toolbar_icon_width);
        return;
    }
}

void fillAreaRing(int tb) {
    int ring = -1;
    if (uiToolbarGetCtrlFromDescription(tb, hintOf("MENU_MAIN_PROTECT_SELECT_AREA").c_str(),
                                        &ring) < 0) {
        funcCallMessagePopup("MSG_ERROR_LOAD_PA_LIST");
        return;
    }
    // A lookup that reports success but gives no control ends here without a message.
    if (ring < 0) return;
    const int sheet = uiToolbarGetPanel(tb);
    // A kept toolbar's ring is filled anew: the number of fields may have changed.
    uiClearListCtrl(sheet, ring);
    // The clamp keeps the index passed to field(i) inside the protected areas: a negative count
    // gives an empty ring, a count that is too large is cut.
    const int areas = std::clamp(hmiLibrary().link.nrOfProtectedAreas(), 0, kProtectedAreaCount);
    for (int i = 0; i < areas; ++i)
        uiInsertListItem(sheet, ring, UI_LIST_END, framePages().protect->field(i).name, i);
    // The active field can lie beyond the areas in use: with 4 areas, index 5 is not selected and
    // the ring keeps its own choice.
    if (framePages().protect->activeFieldIndex() < areas)
        uiSetCtrlIndex(sheet, ring, framePages().protect->activeFieldIndex());
    uiSetCtrlAttribute(sheet, ring, UI_ATTR_WIDTH, 160);
    // funcSetRingItem does nothing until this is set, so it must follow the filling.
    loadToolbarState().load_ring_control = 1;
}

// The toolbar's item that stands for the menu identifier, -1 when it is not on `toolbar`.
int findItem(const char* menuId) {
    int position = -1;
    // The handle is tested first, so no lookup is made while there is no toolbar.
    if (loadToolbarState().toolbar <= 0 ||
        uiToolbarGetIndexFromDescription(loadToolbarState().toolbar, hintOf(menuId).c_str(),
                                         &position) != UI_OK)
        return -1;
    return position;
}

}  // namespace

int createEasyTab(int* tabCtrl) {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    // The canvas only marks the place: its position and size must be read before it is discarded,
    // and the tab control then takes over both them and its identifier.
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_CANVAS, UI_ATTR_TOP, &top);
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_CANVAS, UI_ATTR_LEFT, &left);
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_CANVAS, UI_ATTR_WIDTH, &width);
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_CANVAS, UI_ATTR_HEIGHT, &height);
    uiDiscardCtrl(session().panelMain, PANEL_MAIN_CANVAS);
    const int id = uiNewTabCtrl(session().panelMain, PANEL_MAIN_CANVAS, top, left, height, width);
    if (id < 0) return id;
    // Handed out before the pages load, so the caller has the control's id even when a page fails
    // below.
    if (tabCtrl != nullptr) *tabCtrl = id;
    uiInstallCtrlCallbackByName(session().panelMain, id, "TabCtrlCallback", nullptr);
    const struct {
        int panelId;
        int* handle;
        const char* label;
    } sheets[] = {{PANEL_MEASURE, &session().handleMeasure, "Measure"},
                  {PANEL_CONFIG, &session().handleConfig, "Configuration"},
                  {PANEL_PROTECT, &session().handleProtect, "Protected areas"},
                  {PANEL_DIAGNOSIS, &session().handleDiagnosis, "Diagnosis"}};
    for (const auto& s : sheets) {
        const int page = uiTabLoadPage(session().panelMain, id, kHmiMainUir, s.panelId, s.label);
        // The first page that fails ends the loading with its negative code; handles stored before
        // it stay set.
        if (page < 0) return page;
        *s.handle = page;
    }
    return 0;
}

int enableTabPanel(int sheet) {
    LoadToolbarState& own = loadToolbarState();
    // Before any activation the remembered sheet is 0, so a call with -1 ends at the next line.
    if (sheet == -1) sheet = own.enabled_tab_panel;
    if (sheet == 0) return 0;
    // Reading goes on only while the measure sheet is the one activated.
    if (sheet != session().handleMeasure) stopReading();
    const int bar = uiGetPanelMenuBar(session().panelMain);
    // The sheet's toolbar on the screen is kept while it holds the sheet's buttons: only their
    // rights change, and a button under the resting mouse keeps its tip (the measure page's
    // toolbar follows each switch of the scanner's field couple).
    const bool keep = own.displayed_toolbar != 0 && sheet == own.enabled_tab_panel &&
                      cmdToolbarHolds(own.displayed_toolbar, cmdPageOf(sheet));
    if (own.displayed_toolbar != 0 && !keep) {
        uiToolbarDiscard(own.displayed_toolbar);
        own.displayed_toolbar = 0;
    }
    const struct {
        int sheet;
        int (*build)(int);
        const char* failure;
    } sheets[] = {
        {session().handleMeasure, funcLoadMeasureToolbar, "MSG_ERROR_LOAD_TOOLBAR_MEASURE"},
        {session().handleProtect, funcLoadProtectToolbar, "MSG_ERROR_LOAD_TOOLBAR_PROTECT"},
        {session().handleDiagnosis, funcLoadDiagnosisToolbar, "MSG_ERROR_LOAD_TOOLBAR_DIAGNOSIS"},
        {session().handleConfig, funcLoadConfigToolbar, "MSG_ERROR_LOAD_TOOLBAR_CONFIG"}};
    const auto* which = std::find_if(std::begin(sheets), std::end(sheets),
                                     [sheet](const auto& s) { return s.sheet == sheet; });
    if (which == std::end(sheets)) return 0;
    for (const auto& s : sheets)
        uiTabSetPageColor(session().panelMain, session().mainTabCtrl, s.sheet,
                          s.sheet == sheet ? 0xFFFF00 : 0x00FF00);
    // A kept toolbar goes through the same loader as a new one, which is how its buttons receive
    // the changed rights.
    own.toolbar = keep ? own.displayed_toolbar : uiToolbarNew(sheet, bar, 0, 0);
    if (own.toolbar <= 0) {
        // Zero makes the ring and undo functions skip their work. The remembered sheet is not
        // changed, so a later -1 still means the one activated before.
        own.toolbar = 0;
        funcCallMessagePopup(which->failure);
        return 0;
    }
    which->build(own.toolbar);
    framePages().measure->updateMotionData();
    framePages().measure->updateMeasureDisplay();
    // Both are recorded together after the build, because the next call decides from the pair
    // whether the toolbar can be kept.
    own.displayed_toolbar = own.toolbar;
    own.enabled_tab_panel = sheet;
    uiToolbarDisplay(own.toolbar);
    return 0;
}

int funcLoadMeasureToolbar(int tb) {
    // The items must be inserted before recordLastItem, which looks one of them up; the other
    // loaders keep the same order.
    insertPageItems(tb, CmdPage::Measure);
    recordLastItem(tb, "MENU_MAIN_OPTIONS_SHOW_PA");
    return 0;
}

int funcLoadProtectToolbar(int tb) {
    insertPageItems(tb, CmdPage::Protect);
    recordLastItem(tb, "MENU_MAIN_PROTECT_UNDO_POLYLINE");
    // The ring is itself a toolbar item, so it can be filled only after the insertion.
    fillAreaRing(tb);
    return 0;
}

int funcLoadDiagnosisToolbar(int tb) {
    insertPageItems(tb, CmdPage::Diagnosis);
    recordLastItem(tb, "MENU_MAIN_DIAGNOSIS_RESET_VQ");
    return 0;
}

int funcLoadConfigToolbar(int tb) {
    insertPageItems(tb, CmdPage::Config);
    recordLastItem(tb, "MENU_MAIN_CONFIG_LOAD_STD");
    return 0;
}

void funcErrorLoadItem(int, const char* name) {
    char headline[100];
    char text[500];
    // A result of -1 still leaves a usable, perhaps shortened text; only -2 and -3 blank both
    // buffers, and the message then shows just the item's name.
    if (funcGetLanguageMainPanelMessage("MSG_ERROR_LOAD_TOOLBAR_ITEM", headline, sizeof headline,
                                        text, sizeof text) < -1) {
        headline[0] = 0;
        text[0] = 0;
    }
    std::string message = text;
    message += " ";
    message += name != nullptr ? name : "";
    message += ".";
    uiMessagePopup(headline, message.c_str());
}

void funcDisableToolbarWhileDefineArea() {
    if (loadToolbarState().toolbar > 0) cmdDimToolbarWhileDefining(loadToolbarState().toolbar);
}

void funcSetRingItem() {
    if (loadToolbarState().load_ring_control != 1 || session().panelMain == 0 ||
        session().mainTabCtrl <= 0)
        return;
    int active = 0;
    // The ring belongs to the protect sheet's toolbar, so nothing is selected while another page
    // is active.
    if (uiTabGetActivePage(session().panelMain, session().mainTabCtrl, &active) != UI_OK ||
        active != session().handleProtect)
        return;
    int ring = -1;
    if (loadToolbarState().toolbar <= 0 ||
        uiToolbarGetCtrlFromDescription(loadToolbarState().toolbar,
                                        hintOf("MENU_MAIN_PROTECT_SELECT_AREA").c_str(),
                                        &ring) != UI_OK ||
        ring < 0)
        return;
    uiSetCtrlIndex(uiToolbarGetPanel(loadToolbarState().toolbar), ring,
                   framePages().protect->activeFieldIndex());
}

void funcActivateUndoPolygonLine(int on) {
    const int position = findItem("MENU_MAIN_PROTECT_UNDO_POLYLINE");
    // findItem gives -1 when the active sheet's toolbar lacks the button, and the call then has no
    // effect.
    if (position > 0) uiToolbarShowItem(loadToolbarState().toolbar, position, on != 0 ? 1 : 0);
}
