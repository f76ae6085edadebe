// The work of the diagnosis page's commands.

#include <cstring>

#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/program_session.h"
#include "library/library.h"
#include "pages/diagnosis/diagnosis_controller.h"
#include "ui/ui_long_call.h"

namespace {

// Used by both storing and dividing, so either command's dialog starts from the path the other one
// last remembered.
constexpr const char* kServicePath = "LAST_SERVICE_PATH";
// Counts the terminating null, so a remembered path holds at most 259 characters.
constexpr int kPathLength = 260;

// The folder of the last service file; empty when the setting cannot be read.
std::string LastServicePath(library::Settings& settings) {
    char buffer[kPathLength] = "";
    if (settings.readString(kServicePath, buffer, kPathLength) < 0) return {};
    // Ends the text whatever readString left in the last byte; std::string needs a null to find
    // the end.
    buffer[kPathLength - 1] = 0;
    return buffer;
}

void RememberServicePath(library::Settings& settings, const std::string& file) {
    char buffer[kPathLength] = "";
    // strncpy writes no null when the source is longer than the limit. With 259 as the limit the
    // last byte of the zeroed buffer stays 0, so a path of 300 characters is cut to 259 and still
    // ends.
    std::strncpy(buffer, file.c_str(), kPathLength - 1);
    funcFormatFilePath(buffer);
    settings.writeString(kServicePath, buffer);
}

// init, call and done of a dialog module that reads from the scanner while it is created.
void ShowScannerDialog(library::LinkStatus& link, const std::function<int()>& init,
                       const std::function<int()>& call, const std::function<int()>& done,
                       const char* failureMessage) {
    if (link.isConnect() == 0) {
        funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
        return;
    }
    // Creating the window reads the scanner: the windows keep painting meanwhile.
    if (uiRunLongCall([&init] { return init(); }) < 0) {
        // A failed init ends here: neither call nor done runs for a dialog that was not created.
        funcCallMessagePopup(failureMessage);
        return;
    }
    call();
    // Runs whatever call returned, so each successful init is paired with one done.
    done();
}

}  // namespace

void DiagnosisController::funcShowDiagnosisValues() {
    const DiagnosisLibrary& lib = lib_;
    ShowScannerDialog(lib.link, lib.dialogs.initDiagnosisDialog, lib.dialogs.callDiagnosisDialog,
                      lib.dialogs.doneDiagnosisDialog, "MSG_ERROR_OPEN_DIAGNOSIS_DIALOG");
}

void DiagnosisController::funcShowErrorList() {
    const DiagnosisLibrary& lib = lib_;
    ShowScannerDialog(lib.link, lib.dialogs.initErrorListDialog, lib.dialogs.callErrorListDialog,
                      lib.dialogs.doneErrorListDialog, "MSG_ERROR_OPEN_ERRORLIST_DIALOG");
}

void DiagnosisController::funcStoreCoDiCollectionToFile() {
    const DiagnosisLibrary& lib = lib_;
    if (lib.link.isConnect() == 0) {
        funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
        return;
    }
    // Ends without a message, and before the file dialog, so no name is asked for when there is no
    // valid configuration.
    if (!configuration->cfgDataValid()) return;
    const std::string file = lib.dialogs.saveFileDialog("file_save_title", "servicefiles",
                                                        LastServicePath(lib.settings).c_str());
    // Without a name the command ends silently and the remembered path stays as it was.
    if (file.empty()) return;
    // Stored before the long call, so the next dialog starts from this path even when writing the
    // file fails.
    RememberServicePath(lib.settings, file);
    const int result = uiRunLongCall([&] { return lib.diagnosis.storeServiceFile(file.c_str()); });
    funcCallMessagePopup(result >= 0 ? "MSG_OK_SAVE_SERVICE_DATA" : "MSG_ERROR_SAVE_SERVICE_DATA");
}

void DiagnosisController::funcDivideCoDiCollectionFile() {
    const DiagnosisLibrary& lib = lib_;
    const std::string file = lib.dialogs.openFileDialog("file_open_title", "servicefiles",
                                                        LastServicePath(lib.settings).c_str());
    if (file.empty()) return;
    RememberServicePath(lib.settings, file);
    const int result = uiRunLongCall([&] { return lib.diagnosis.divideServiceFile(file.c_str()); });
    funcCallMessagePopup(result >= 0 ? "MSG_OK_DIVIDE_SERVICE_DATA"
                                     : "MSG_ERROR_DIVIDE_SERVICE_DATA");
}
