// The diagnosis page's commands: the diagnosis menu and the function keys of the page.

#include "app/authority.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_seams.h"
#include "app/page_work.h"
#include "library/library.h"
#include "pages/diagnosis/diagnosis_controller.h"
#include "ui/ui.h"

namespace {

// Dimmed on the basic menu; the action on this page.
constexpr CmdRights onThisPage(const char* action) {
    // Names just two of the rights; the others keep the defaults that CmdRights gives them.
    return {.basic = cmdDimmed(), .diagnosis = cmdAction(action)};
}

constexpr CmdDefining kDimmedWhileDefining = CmdDefining::Dimmed;

// The rows keep one command to a few lines.
// clang-format off
const CommandRow kRows[] = {
    {.id = MENU_MAIN_DIAGNOSIS_ERROR_LIST, .text = "MENU_MAIN_DIAGNOSIS_ERROR_LIST",
     .parent = MENU_MAIN_DIAGNOSIS, .order = 1, .rights = onThisPage("LOAD_ERRORBUFFER_FROM_VQ"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnDiagnosis, .order = 21, .icon = "icons/holen-fehler.ico",
              .loadName = "IMAGE_LOAD_ERRORLIST"},
     .handler = cmdOnPage<&DiagnosisController::ErrorListLoadCallback>},
    {.id = MENU_MAIN_DIAGNOSIS_STSINFO, .text = "MENU_MAIN_DIAGNOSIS_STSINFO",
     .parent = MENU_MAIN_DIAGNOSIS, .order = 2, .rights = onThisPage("GET_VQ_STATUS_INFO"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnDiagnosis, .order = 20, .icon = "icons/holen-stsinfo.ico",
              .loadName = "IMAGE_LOAD_STSINFO"},
     .handler = cmdOnPage<&DiagnosisController::StatusInfoLoadCallback>},
    {.id = MENU_MAIN_DIAGNOSIS_SERVICE_CREA, .text = "MENU_MAIN_DIAGNOSIS_SERVICE_CREA",
     .parent = MENU_MAIN_DIAGNOSIS, .order = 3, .rights = onThisPage("CREATE_SERVICE_FILE"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnDiagnosis, .order = 22, .icon = "icons/erzeuge-service-datei.ico",
              .loadName = "IMAGE_CREATE_SERVICE"},
     .handler = cmdOnPage<&DiagnosisController::ServiceFileCreateCallback>},
    {.id = MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL, .text = "MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL",
     .parent = MENU_MAIN_DIAGNOSIS, .order = 4, .rights = onThisPage("INIT_WINDOW_MONITORING"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnDiagnosis, .order = 23, .icon = "icons/editieren-fenster.ico",
              .loadName = "IMAGE_WINDOW_EQUALIZE"},
     .handler = cmdOnPage<&DiagnosisController::WindowEqualizeCallback>},
    {.id = MENU_MAIN_DIAGNOSIS_RESET_VQ, .text = "MENU_MAIN_DIAGNOSIS_RESET_VQ",
     .parent = MENU_MAIN_DIAGNOSIS, .order = 5, .rights = onThisPage("RESET_VAQUOLEX"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnDiagnosis, .order = 24, .icon = "icons/reset-vq.ico",
              .loadName = "IMAGE_RESET_VQ"},
     .handler = cmdOnPage<&DiagnosisController::ResetVQ>},

    // F6 shows the diagnosis values from level 4 on, F7 divides a service file; both only on
    // this page, elsewhere a beep.
    {.id = CMD_KEY_DIAGNOSIS_VALUES, .place = CmdPlace::Key, .order = 1, .key = UI_KEY_F1 + 5,
     .rights = {.basic = cmdDimmed(), .diagnosis = {CmdRule::Level, nullptr, 4}},
     .handler = cmdOnPage<&DiagnosisController::DiagnosisValuesKey>},
    {.id = CMD_KEY_DIVIDE_SERVICE_FILE, .place = CmdPlace::Key, .order = 1,
     .key = UI_KEY_F1 + 6, .rights = onThisPage("DIVIDE_SERVICE_FILE"),
     .handler = cmdOnPage<&DiagnosisController::DivideServiceFileKey>},
};
// clang-format on

}  // namespace

// The span points into kRows, which lives as long as the program. Constructor and destructor both
// call this, so exactly the rows that were bound are unbound.
std::span<const CommandRow> DiagnosisController::commandRows() {
    return kRows;
}

// Ignores the event, unlike the menu handlers: there is no commandStarts check here, so each call
// starts the work. The level 4 limit stands in the key's row, not in this function.
int DiagnosisController::DiagnosisValuesKey(int, int, int, void*, int, int) {
    // pageWork gets the replaceable entry and the page's own function; an empty entry means the
    // own function runs. The connection check sits inside funcShowDiagnosisValues, so a replaced
    // entry skips it too.
    pageWork(work_.showDiagnosisValues, *this, &DiagnosisController::funcShowDiagnosisValues);
    return 0;
}

// Like the F6 handler it acts on each call without looking at the event; the right is named in the
// key's row.
int DiagnosisController::DivideServiceFileKey(int, int, int, void*, int, int) {
    pageWork(work_.divideServiceFile, *this, &DiagnosisController::funcDivideCoDiCollectionFile);
    return 0;
}

// Does the same work as F6 and shares its work_ entry, so replacing that entry changes both ways
// in. It has no row in kRows, hence the 0 in place of a command id.
int DiagnosisController::DiagnosisLoadCallback(int, int, int event, void*, int, int) {
    if (commandStarts(0, event))
        pageWork(work_.showDiagnosisValues, *this, &DiagnosisController::funcShowDiagnosisValues);
    return 0;
}

int DiagnosisController::DiagnosisLoadCallbackOf(int panel, int control, int event,
                                                 void* callbackData, int eventData1,
                                                 int eventData2) {
    // Static, so it can be registered as a plain function. The second template argument names the
    // type the callback data was registered as: a void pointer must be turned back into that same
    // type, DiagnosisPage, before it is taken as the derived page.
    return cmdOnPage<&DiagnosisController::DiagnosisLoadCallback, DiagnosisPage>(
        panel, control, event, callbackData, eventData1, eventData2);
}

int DiagnosisController::ErrorListLoadCallback(int, int, int event, void*, int, int) {
    // Asks nothing about the connection here; funcShowErrorList does that and shows the warning
    // itself.
    if (commandStarts(MENU_MAIN_DIAGNOSIS_ERROR_LIST, event))
        pageWork(work_.showErrorList, *this, &DiagnosisController::funcShowErrorList);
    return 0;
}

int DiagnosisController::StatusInfoLoadCallback(int, int, int event, void*, int, int) {
    // The order matters: connectedOrWarn runs only once commandStarts has accepted the event, so
    // other events of the menu item never bring up the connection warning.
    if (!commandStarts(MENU_MAIN_DIAGNOSIS_STSINFO, event) || !frame_.connectedOrWarn()) return 0;
    // The distances it reads are the cyclic processing's business, not this window's.
    unsigned short minSF = 0;
    // The call needs somewhere to write both values; they are dropped when the handler returns.
    unsigned short maxPSF = 0;
    // The result is not looked at, so a failure gets no message from this handler.
    uiRunLongCall([&] { return lib_.dialogs.showStatusInfo(&minSF, &maxPSF, 1); });
    return 0;
}

int DiagnosisController::ServiceFileCreateCallback(int, int, int event, void*, int, int) {
    // Connection and configuration are checked later, in funcStoreCoDiCollectionToFile, before it
    // asks for a file name.
    if (commandStarts(MENU_MAIN_DIAGNOSIS_SERVICE_CREA, event))
        pageWork(work_.storeServiceFile, *this,
                 &DiagnosisController::funcStoreCoDiCollectionToFile);
    return 0;
}

int DiagnosisController::WindowEqualizeCallback(int, int, int event, void*, int, int) {
    // As with the status information, the event is tested first and the connection second, so a
    // warning appears only for a real start of the command.
    if (!commandStarts(MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL, event) || !frame_.connectedOrWarn())
        return 0;
    // Called directly, not through uiRunLongCall as the reset is. Only a negative result is
    // reported; success ends without a message.
    if (lib_.diagnosis.windowCheckAdjustment() < 0)
        funcCallMessagePopup("MSG_ERROR_WHILE_WINCHECK_ADJUSTMENT");
    return 0;
}

int DiagnosisController::ResetVQ(int, int, int event, void*, int, int) {
    if (!commandStarts(MENU_MAIN_DIAGNOSIS_RESET_VQ, event) || !frame_.connectedOrWarn()) return 0;
    // The reset runs as a long call and its result comes back here, so the message appears after
    // it has ended. Zero and positive results count as success and stay silent.
    if (uiRunLongCall([this] { return lib_.diagnosis.resetScanner(); }) < 0)
        funcCallMessagePopup("MSG_ERROR_WHILE_RESET_VQ");
    return 0;
}
