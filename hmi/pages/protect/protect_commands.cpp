// The protective-field page's commands: its files, the protective-field menu with the define
// modes, the area ring and the undo button of its toolbar, and the area-selection popup.

#include <algorithm>
#include <cstdint>
#include <functional>

#include "app/authority.h"
#include "app/field_display.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "app/load_toolbar.h"
#include "app/page_work.h"
#include "app/program_session.h"
#include "library/library.h"
#include "pages/protect/protect_controller.h"
#include "ui/ui.h"

namespace {

// Dimmed on the basic menu; the action on this page.
constexpr CmdRights onThisPage(const char* action) {
    return {.basic = cmdDimmed(), .protect = cmdAction(action)};
}
constexpr CmdRights kChangeField = onThisPage("CHANGE_PSF");
// Reference contours: the right, a PSF as active field, short range and a scanner that keeps them.
constexpr CmdRights kRefcont{.basic = cmdDimmed(), .protect = {CmdRule::Refcont, "CHANGE_PSF"}};
// Teach-in is offered for a scanner of range type 4, on this page with its right.
constexpr CmdRights kTeachIn{.basic = {CmdRule::TeachIn},
                             .protect = {CmdRule::TeachInRight, "TEACH-IN"}};

// The three submenu headings use this one, so they can still be opened during a definition while
// the commands below them are dimmed.
constexpr CmdDefining kOpen = CmdDefining::Open;
constexpr CmdDefining kDimmedWhileDefining = CmdDefining::Dimmed;

// The same three modes as in the graph's own test. The two lists must stay equal: a polygon mode
// known only to the graph would make the undo button beep instead of taking a corner back.
bool polygonMode(int mode) {
    return mode == DEFINE_MODE_POLYGON || mode == DEFINE_MODE_CHANGE_POLYGON ||
           mode == DEFINE_MODE_CHANGE_POLYGON_MULTI;
}

// The teach-in button is there for a scanner of range type 4; the page asks its library.
bool teachInScanner(void* owner) {
    // The owner arrives untyped and is cast without a check, so the command rows must be
    // registered with a ProtectController or with null. Null counts as no teach-in scanner.
    return owner != nullptr && static_cast<ProtectController*>(owner)->teachInScanner();
}

// The rows keep one command to a few lines.
// clang-format off
const CommandRow kRows[] = {
    {.id = MENU_MAIN_FILE_OPEN_PA, .text = "MENU_MAIN_FILE_OPEN_PA", .parent = MENU_MAIN_FILE,
     .order = 1, .rights = onThisPage("LOAD_SF_FROM_FILE"), .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 20, .icon = "icons/oeffnen-schutzfeld.ico",
              .loadName = "IMAGE_PA_OPEN", .separatorsBefore = 1},
     .handler = cmdOnPage<&ProtectController::OpenPaCallback>},
    {.id = MENU_MAIN_FILE_SAVE_PA, .text = "MENU_MAIN_FILE_SAVE_PA", .parent = MENU_MAIN_FILE,
     .order = 2, .separatorAfter = true, .rights = onThisPage("STORE_SF_TO_FILE"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 21, .icon = "icons/speichern-schutzfeld.ico",
              .loadName = "IMAGE_PA_SAVE"},
     .handler = cmdOnPage<&ProtectController::SavePaCallback>},

    // The menu item opens the selection popup; its toolbar face is the area ring.
    {.id = MENU_MAIN_PROTECT_SELECT_AREA, .text = "MENU_MAIN_PROTECT_SELECT_AREA",
     .parent = MENU_MAIN_PROTECT, .order = 1, .separatorAfter = true,
     .rights = onThisPage("SELECT_SF"), .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 23, .icon = "", .loadName = "Ring",
              .separatorsBefore = 1, .ring = true, .callback = cmdOnPage<&ProtectController::RingCallback>},
     .handler = cmdOnPage<&ProtectController::SelectProtectedAreaCallback>},

    {.id = MENU_MAIN_PROTECT_DEFINE, .text = "MENU_MAIN_PROTECT_DEFINE",
     .parent = MENU_MAIN_PROTECT, .order = 2, .isMenu = true, .rights = {.basic = cmdEnabled()},
     .defining = kOpen},
    {.id = MENU_MAIN_PROTECT_DEFINE_POINTS, .text = "MENU_MAIN_PROTECT_DEFINE_POINTS",
     .parent = MENU_MAIN_PROTECT_DEFINE, .order = 1, .rights = kChangeField,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 24, .icon = "icons/editieren-schutzfeld.ico",
              .loadName = "IMAGE_PA_DEF", .separatorsBefore = 1},
     .handler = cmdOnPage<&ProtectController::PointsDefPaCallback>},
    {.id = MENU_MAIN_PROTECT_DEFINE_CIRCLE, .text = "MENU_MAIN_PROTECT_DEFINE_CIRCLE",
     .parent = MENU_MAIN_PROTECT_DEFINE, .order = 2, .rights = kChangeField,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 25, .icon = "icons/zeichnen-kreis.ico",
              .loadName = "IMAGE_PA_CIRCLE"},
     .handler = cmdOnPage<&ProtectController::CircleDefPaCallback>},
    {.id = MENU_MAIN_PROTECT_DEFINE_RECTANG, .text = "MENU_MAIN_PROTECT_DEFINE_RECTANG",
     .parent = MENU_MAIN_PROTECT_DEFINE, .order = 3, .rights = kChangeField,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 26, .icon = "icons/zeichnen-rechteck.ico",
              .loadName = "IMAGE_PA_RECTANGLE"},
     .handler = cmdOnPage<&ProtectController::RectangleDefPaCallback>},
    {.id = MENU_MAIN_PROTECT_DEFINE_POLYGON, .text = "MENU_MAIN_PROTECT_DEFINE_POLYGON",
     .parent = MENU_MAIN_PROTECT_DEFINE, .order = 4, .rights = kChangeField,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 27, .icon = "icons/zeichnen-polygon.ico",
              .loadName = "IMAGE_PA_POLYGON"},
     .handler = cmdOnPage<&ProtectController::PolygonDefPaCallback>},
    {.id = MENU_MAIN_PROTECT_DEFINE_TEACHIN, .text = "MENU_MAIN_PROTECT_DEFINE_TEACHIN",
     .parent = MENU_MAIN_PROTECT_DEFINE, .order = 5, .rights = kTeachIn,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 28, .icon = "icons/schutzfeld-scannen.ico",
              .loadName = "IMAGE_PA_TEACHIN", .present = teachInScanner},
     .handler = cmdOnPage<&ProtectController::TeachDefPaCallback>},

    {.id = MENU_MAIN_PROTECT_CHANGE, .text = "MENU_MAIN_PROTECT_CHANGE",
     .parent = MENU_MAIN_PROTECT, .order = 3, .isMenu = true, .rights = {.basic = cmdEnabled()},
     .defining = kOpen},
    {.id = MENU_MAIN_PROTECT_CHANGE_CHANGE, .text = "MENU_MAIN_PROTECT_CHANGE_CHANGE",
     .parent = MENU_MAIN_PROTECT_CHANGE, .order = 1, .rights = kChangeField,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 29, .icon = "icons/schutzfeld-aendern.ico",
              .loadName = "IMAGE_PA_CHANGE", .separatorsBefore = 1},
     .handler = cmdOnPage<&ProtectController::ChangePaCallback>},
    {.id = MENU_MAIN_PROTECT_CHANGE_MULTICH, .text = "MENU_MAIN_PROTECT_CHANGE_MULTICH",
     .parent = MENU_MAIN_PROTECT_CHANGE, .order = 2, .rights = kChangeField,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 30, .icon = "icons/schutzfeld-aendern-multi.ico",
              .loadName = "IMAGE_PA_MULTICH"},
     .handler = cmdOnPage<&ProtectController::ChangeMultiPaCallback>},
    {.id = MENU_MAIN_PROTECT_CHANGE_CUT, .text = "MENU_MAIN_PROTECT_CHANGE_CUT",
     .parent = MENU_MAIN_PROTECT_CHANGE, .order = 3, .rights = kChangeField,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 31, .icon = "icons/schutzfeld-stutzen.ico",
              .loadName = "IMAGE_PA_CUT"},
     .handler = cmdOnPage<&ProtectController::CutPaCallback>},
    {.id = MENU_MAIN_PROTECT_CHANGE_CUT_SEG, .text = "MENU_MAIN_PROTECT_CHANGE_CUT_SEG",
     .parent = MENU_MAIN_PROTECT_CHANGE, .order = 4, .rights = kChangeField,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 32, .icon = "icons/schutzfeld-segment.ico",
              .loadName = "IMAGE_PA_CUT_SEG"},
     .handler = cmdOnPage<&ProtectController::CutSegPaCallback>},

    {.id = MENU_MAIN_PROTECT_REFCONT, .text = "MENU_MAIN_PROTECT_REFCONT",
     .parent = MENU_MAIN_PROTECT, .order = 4, .isMenu = true, .separatorAfter = true,
     .rights = {.basic = cmdEnabled()}, .defining = kOpen},
    {.id = MENU_MAIN_PROTECT_REFCONT_SET, .text = "MENU_MAIN_PROTECT_REFCONT_SET",
     .parent = MENU_MAIN_PROTECT_REFCONT, .order = 1, .rights = kRefcont,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 33, .icon = "icons/schutzfeld-refcont.ico",
              .loadName = "IMAGE_PA_REFCONT", .separatorsBefore = 1},
     .handler = cmdOnPage<&ProtectController::RefcontSegPaCallback>},
    {.id = MENU_MAIN_PROTECT_REFCONT_RESET, .text = "MENU_MAIN_PROTECT_REFCONT_RESET",
     .parent = MENU_MAIN_PROTECT_REFCONT, .order = 2, .rights = kRefcont,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 34, .icon = "icons/schutzfeld-norefcont.ico",
              .loadName = "IMAGE_PA_NOREFCONT"},
     .handler = cmdOnPage<&ProtectController::NoRefcontSegPaCallback>},

    {.id = MENU_MAIN_PROTECT_DELETE, .text = "MENU_MAIN_PROTECT_DELETE",
     .parent = MENU_MAIN_PROTECT, .order = 5, .rights = kChangeField,
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 35, .icon = "icons/loeschen-schutzfeld.ico",
              .loadName = "IMAGE_PA_DELETE", .separatorsBefore = 1},
     .handler = cmdOnPage<&ProtectController::DeletePaCallback>},
    {.id = MENU_MAIN_PROTECT_PRINTPA, .text = "MENU_MAIN_PROTECT_PRINTPA",
     .parent = MENU_MAIN_PROTECT, .order = 6, .separatorAfter = true,
     .rights = onThisPage("PRINT_CONFIG"), .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 22, .icon = "icons/drucken-schutzfeld.ico",
              .loadName = "IMAGE_PA_PRINT"},
     .handler = cmdOnPage<&ProtectController::PrintPaCallback>},
    {.id = MENU_MAIN_PROTECT_CHANGED_AREA, .text = "MENU_MAIN_PROTECT_CHANGED_AREA",
     .parent = MENU_MAIN_PROTECT, .order = 7, .rights = kChangeField,
     .defining = kDimmedWhileDefining, .handler = cmdOnPage<&ProtectController::ChangedAreaCallback>},
    {.id = MENU_MAIN_PROTECT_TRANSFER, .text = "MENU_MAIN_PROTECT_TRANSFER",
     .parent = MENU_MAIN_PROTECT, .order = 8, .rights = onThisPage("STORE_SF_TO_VQ"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnProtect, .order = 36, .icon = "icons/uebertragen-schutzfeld.ico",
              .loadName = "IMAGE_PA_TRANSFER", .separatorsBefore = 1},
     .handler = cmdOnPage<&ProtectController::TransferPaCallback>},

    // Shown only while a polygon is defined, when the menus are dimmed: its right holds on
    // whatever page.
    {.id = CMD_PROTECT_UNDO_POLYLINE, .text = "MENU_MAIN_PROTECT_UNDO_POLYLINE",
     .place = CmdPlace::Toolbar, .rights = {.basic = cmdAction("CHANGE_PSF")},
     .tool = {.pages = kOnProtect, .order = 37, .icon = "icons/undo.ico",
              .loadName = "IMAGE_PA_UNDO", .separatorsBefore = 1, .hidden = true},
     .handler = cmdOnPage<&ProtectController::UndoPolylineCallback>},

    // The area-selection popup: its buttons and its close box.
    {.id = CMD_PA_SELECT_OK, .place = CmdPlace::Popup, .parent = PANEL_PA_SELECT,
     .order = PANEL_PA_OK, .handler = cmdOnPage<&ProtectController::CmdPaOkCallback>},
    {.id = CMD_PA_SELECT_CANCEL, .place = CmdPlace::Popup, .parent = PANEL_PA_SELECT,
     .order = PANEL_PA_CANCEL, .handler = cmdOnPage<&ProtectController::CmdPaCancelCallback>},
    {.id = CMD_PA_SELECT_CLOSE, .place = CmdPlace::Popup, .parent = PANEL_PA_SELECT, .order = 0,
     .handler = cmdOnPage<&ProtectController::SelectPaCallback>},
};
// clang-format on

}  // namespace

// The handle is copied and cleared before the panel goes, so an event raised while it closes finds
// 0 and does not discard it twice. Calling this with no popup open is harmless, which lets OK,
// Cancel and the close box share it.
void ProtectController::discardSelectionPopup() {
    if (panelPaSelect == 0) return;
    const int popup = panelPaSelect;
    panelPaSelect = 0;
    uiRemovePopup(popup);
    uiDiscardPanel(popup);
}

// A command that changes a field: its item allowed now (the right asked again) and valid
// configuration data; then the define mode.
bool ProtectController::startDefinition(int menuItem) {
    // The event is not looked at here, so callers test for a commit themselves. The item is
    // checked first; the configuration is asked only when the command is allowed.
    return commandAllowed(menuItem) && configuration->cfgDataValid() == 1;
}

// Reference contours are kept for a PSF only, and only by scanners of the shorter range.
void ProtectController::startRefcontDefinition(int menuItem, int mode) {
    if (!startDefinition(menuItem)) return;
    // Even indexes are PSFs and odd ones OSFs. Index 4 with a maximum distance of 30000 enters the
    // mode; index 5 beeps, and so does index 4 at exactly 32500, because the limit itself is
    // excluded.
    if (index_actual_protected_area % 2 == 0 && frame_.maxPsfDistance() < 32500)
        funcSetToDefineMode(mode);
    else
        uiBeep();
}

// The rows have static storage, so the span stays valid for as long as the program runs.
std::span<const CommandRow> ProtectController::commandRows() {
    return kRows;
}

// The pattern for the dialog commands: startValidCommand decides whether this event starts the
// command, then the work goes to pageWork with a slot of its own in work_. The callback answers 0
// either way, and a failure is reported by the work function itself.
int ProtectController::OpenPaCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_FILE_OPEN_PA, event))
        pageWork(work_.loadAreaFromFile, *this, &ProtectController::funcLoadProtectedAreaFromFile);
    return 0;
}

// Writes a file and leaves the field as it is, so the work behind it does not ask for the right to
// change fields as the load does.
int ProtectController::SavePaCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_FILE_SAVE_PA, event))
        pageWork(work_.storeAreaToFile, *this, &ProtectController::funcStoreProtectedAreaToFile);
    return 0;
}

// Builds the popup from the field table each time it opens, so the names in it are current. The
// choice takes effect later, in CmdPaOkCallback, which reads it back from the same ring.
int ProtectController::SelectProtectedAreaCallback(int, int, int event, void*, int, int) {
    // A nonzero handle means the popup is already open; a second one would overwrite the handle
    // and leave the first panel with no way to discard it.
    if (!commandStarts(MENU_MAIN_PROTECT_SELECT_AREA, event) || panelPaSelect != 0) return 0;
    panelPaSelect = uiLoadPanel(frame_.mainPanel(), kHmiMainUir, PANEL_PA_SELECT);
    // A failed load may give a negative handle. It is set back to 0 because the other popup
    // methods read every nonzero value as an open popup.
    if (panelPaSelect <= 0) {
        panelPaSelect = 0;
        return 0;
    }
    funcInitLanguageSelectPaPanel();
    // The scanner's count is capped by the size of the table, since the loop reads
    // ProtectedAreaStruct up to it. A count of 0 or less leaves the list empty.
    const int count = std::min(lib_.link.nrOfProtectedAreas(), kProtectedAreaCount);
    // Each entry carries its field index as value, so what the ring returns can be used as an
    // index directly.
    for (int i = 0; i < count; ++i)
        uiInsertListItem(panelPaSelect, PANEL_PA_RING, -1, ProtectedAreaStruct[i].name, i);
    // Starts at -1 so that an active field missing from the list, for instance one beyond the
    // scanner's count, leaves the ring's selection alone.
    int index = -1;
    uiGetIndexFromValue(panelPaSelect, PANEL_PA_RING, index_actual_protected_area, &index);
    if (index >= 0) uiSetCtrlIndex(panelPaSelect, PANEL_PA_RING, index);
    centerPanel(panelPaSelect);
    uiInstallPopup(panelPaSelect);
    // The list takes the keys: arrows choose, Return takes, Escape closes (SelectPaCallback).
    uiSetActiveCtrl(panelPaSelect, PANEL_PA_RING);
    return 0;
}

// The toolbar ring switches the field at once, without the popup. It shares the menu item's
// permission, so both ways of selecting are allowed or refused together.
int ProtectController::RingCallback(int panel, int control, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT) return 0;
    if (!commandAllowed(MENU_MAIN_PROTECT_SELECT_AREA)) {
        // The ring already shows the operator's new choice at this point, so a refusal has to set
        // it back to the active field.
        funcSetRingItem();
        return 0;
    }
    int value = 0;
    // The value becomes an index into the field tables, so a failed read or a number outside 0 to
    // kProtectedAreaCount - 1 changes nothing.
    if (uiGetCtrlVal(panel, control, &value) != UI_OK || value < 0 || value >= kProtectedAreaCount)
        return 0;
    funcSetAndShowActualAreaCouple(value);
    // Fields come in pairs of one PSF and one OSF, so halving the index gives the pair: fields 4
    // and 5 both give 2.
    vq4_old_active_sf_pair = value / 2;
    return 0;
}

int ProtectController::ChangedAreaCallback(int, int, int event, void*, int, int) {
    if (!commandStarts(MENU_MAIN_PROTECT_CHANGED_AREA, event)) return 0;
    // Information only: a failure says nothing.
    if (lib_.dialogs.initChangedSfDialog() < 0) return 0;
    lib_.dialogs.callChangedSfDialog();
    // Runs only after a successful init, as its counterpart; the failed init above returns before
    // it.
    lib_.dialogs.doneChangedSfDialog();
    return 0;
}

// Opens the library's contour dialog instead of a define mode, so the graph callbacks take no part
// in this definition.
int ProtectController::PointsDefPaCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_PROTECT_DEFINE_POINTS, event))
        pageWork(work_.defineContourDialog, *this, &ProtectController::funcCallDefineContourDialog);
    return 0;
}

// Decides whether the teach-in button is present on the toolbar, through the free function of the
// same name in the row table.
bool ProtectController::teachInScanner() const {
    return lib_.link.vqType() == 4;
}

// Only starts the teach-in. On success the method returns with menu and tabs still disabled, and
// funcStopTeachIn gives them back when the scanner has finished.
int ProtectController::TeachDefPaCallback(int, int, int event, void*, int, int) {
    // The order matters: the connection is tested, with its warning, only once the command really
    // starts, and the null test must come before the field is dereferenced below.
    if (!commandStarts(MENU_MAIN_PROTECT_DEFINE_TEACHIN, event) || !frame_.connectedOrWarn() ||
        ActualProtectedAreaStruct == nullptr)
        return 0;
    ProtectedAreaRecord& field = *ActualProtectedAreaStruct;
    std::uint16_t scans = 0;
    std::uint16_t offset = 0;
    // Both angles begin as the field's own, so a dialog that leaves them untouched teaches over
    // the field's present range.
    double start = field.startAngle;
    double stop = field.stopAngle;
    const int accepted = lib_.dialogs.teachInDialog(field.startAngle, field.stopAngle, &scans,
                                                    &offset, &start, &stop);
    // A negative answer returns without doneTeachInDialog. Any other answer closes the dialog
    // first and is judged afterwards, so a cancelled dialog is closed as well.
    if (accepted < 0) return 0;
    lib_.dialogs.doneTeachInDialog();
    if (accepted != 1) return 0;
    // Locked before the start, so no other command can change the field while the scanner teaches
    // it.
    funcDisableWhileDefine();
    const auto area = static_cast<std::uint32_t>(field.area);
    if (lib_.link.teachInStart(area, scans, offset, start, stop) < 0) {
        funcCallMessagePopup("MSG_ERROR_WHILE_TEACH_IN");
        // The start failed, so the lock set just above is undone here rather than left for
        // funcStopTeachIn.
        funcSetMenu(-1);
        enableTabPanel(-1);
    }
    return 0;
}

// Trims the whole contour through a library dialog. The cut of a single segment is a define mode
// on the graph, started by CutSegPaCallback.
int ProtectController::CutPaCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_PROTECT_CHANGE_CUT, event))
        pageWork(work_.cutContourDialog, *this, &ProtectController::funcCallCutContourDialog);
    return 0;
}

// The work behind it asks the operator first and then puts a default contour in place of the
// field's; the field itself stays in the table.
int ProtectController::DeletePaCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_PROTECT_DELETE, event))
        pageWork(work_.deleteContour, *this, &ProtectController::funcDeleteContour);
    return 0;
}

// Needs only the right to print: the work passes the active index to the print dialog and changes
// no field.
int ProtectController::PrintPaCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_PROTECT_PRINTPA, event))
        pageWork(work_.printAreaDialog, *this, &ProtectController::funcShowPrintPADialog);
    return 0;
}

// The configuration carries out the transfer, so this one has no work slot and is called directly.
int ProtectController::TransferPaCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_PROTECT_TRANSFER, event))
        configuration->transferProtectedAreas();
    return 0;
}

// Only sets the mode. From here the graph callbacks take over: the press marks the position, a
// move away from it opens the circle, and the release draws it.
int ProtectController::CircleDefPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && startDefinition(MENU_MAIN_PROTECT_DEFINE_CIRCLE))
        funcSetToDefineMode(DEFINE_MODE_CIRCLE);
    return 0;
}

// Like the circle, except that a release without a drag ends the mode instead of waiting for
// another try.
int ProtectController::RectangleDefPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && startDefinition(MENU_MAIN_PROTECT_DEFINE_RECTANG))
        funcSetToDefineMode(DEFINE_MODE_RECTANGLE);
    return 0;
}

int ProtectController::PolygonDefPaCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT || !startDefinition(MENU_MAIN_PROTECT_DEFINE_POLYGON)) return 0;
    funcSetToDefineMode(DEFINE_MODE_POLYGON);
    // Forgets the last corner of an earlier polygon, so the first move of the new one does not
    // follow on from it.
    funcResetLastPolygonPoint();
    return 0;
}

// Takes back a step of the polygon being drawn and leaves its define mode running, so the operator
// can go on from there.
int ProtectController::UndoPolylineCallback(int, int, int event, void*, int, int) {
    if (!commandStarts(CMD_PROTECT_UNDO_POLYLINE, event)) return 0;
    // Outside the polygon modes there is no corner to take back, so the operator gets a beep and
    // nothing is touched.
    if (!polygonMode(funcGetDefineMode())) {
        uiBeep();
        return 0;
    }
    // Passed by address so that the undo can update the point which the graph's next move and
    // release start from.
    if (configuration->cfgDataValid() == 1) funcUndoPolygon(&last_polygon_point);
    return 0;
}

// Enters a polygon mode, so corners are collected on the graph as for a new polygon; the
// difference comes at completion, where funcEditAreaChangedPolygon is used.
int ProtectController::ChangePaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && startDefinition(MENU_MAIN_PROTECT_CHANGE_CHANGE))
        funcSetToDefineMode(DEFINE_MODE_CHANGE_POLYGON);
    return 0;
}

// Unlike the single change, this one asks the operator before the mode starts. The question
// differs for a PSF and an OSF, chosen by the parity of the active index: 2 gives the PSF text, 3
// the OSF text.
int ProtectController::ChangeMultiPaCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_COMMIT || !startDefinition(MENU_MAIN_PROTECT_CHANGE_MULTICH)) return 0;
    const char* id = index_actual_protected_area % 2 == 0 ? "MSG_QUESTION_EDIT_MULTI_POLYGON_PSF"
                                                          : "MSG_QUESTION_EDIT_MULTI_POLYGON_OSF";
    char headline[100] = "";
    char text[500] = "";
    funcGetLanguageMainPanelMessage(id, headline, sizeof headline, text, sizeof text);
    // Any answer other than 1 leaves the define mode as it was.
    if (lib_.dialogs.confirmDialog(headline, text) == 1)
        funcSetToDefineMode(DEFINE_MODE_CHANGE_POLYGON_MULTI);
    return 0;
}

// The segment is marked with two clicks on the graph; segmentSteps maps this mode to the fade-out
// steps.
int ProtectController::CutSegPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT && startDefinition(MENU_MAIN_PROTECT_CHANGE_CUT_SEG))
        funcSetToDefineMode(DEFINE_MODE_FADE_OUT);
    return 0;
}

// Tests only the event; permission, parity and range are checked in startRefcontDefinition, which
// the reset command shares.
int ProtectController::RefcontSegPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT)
        startRefcontDefinition(MENU_MAIN_PROTECT_REFCONT_SET, DEFINE_MODE_REFCONT);
    return 0;
}

// The same checks and the same two clicks as for setting, with the steps that take the reference
// contour away.
int ProtectController::NoRefcontSegPaCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT)
        startRefcontDefinition(MENU_MAIN_PROTECT_REFCONT_RESET, DEFINE_MODE_NOREFCONT);
    return 0;
}

// Receives the popup's own events. Return and Escape are turned into calls of the OK and Cancel
// callbacks, so keyboard and buttons behave alike.
int ProtectController::SelectPaCallback(int panel, int, int event, void*, int key, int) {
    if (event == UI_EVENT_KEYPRESS && (key == UI_KEY_ENTER || key == UI_KEY_ESC)) {
        // The event is passed on as a commit, because both button callbacks ignore anything else.
        if (key == UI_KEY_ENTER)
            CmdPaOkCallback(panel, PANEL_PA_OK, UI_EVENT_COMMIT, nullptr, 0, 0);
        else
            CmdPaCancelCallback(panel, PANEL_PA_CANCEL, UI_EVENT_COMMIT, nullptr, 0, 0);
        // Only the two keys handled here answer 1. Other keys, the arrows among them, fall through
        // to 0, which leaves them to the list.
        return 1;
    }
    // The close box does the same as Cancel: mode 0, then the popup goes, and the active field
    // stays.
    if (event == UI_EVENT_CLOSE) {
        funcSetToDefineMode(0);
        discardSelectionPopup();
    }
    return 0;
}

int ProtectController::CmdPaOkCallback(int, int, int event, void*, int, int) {
    // Without an open popup there is no ring to read. The handle kept in the controller is used
    // from here on, not the panel passed in.
    if (event != UI_EVENT_COMMIT || panelPaSelect == 0) return 0;
    int value = -1;
    // The value starts at -1, so an empty list or a failed read does not pass the test and the
    // active field is kept.
    if (uiGetCtrlVal(panelPaSelect, PANEL_PA_RING, &value) == UI_OK && value >= 0 &&
        value < kProtectedAreaCount) {
        // The field is switched before the toolbar ring is set, since the ring is to show the new
        // active field and not the previous one.
        funcSetAndShowActualAreaCouple(value);
        // The area ring of the protected-area toolbar shows the same field.
        funcSetRingItem();
    }
    // Outside the test above, so OK closes the popup even when no usable field was chosen.
    discardSelectionPopup();
    return 0;
}

// Nothing has to be restored here, because browsing the popup's list does not switch the active
// field; only OK does.
int ProtectController::CmdPaCancelCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) {
        funcSetToDefineMode(0);
        discardSelectionPopup();
    }
    return 0;
}
