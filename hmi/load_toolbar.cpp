// Tab sheets and toolbars of the main panel.

#include "load_toolbar.h"

#include <algorithm>
#include <string>

#include "authority.h"
#include "callback.h"
#include "dll_exports.h"
#include "hmi_main.h"
#include "hmi_main_uir.h"
#include "hmi_seams.h"
#include "language.h"
#include "measure_display.h"
#include "misc.h"
#include "ui/ui.h"


namespace {

// Builds the tab control of the main panel and, on each activation of a sheet, a fresh toolbar
// from constant item tables. enableTabPanel discards the shown toolbar, creates a new one and
// hands it to the sheet's build function, which inserts the global items, then its own, and
// records where the last shown item lies. Handles and positions are shared through session().
// Items are found again by their hint text, not by a stored index, so insertion and lookup both go
// through hintOf. createEasyTab has to run first, since it supplies the sheet handles.
enum class Right { Plain, Refcont };

// One row of a toolbar table; insertItem turns it into a toolbar item and applies the operator's
// rights. The rows hold bare pointers to string literals, so the tables can stay constant for the
// whole run.
struct ToolItem {
    int kind;
    // Also serves as the key by which lookups find the item again, through its description.
    const char* hint;  // identifier in "MENU_MAIN" whose description is the hint text
    int menuItem;      // bound menu item, 0 for none
    const char* icon;  // relative to the program's directory
    // Appears in the error message when the item cannot be inserted.
    const char* loadName;
    // Action name handed to the rights functions; several items may share one, as the drawing
    // tools do with CHANGE_PSF.
    const char* action;
    Right right = Right::Plain;
};

// The null pointers are harmless because insertItem returns for a separator before it reads them.
constexpr ToolItem kSeparator{UI_TB_SEPARATOR, nullptr, 0, nullptr, nullptr, nullptr};

// Table order is the order on the toolbar. These nine entries come first on each sheet, and the
// three closing separators set them apart from the sheet's own items.
const ToolItem kGlobalItems[] = {
    {UI_TB_BUTTON, "MENU_MAIN_VIEW_UNZOOM", MENU_MAIN_VIEW_UNZOOM, "icons/zoom-out.ico",
     "IMAGE_UNZOOM", "UN-ZOOM"},
    {UI_TB_BUTTON, "MENU_MAIN_VIEW_ZOOM", MENU_MAIN_VIEW_ZOOM, "icons/zoom-in.ico", "IMAGE_ZOOM",
     "ZOOM"},
    {UI_TB_BUTTON, "MENU_MAIN_VIEW_ALL", MENU_MAIN_VIEW_ALL, "icons/zoom-gesamt.ico", "IMAGE_ALL",
     "VIEW_ALL"},
    kSeparator,
    {UI_TB_BUTTON, "MENU_MAIN_SECURITY_CHANGE_AUTHOR", MENU_MAIN_SECURITY_CHANGE_AUTHOR,
     "icons/berechtigungsebene.ico", "IMAGE_AUTHORITY", "CHANGE_AUTHORITY"},
    {UI_TB_BUTTON, "MENU_MAIN_FILE_EXIT", MENU_MAIN_FILE_EXIT, "icons/beenden.ico", "IMAGE_END",
     "EXIT_PROGRAM"},
    kSeparator,
    kSeparator,
    kSeparator,
};

// Kept outside the tables because two sheets use it: the measure toolbar inserts it alone, the
// protect toolbar as the first entry of its own items.
const ToolItem kShowPaItem{UI_TB_BUTTON,
                           "MENU_MAIN_OPTIONS_SHOW_PA",
                           MENU_MAIN_OPTIONS_SHOW_PA,
                           "icons/schutzfeldauswahl.ico",
                           "IMAGE_SHOW_PA",
                           "DEFINE_PA_DISPLAY"};

// The protect items are split in two tables so that the teach-in button can be inserted between
// them for one scanner type without a second copy of the list.
const ToolItem kProtectItemsBeforeTeachIn[] = {
    kShowPaItem,
    kSeparator,
    {UI_TB_BUTTON, "MENU_MAIN_FILE_OPEN_PA", MENU_MAIN_FILE_OPEN_PA, "icons/oeffnen-schutzfeld.ico",
     "IMAGE_PA_OPEN", "LOAD_SF_FROM_FILE"},
    {UI_TB_BUTTON, "MENU_MAIN_FILE_SAVE_PA", MENU_MAIN_FILE_SAVE_PA,
     "icons/speichern-schutzfeld.ico", "IMAGE_PA_SAVE", "STORE_SF_TO_FILE"},
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_PRINTPA", MENU_MAIN_PROTECT_PRINTPA,
     "icons/drucken-schutzfeld.ico", "IMAGE_PA_PRINT", "PRINT_CONFIG"},
    kSeparator,
    {UI_TB_RING, "MENU_MAIN_PROTECT_SELECT_AREA", 0, "", "Ring", "SELECT_SF"},
    kSeparator,
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_DEFINE_POINTS", MENU_MAIN_PROTECT_DEFINE_POINTS,
     "icons/editieren-schutzfeld.ico", "IMAGE_PA_DEF", "CHANGE_PSF"},
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_DEFINE_CIRCLE", MENU_MAIN_PROTECT_DEFINE_CIRCLE,
     "icons/zeichnen-kreis.ico", "IMAGE_PA_CIRCLE", "CHANGE_PSF"},
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_DEFINE_RECTANG", MENU_MAIN_PROTECT_DEFINE_RECTANG,
     "icons/zeichnen-rechteck.ico", "IMAGE_PA_RECTANGLE", "CHANGE_PSF"},
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_DEFINE_POLYGON", MENU_MAIN_PROTECT_DEFINE_POLYGON,
     "icons/zeichnen-polygon.ico", "IMAGE_PA_POLYGON", "CHANGE_PSF"},
};

const ToolItem kTeachInItem{UI_TB_BUTTON,
                            "MENU_MAIN_PROTECT_DEFINE_TEACHIN",
                            MENU_MAIN_PROTECT_DEFINE_TEACHIN,
                            "icons/schutzfeld-scannen.ico",
                            "IMAGE_PA_TEACHIN",
                            "TEACH-IN"};

// The undo button has to stay last, because funcLoadProtectToolbar names it as the end of the
// toolbar when it records the position.
const ToolItem kProtectItemsAfterTeachIn[] = {
    kSeparator,
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_CHANGE_CHANGE", MENU_MAIN_PROTECT_CHANGE_CHANGE,
     "icons/schutzfeld-aendern.ico", "IMAGE_PA_CHANGE", "CHANGE_PSF"},
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_CHANGE_MULTICH", MENU_MAIN_PROTECT_CHANGE_MULTICH,
     "icons/schutzfeld-aendern-multi.ico", "IMAGE_PA_MULTICH", "CHANGE_PSF"},
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_CHANGE_CUT", MENU_MAIN_PROTECT_CHANGE_CUT,
     "icons/schutzfeld-stutzen.ico", "IMAGE_PA_CUT", "CHANGE_PSF"},
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_CHANGE_CUT_SEG", MENU_MAIN_PROTECT_CHANGE_CUT_SEG,
     "icons/schutzfeld-segment.ico", "IMAGE_PA_CUT_SEG", "CHANGE_PSF"},
    kSeparator,
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_REFCONT_SET", MENU_MAIN_PROTECT_REFCONT_SET,
     "icons/schutzfeld-refcont.ico", "IMAGE_PA_REFCONT", "CHANGE_PSF", Right::Refcont},
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_REFCONT_RESET", MENU_MAIN_PROTECT_REFCONT_RESET,
     "icons/schutzfeld-norefcont.ico", "IMAGE_PA_NOREFCONT", "CHANGE_PSF", Right::Refcont},
    kSeparator,
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_DELETE", MENU_MAIN_PROTECT_DELETE,
     "icons/loeschen-schutzfeld.ico", "IMAGE_PA_DELETE", "CHANGE_PSF"},
    kSeparator,
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_TRANSFER", MENU_MAIN_PROTECT_TRANSFER,
     "icons/uebertragen-schutzfeld.ico", "IMAGE_PA_TRANSFER", "STORE_SF_TO_VQ"},
    kSeparator,
    // inserted hidden: shown only while a polygon is defined
    {UI_TB_BUTTON, "MENU_MAIN_PROTECT_UNDO_POLYLINE", 0, "icons/undo.ico", "IMAGE_PA_UNDO",
     "CHANGE_PSF"},
};

// An entry appended here also needs its identifier in the recordLastItem call of
// funcLoadDiagnosisToolbar, or the recorded edge belongs to the item before it. The same holds for
// the configuration table.
const ToolItem kDiagnosisItems[] = {
    {UI_TB_BUTTON, "MENU_MAIN_DIAGNOSIS_STSINFO", MENU_MAIN_DIAGNOSIS_STSINFO,
     "icons/holen-stsinfo.ico", "IMAGE_LOAD_STSINFO", "GET_VQ_STATUS_INFO"},
    {UI_TB_BUTTON, "MENU_MAIN_DIAGNOSIS_ERROR_LIST", MENU_MAIN_DIAGNOSIS_ERROR_LIST,
     "icons/holen-fehler.ico", "IMAGE_LOAD_ERRORLIST", "LOAD_ERRORBUFFER_FROM_VQ"},
    {UI_TB_BUTTON, "MENU_MAIN_DIAGNOSIS_SERVICE_CREA", MENU_MAIN_DIAGNOSIS_SERVICE_CREA,
     "icons/erzeuge-service-datei.ico", "IMAGE_CREATE_SERVICE", "CREATE_SERVICE_FILE"},
    {UI_TB_BUTTON, "MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL", MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL,
     "icons/editieren-fenster.ico", "IMAGE_WINDOW_EQUALIZE", "INIT_WINDOW_MONITORING"},
    {UI_TB_BUTTON, "MENU_MAIN_DIAGNOSIS_RESET_VQ", MENU_MAIN_DIAGNOSIS_RESET_VQ,
     "icons/reset-vq.ico", "IMAGE_RESET_VQ", "RESET_VAQUOLEX"},
};

const ToolItem kConfigItems[] = {
    {UI_TB_BUTTON, "MENU_MAIN_FILE_LOAD_CONFIG", MENU_MAIN_FILE_LOAD_CONFIG,
     "icons/oeffnen-parameter.ico", "IMAGE_CONFIG_OPEN", "LOAD_CONFIG_FROM_FILE"},
    {UI_TB_BUTTON, "MENU_MAIN_FILE_SAVE_CONFIG", MENU_MAIN_FILE_SAVE_CONFIG,
     "icons/speichern-parameter.ico", "IMAGE_CONFIG_SAVE", "STORE_CONFIG_TO_FILE"},
    {UI_TB_BUTTON, "MENU_MAIN_CONFIG_PRINT", MENU_MAIN_CONFIG_PRINT, "icons/drucken-parameter.ico",
     "IMAGE_CONFIG_PRINT", "PRINT_CONFIG"},
    kSeparator,
    {UI_TB_BUTTON, "MENU_MAIN_CONFIG_OPENTRANS", MENU_MAIN_CONFIG_OPENTRANS,
     "icons/uebertragen-param-assist.ico", "IMAGE_CONFIG_OPENTRANS", "CONFIG_OPEN_TRANS"},
    {UI_TB_BUTTON, "MENU_MAIN_CONFIG_FETCH", MENU_MAIN_CONFIG_FETCH, "icons/holen-parameter.ico",
     "IMAGE_CONFIG_FETCH", "LOAD_CONFIG_FROM_VQ"},
    {UI_TB_BUTTON, "MENU_MAIN_CONFIG_TRANSFER", MENU_MAIN_CONFIG_TRANSFER,
     "icons/uebertragen-parameter.ico", "IMAGE_CONFIG_TRANSFER", "STORE_CONFIG_TO_VQ"},
    {UI_TB_BUTTON, "MENU_MAIN_CONFIG_ASSIST", MENU_MAIN_CONFIG_ASSIST,
     "icons/editieren-param-assist.ico", "IMAGE_CONFIG_ASSIST", "ASSIST_CONFIG"},
    {UI_TB_BUTTON, "MENU_MAIN_CONFIG_CHANGE", MENU_MAIN_CONFIG_CHANGE,
     "icons/editieren-parameter.ico", "IMAGE_CONFIG_CHANGE", "CHANGE_CONFIG"},
    {UI_TB_BUTTON, "MENU_MAIN_CONFIG_LOAD_STD", MENU_MAIN_CONFIG_LOAD_STD, "icons/standard.ico",
     "IMAGE_STD_LOAD", "SET_STANDARD_CONFIG"},
};

// Falls back to the identifier itself when there is no description. Insertion and lookup then
// still agree on the same text, so an untranslated item can be found.
std::string hintOf(const char* menuId) {
    const char* description = langGetDescriptionFromID("MENU_MAIN", menuId);
    return description != nullptr ? description : menuId;
}

// Appends one item at the end of the toolbar. The steps after the insertion address the end of the
// list or pass no position at all, so they have to follow directly, before another item is added.
void insertItem(int tb, const ToolItem& item) {
    if (item.kind == UI_TB_SEPARATOR) {
        uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_SEPARATOR, 1, "", UI_TB_BIND_NONE, 0,
                            nullptr, nullptr, "");
        return;
    }
    const std::string hint = hintOf(item.hint);
    // The undo button is recognised by its identifier, compared as text. If the table entry were
    // renamed without this line, the button would appear at once and be bound to menu item 0.
    const bool undo = std::string(item.hint) == "MENU_MAIN_PROTECT_UNDO_POLYLINE";
    // Most items simply trigger their menu item. The ring and the undo button have menu item 0 in
    // the tables and therefore need a callback of their own.
    int binding = UI_TB_BIND_MENU_ITEM;
    UiCallbackFn callback = nullptr;
    if (item.kind == UI_TB_RING) {
        binding = UI_TB_BIND_CALLBACK;
        callback = RingCallback;
    } else if (undo) {
        binding = UI_TB_BIND_CALLBACK;
        callback = UndoPolylineCallback;
    }
    // An empty icon, as the ring has, stays empty instead of being resolved to a bare directory.
    const std::string icon = item.icon != nullptr && *item.icon ? hmiResolvePath(item.icon) : "";
    const int result =
        uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, item.kind, undo ? 0 : 1, hint.c_str(), binding,
                            item.menuItem, callback, nullptr, icon.c_str());
    // Without this return the width and the rights would be applied although the item is missing,
    // and the end of the list would then be the item before it. The rest of the toolbar is still
    // built.
    if (result < 0) {
        funcErrorLoadItem(result, item.loadName);
        return;
    }
    if (item.kind == UI_TB_RING) uiToolbarSetItemWidth(tb, UI_TB_END_OF_LIST, 160);
    if (item.right == Right::Refcont)
        funcSetToolbarAuthorityAndRefcontAllowed(tb, item.action);
    else
        funcSetToolbarAuthority(tb, item.action);
}

// Taking the array by reference keeps its length N, so a table can grow without a separate count.
template <size_t N>
void insertItems(int tb, const ToolItem (&items)[N]) {
    for (const ToolItem& item : items) insertItem(tb, item);
}

// Left edge and width of the item whose hint stands for `menuId`; a hidden item takes no room,
// so the last shown item before it counts instead.
void recordLastItem(int tb, const char* menuId) {
    int position = -1;
    if (uiToolbarGetIndexFromDescription(tb, hintOf(menuId).c_str(), &position) != UI_OK ||
        position < 1)
        return;
    // Positions count from 1. With teach-in the protect toolbar has 9 + 12 + 1 + 14 = 36 items;
    // the hidden undo button at 36 is passed over and the separator at 35 is measured. If no item
    // is visible, the old values stay.
    for (; position >= 1; --position) {
        int visible = 0;
        uiToolbarGetItemAttribute(tb, position, UI_ATTR_VISIBLE, &visible);
        if (visible == 0) continue;
        uiToolbarGetItemAttribute(tb, position, UI_ATTR_LEFT, &session().toolbar_icon_left);
        uiToolbarGetItemAttribute(tb, position, UI_ATTR_WIDTH, &session().toolbar_icon_width);
        return;
    }
}

// Fills the ring with the names of the available areas and selects the current one. The toolbar
// has just been built, so the list starts empty and entries are only appended.
void fillAreaRing(int tb) {
    int ring = -1;
    if (uiToolbarGetCtrlFromDescription(tb, hintOf("MENU_MAIN_PROTECT_SELECT_AREA").c_str(),
                                        &ring) < 0) {
        funcCallMessagePopup("MSG_ERROR_LOAD_PA_LIST");
        return;
    }
    if (ring < 0) return;
    const int sheet = uiToolbarGetPanel(tb);
    // The clamp keeps the loop inside ProtectedAreaStruct: a negative count gives an empty ring,
    // and one above kProtectedAreaCount is cut to it.
    const int areas = std::clamp(hmiLibrary().nrOfProtectedAreas(), 0, kProtectedAreaCount);
    for (int i = 0; i < areas; ++i)
        uiInsertListItem(sheet, ring, UI_LIST_END, session().ProtectedAreaStruct[i].name, i);
    // List index and area index are the same, as areas are inserted in order from 0. An index
    // beyond the list is not selected: with 4 areas, 3 is accepted and 4 is not.
    if (session().index_actual_protected_area < areas)
        uiSetCtrlIndex(sheet, ring, session().index_actual_protected_area);
    // The same 160 that insertItem gives the toolbar item; the two widths belong together.
    uiSetCtrlAttribute(sheet, ring, UI_ATTR_WIDTH, 160);
    // Tells funcSetRingItem that there is a ring to update. It is not cleared when another sheet
    // replaces the toolbar, which is why that function also checks the active page.
    session().load_ring_control = 1;
}

// The toolbar's item that stands for the menu identifier, -1 when it is not on `toolbar`.
int findItem(const char* menuId) {
    int position = -1;
    if (session().toolbar <= 0 ||
        uiToolbarGetIndexFromDescription(session().toolbar, hintOf(menuId).c_str(), &position) != UI_OK)
        return -1;
    return position;
}

}  // namespace

// Puts the tab control where the canvas was and loads the four sheets into it. A negative result
// comes from the step that failed; pages loaded before it keep their handles.
int createEasyTab(int* tabCtrl) {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_CANVAS, UI_ATTR_TOP, &top);
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_CANVAS, UI_ATTR_LEFT, &left);
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_CANVAS, UI_ATTR_WIDTH, &width);
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_CANVAS, UI_ATTR_HEIGHT, &height);
    // Position and size have to be read before this, because the canvas is gone afterwards.
    uiDiscardCtrl(session().panelMain, PANEL_MAIN_CANVAS);
    const int id = uiNewTabCtrl(session().panelMain, PANEL_MAIN_CANVAS, top, left, height, width);
    if (id < 0) return id;
    // Set before the pages load, so the caller holds the control even when a page fails.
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
        if (page < 0) return page;
        *s.handle = page;
    }
    return 0;
}

// Discards the old toolbar and builds the one for the given sheet; passing -1 rebuilds that of the
// sheet last activated. The result is 0 even on failure, which the user learns from a message.
int enableTabPanel(int sheet) {
    if (sheet == -1) sheet = session().enabled_tab_panel;
    if (sheet == 0) return 0;
    // The live reading belongs to the measure sheet, so it ends before any other sheet is set up.
    if (sheet != session().handleMeasure) stopReading();
    const int bar = uiGetPanelMenuBar(session().panelMain);
    if (session().displayed_toolbar != 0) {
        uiToolbarDiscard(session().displayed_toolbar);
        session().displayed_toolbar = 0;
    }
    // Built on each call, so it picks up the handles that createEasyTab stored in the session.
    const struct {
        int sheet;
        int (*build)(int);
        const char* failure;
    } sheets[] = {{session().handleMeasure, funcLoadMeasureToolbar, "MSG_ERROR_LOAD_TOOLBAR_MEASURE"},
                  {session().handleProtect, funcLoadProtectToolbar, "MSG_ERROR_LOAD_TOOLBAR_PROTECT"},
                  {session().handleDiagnosis, funcLoadDiagnosisToolbar, "MSG_ERROR_LOAD_TOOLBAR_DIAGNOSIS"},
                  {session().handleConfig, funcLoadConfigToolbar, "MSG_ERROR_LOAD_TOOLBAR_CONFIG"}};
    const auto* which = std::find_if(std::begin(sheets), std::end(sheets),
                                     [sheet](const auto& s) { return s.sheet == sheet; });
    if (which == std::end(sheets)) return 0;
    // Recolours all four tabs, so the previously active one loses its highlight.
    for (const auto& s : sheets)
        uiTabSetPageColor(session().panelMain, session().mainTabCtrl, s.sheet, s.sheet == sheet ? 0xFFFF00 : 0x00FF00);
    session().toolbar = uiToolbarNew(sheet, bar, 0, 0);
    if (session().toolbar <= 0) {
        // With 0 here, findItem and funcSetRingItem do nothing instead of using an invalid handle.
        // enabled_tab_panel keeps the earlier sheet.
        session().toolbar = 0;
        funcCallMessagePopup(which->failure);
        return 0;
    }
    // The items go in before the toolbar is displayed below, so it appears complete.
    which->build(session().toolbar);
    updateMotionData();
    updateMeasureDisplay();
    session().displayed_toolbar = session().toolbar;
    session().enabled_tab_panel = sheet;
    uiToolbarDisplay(session().toolbar);
    return 0;
}

int funcLoadGlobalToolbar(int tb) {
    insertItems(tb, kGlobalItems);
    return 0;
}

int funcLoadMeasureToolbar(int tb) {
    funcLoadGlobalToolbar(tb);
    insertItem(tb, kShowPaItem);
    recordLastItem(tb, "MENU_MAIN_OPTIONS_SHOW_PA");
    return 0;
}

int funcLoadProtectToolbar(int tb) {
    funcLoadGlobalToolbar(tb);
    insertItems(tb, kProtectItemsBeforeTeachIn);
    // Teach-in is offered for scanner type 4 alone. On other types the lookups for this item
    // return -1 and are skipped.
    if (hmiLibrary().vqType() == 4) insertItem(tb, kTeachInItem);
    insertItems(tb, kProtectItemsAfterTeachIn);
    recordLastItem(tb, "MENU_MAIN_PROTECT_UNDO_POLYLINE");
    // Runs after the inserts, as it looks up the ring by its hint.
    fillAreaRing(tb);
    return 0;
}

int funcLoadDiagnosisToolbar(int tb) {
    funcLoadGlobalToolbar(tb);
    insertItems(tb, kDiagnosisItems);
    recordLastItem(tb, "MENU_MAIN_DIAGNOSIS_RESET_VQ");
    return 0;
}

int funcLoadConfigToolbar(int tb) {
    funcLoadGlobalToolbar(tb);
    insertItems(tb, kConfigItems);
    recordLastItem(tb, "MENU_MAIN_CONFIG_LOAD_STD");
    return 0;
}

// Reports an item that could not be inserted by its load name; the result code is not shown.
void funcErrorLoadItem(int, const char* name) {
    char headline[100];
    char text[500];
    // A result of -1 still uses what the buffers hold; anything lower blanks both, and the popup
    // then shows just the name, as in " IMAGE_ZOOM.".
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

// Dims the items that would interfere while an area is being drawn. The three view buttons and
// undo are left out and stay as they are. Nothing here reverses it; enableTabPanel does so by
// building a new toolbar.
void funcDisableToolbarWhileDefineArea() {
    static const char* const kItems[] = {"MENU_MAIN_FILE_OPEN_PA",
                                         "MENU_MAIN_FILE_SAVE_PA",
                                         "MENU_MAIN_PROTECT_PRINTPA",
                                         "MENU_MAIN_PROTECT_SELECT_AREA",
                                         "MENU_MAIN_PROTECT_DEFINE_POINTS",
                                         "MENU_MAIN_PROTECT_DEFINE_CIRCLE",
                                         "MENU_MAIN_PROTECT_DEFINE_RECTANG",
                                         "MENU_MAIN_PROTECT_DEFINE_POLYGON",
                                         "MENU_MAIN_PROTECT_DEFINE_TEACHIN",
                                         "MENU_MAIN_PROTECT_CHANGE_CHANGE",
                                         "MENU_MAIN_PROTECT_CHANGE_MULTICH",
                                         "MENU_MAIN_PROTECT_CHANGE_CUT",
                                         "MENU_MAIN_PROTECT_CHANGE_CUT_SEG",
                                         "MENU_MAIN_PROTECT_REFCONT_SET",
                                         "MENU_MAIN_PROTECT_REFCONT_RESET",
                                         "MENU_MAIN_PROTECT_DELETE",
                                         "MENU_MAIN_PROTECT_TRANSFER",
                                         "MENU_MAIN_SECURITY_CHANGE_AUTHOR",
                                         "MENU_MAIN_FILE_EXIT",
                                         "MENU_MAIN_OPTIONS_SHOW_PA"};
    for (const char* id : kItems) {
        const int position = findItem(id);
        if (position > 0) uiToolbarDimItem(session().toolbar, position, 1);
    }
}

// Brings the ring in line with the current area after it was changed elsewhere. The call is
// harmless before the panels exist or while another sheet is active, because each condition is
// checked first.
void funcSetRingItem() {
    if (session().load_ring_control != 1 || session().panelMain == 0 || session().mainTabCtrl <= 0) return;
    int active = 0;
    if (uiTabGetActivePage(session().panelMain, session().mainTabCtrl, &active) != UI_OK || active != session().handleProtect)
        return;
    int ring = -1;
    if (session().toolbar <= 0 ||
        uiToolbarGetCtrlFromDescription(session().toolbar, hintOf("MENU_MAIN_PROTECT_SELECT_AREA").c_str(),
                                        &ring) != UI_OK ||
        ring < 0)
        return;
    uiSetCtrlIndex(uiToolbarGetPanel(session().toolbar), ring, session().index_actual_protected_area);
}

// Any non-zero value shows the undo button and 0 hides it. On a toolbar without that button
// findItem gives -1 and nothing happens.
void funcActivateUndoPolygonLine(int on) {
    const int position = findItem("MENU_MAIN_PROTECT_UNDO_POLYLINE");
    if (position > 0) uiToolbarShowItem(session().toolbar, position, on != 0 ? 1 : 0);
}

