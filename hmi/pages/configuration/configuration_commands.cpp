// The configuration page's commands: its files and the configuration menu.

#include "app/authority.h"
#include "app/cyclic.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/page_work.h"
#include "app/program_session.h"
#include "library/library.h"
#include "pages/configuration/configuration_controller.h"
#include "ui/ui.h"

namespace {

// Dimmed on the basic menu; the action on the pages that offer it.
constexpr CmdRights onThisPage(const char* action) {
    // Sets only basic and config; the members not named here, protect among them, keep the
    // defaults of CmdRights. A command that has to appear on a further page needs a helper that
    // names that page, as the file commands have.
    return {.basic = cmdDimmed(), .config = cmdAction(action)};
}
// The configuration files are offered on the protective-field page too.
constexpr CmdRights withTheFields(const char* action) {
    // Both pages get the same action string, so a file command stands for one action whichever of
    // the two pages offers it.
    return {.basic = cmdDimmed(), .config = cmdAction(action), .protect = cmdAction(action)};
}

// Each row below names this one value, so the page's commands all behave alike in that mode. A row
// that has to stay usable then would name another value itself.
constexpr CmdDefining kDimmedWhileDefining = CmdDefining::Dimmed;

// The rows keep one command to a few lines.
// clang-format off
const CommandRow kRows[] = {
    {.id = MENU_MAIN_FILE_LOAD_CONFIG, .text = "MENU_MAIN_FILE_LOAD_CONFIG",
     .parent = MENU_MAIN_FILE, .order = 3, .shortcut = "Ctrl+O",
     .rights = withTheFields("LOAD_CONFIG_FROM_FILE"), .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnConfig, .order = 20, .icon = "icons/oeffnen-parameter.ico",
              .loadName = "IMAGE_CONFIG_OPEN"},
     .handler = cmdOnPage<&ConfigurationController::LoadConfigCallback>},
    {.id = MENU_MAIN_FILE_SAVE_CONFIG, .text = "MENU_MAIN_FILE_SAVE_CONFIG",
     .parent = MENU_MAIN_FILE, .order = 4, .separatorAfter = true, .shortcut = "Ctrl+S",
     .rights = withTheFields("STORE_CONFIG_TO_FILE"), .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnConfig, .order = 21, .icon = "icons/speichern-parameter.ico",
              .loadName = "IMAGE_CONFIG_SAVE"},
     .handler = cmdOnPage<&ConfigurationController::SaveConfigCallback>},

    {.id = MENU_MAIN_CONFIG_OPENTRANS, .text = "MENU_MAIN_CONFIG_OPENTRANS",
     .parent = MENU_MAIN_CONFIG, .order = 1, .rights = onThisPage("CONFIG_OPEN_TRANS"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnConfig, .order = 23, .icon = "icons/uebertragen-param-assist.ico",
              .loadName = "IMAGE_CONFIG_OPENTRANS", .separatorsBefore = 1},
     .handler = cmdOnPage<&ConfigurationController::OpenTransConfigCallback>},
    {.id = MENU_MAIN_CONFIG_FETCH, .text = "MENU_MAIN_CONFIG_FETCH", .parent = MENU_MAIN_CONFIG,
     .order = 2, .rights = onThisPage("LOAD_CONFIG_FROM_VQ"), .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnConfig, .order = 24, .icon = "icons/holen-parameter.ico",
              .loadName = "IMAGE_CONFIG_FETCH"},
     .handler = cmdOnPage<&ConfigurationController::FetchConfigCallback>},
    {.id = MENU_MAIN_CONFIG_TRANSFER, .text = "MENU_MAIN_CONFIG_TRANSFER",
     .parent = MENU_MAIN_CONFIG, .order = 3, .separatorAfter = true,
     .rights = onThisPage("STORE_CONFIG_TO_VQ"), .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnConfig, .order = 25, .icon = "icons/uebertragen-parameter.ico",
              .loadName = "IMAGE_CONFIG_TRANSFER"},
     .handler = cmdOnPage<&ConfigurationController::TransferConfigCallback>},
    {.id = MENU_MAIN_CONFIG_ASSIST, .text = "MENU_MAIN_CONFIG_ASSIST", .parent = MENU_MAIN_CONFIG,
     .order = 4, .rights = onThisPage("ASSIST_CONFIG"), .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnConfig, .order = 26, .icon = "icons/editieren-param-assist.ico",
              .loadName = "IMAGE_CONFIG_ASSIST"},
     .handler = cmdOnPage<&ConfigurationController::AssistConfigCallback>},
    {.id = MENU_MAIN_CONFIG_CHANGE, .text = "MENU_MAIN_CONFIG_CHANGE", .parent = MENU_MAIN_CONFIG,
     .order = 5, .separatorAfter = true, .rights = onThisPage("CHANGE_CONFIG"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnConfig, .order = 27, .icon = "icons/editieren-parameter.ico",
              .loadName = "IMAGE_CONFIG_CHANGE"},
     .handler = cmdOnPage<&ConfigurationController::ChangeConfigCallback>},
    {.id = MENU_MAIN_CONFIG_PRINT, .text = "MENU_MAIN_CONFIG_PRINT", .parent = MENU_MAIN_CONFIG,
     .order = 6, .shortcut = "Ctrl+P", .rights = onThisPage("PRINT_CONFIG"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnConfig, .order = 22, .icon = "icons/drucken-parameter.ico",
              .loadName = "IMAGE_CONFIG_PRINT"},
     .handler = cmdOnPage<&ConfigurationController::PrintConfigCallback>},
    {.id = MENU_MAIN_CONFIG_LOAD_STD, .text = "MENU_MAIN_CONFIG_LOAD_STD",
     .parent = MENU_MAIN_CONFIG, .order = 7, .rights = onThisPage("SET_STANDARD_CONFIG"),
     .defining = kDimmedWhileDefining,
     .tool = {.pages = kOnConfig, .order = 28, .icon = "icons/standard.ico",
              .loadName = "IMAGE_STD_LOAD"},
     .handler = cmdOnPage<&ConfigurationController::LoadStdConfigCallback>},
};
// clang-format on

}  // namespace

// The span points into the constant table above, which lives as long as the program, so a caller
// may keep it. Constructor and destructor of the page both take their rows from here and thus bind
// and unbind the same set.
std::span<const CommandRow> ConfigurationController::commandRows() {
    return kRows;
}

// The handler only decides whether to start; an event that commandStarts turns down changes
// nothing. The work goes through pageWork, which gets the replaceable entry of work_ and the
// page's own function for the case that the entry is empty.
int ConfigurationController::LoadConfigCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_FILE_LOAD_CONFIG, event))
        pageWork(work_.loadConfigFromFile, *this, &ConfigurationController::funcLoadConfigFromFile);
    return 0;
}

// Saving passes the frame's startValidCommand where loading passes commandStarts. The gate belongs
// to the command, so keep it when one handler is copied to make another.
int ConfigurationController::SaveConfigCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_FILE_SAVE_CONFIG, event))
        pageWork(work_.storeConfigToFile, *this, &ConfigurationController::funcStoreConfigToFile);
    return 0;
}

// Mode 1 of showConfigDialog is the assistant. The reminder counter is reset after the call
// whatever the operator did in the dialog, because showConfigDialog returns no result.
int ConfigurationController::AssistConfigCallback(int, int, int event, void*, int, int) {
    if (!frame_.startValidCommand(MENU_MAIN_CONFIG_ASSIST, event)) return 0;
    showConfigDialog(1);
    // Whoever opened the assistant himself needs no reminder at the next start.
    lib_.settings.writeInt("NoConfAssist_atStart_count", 0);
    return 0;
}

// Mode 0 opens the parameter tree. Nothing is done afterwards, since showConfigDialog sees to
// redrawing the fields itself.
int ConfigurationController::ChangeConfigCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_CONFIG_CHANGE, event)) showConfigDialog(0);
    return 0;
}

// Printing is a mode of the same dialog call, number 5, and not a separate function of the page.
int ConfigurationController::PrintConfigCallback(int, int, int event, void*, int, int) {
    if (frame_.startValidCommand(MENU_MAIN_CONFIG_PRINT, event)) showConfigDialog(5);
    return 0;
}

// Puts the scanner back to its standard configuration after a chain of checks: the command itself,
// the connection, the scanner's identity, then possible loss of edited data. The first check that
// fails ends the command with nothing written. The order spares the operator the question about
// his changes when the scanner could not be written anyway.
int ConfigurationController::LoadStdConfigCallback(int, int, int event, void*, int, int) {
    // The short circuit matters: connectedOrWarn may show a warning, so it is asked only after the
    // command was really started and not for the other events of the control.
    if (!commandStarts(MENU_MAIN_CONFIG_LOAD_STD, event) || !frame_.connectedOrWarn()) return 0;
    // The standard configuration is written only into a scanner known to be the same one, as
    // a transfer is: a comparison that could not be made stops it too.
    if (funcVqDgnCompareVQID() != 1) {
        // Anything but 1 from the comparison ends here, so a negative result gets the same message
        // as a different scanner.
        funcCallMessagePopup("MSG_CONNECTED_VQ_CHANGED");
        return 0;
    }
    // The scanner's standard configuration is read back into the program afterwards.
    if (funcMayReplaceConfiguration() != 1) return 0;
    // The library asks the operator first and answers 1 when he declines.
    const int r = uiRunLongCall([this] { return lib_.configuration.setStandardConfig(); });
    // Three outcomes: a negative r shows the error, 1 means the operator declined and stays
    // silent, and the rest, 0 for example, reports success. Testing only for r < 0 would announce
    // success after a refusal.
    if (r < 0)
        funcCallMessagePopup("MSG_ERROR_SET_STANDARD_CONFIG");
    else if (r != 1)
        funcCallMessagePopup("MSG_OK_SET_STANDARD_CONFIG");
    return 0;
}

// The argument 0 starts the download assistant without first asking whether it should run, since
// choosing the command already answered that.
int ConfigurationController::OpenTransConfigCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_CONFIG_OPENTRANS, event)) assistDownload(0);
    return 0;
}

// No question is asked here about changes that would be lost; funcFetchConfig does that itself, so
// a test that replaces the entry in work_ skips the question too.
int ConfigurationController::FetchConfigCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_CONFIG_FETCH, event))
        pageWork(work_.fetchConfig, *this, &ConfigurationController::funcFetchConfig);
    return 0;
}

// The 1 is handed on as checkScanner, so the transfer first makes sure that the connected scanner
// is the one the configuration belongs to. A refused echo shows up inside the store, not as a
// result of this handler, which returns 0 in either case.
int ConfigurationController::TransferConfigCallback(int, int, int event, void*, int, int) {
    if (commandStarts(MENU_MAIN_CONFIG_TRANSFER, event))
        pageWork(work_.transferConfig, *this, &ConfigurationController::funcTransferConfig, 1);
    return 0;
}
