// Diagnosis commands.

#include "pages/diagnosis/diagnosis.h"

#include <cstring>

#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/program_session.h"
#include "library/dll_exports.h"
#include "ui/ui_long_call.h"

namespace {

constexpr const char* kServicePath = "LAST_SERVICE_PATH";
constexpr int kPathLength = 260;

std::string ChosenFile(const char* chosen) {
    return chosen ? std::string(chosen) : std::string();
}

HmiDiagnosisLibrary DefaultLibrary() {
    HmiDiagnosisLibrary lib;
    lib.initDiagnosisDialog = [] { return initDiagnosisDialogDLL(); };
    lib.callDiagnosisDialog = [] { return callDiagnosisDialog(); };
    lib.doneDiagnosisDialog = [] { return doneDiagnosisDialogDLL(); };
    lib.initErrorListDialog = [] { return initErrorListDialogDLL(); };
    lib.callErrorListDialog = [] { return callErrorListDialog(); };
    lib.doneErrorListDialog = [] { return doneErrorListDialogDLL(); };
    lib.saveFileDialog = [](const char* title, const char* extension, const char* directory) {
        return ChosenFile(mscSaveFileDialog(title, extension, directory));
    };
    lib.openFileDialog = [](const char* title, const char* extension, const char* directory) {
        return ChosenFile(mscOpenFileDialog(title, extension, directory));
    };
    lib.storeServiceFile = [](const char* name) { return serviceStoreCoDiCollectionToFile(name); };
    lib.divideServiceFile = [](const char* name) { return serviceDivideCoDiCollectionFile(name); };
    lib.cfgDataValid = [] { return session().pages.configuration->cfgDataValid(); };
    return lib;
}

// The folder of the last service file; empty when the setting cannot be read.
std::string LastServicePath() {
    char buffer[kPathLength] = "";
    if (pcCfgReadStrParameter(kServicePath, buffer, kPathLength) < 0) return {};
    buffer[kPathLength - 1] = 0;
    return buffer;
}

void RememberServicePath(const std::string& file) {
    char buffer[kPathLength] = "";
    std::strncpy(buffer, file.c_str(), kPathLength - 1);
    funcFormatFilePath(buffer);
    pcCfgWriteStrParameter(kServicePath, buffer);
}

// init, call and done of a dialog module that reads from the scanner while it is created.
void ShowScannerDialog(const std::function<int()>& init, const std::function<int()>& call,
                       const std::function<int()>& done, const char* failureMessage) {
    if (hmiLibrary().isConnect() == 0) {
        funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
        return;
    }
    // Creating the window reads the scanner: the windows keep painting meanwhile.
    if (uiRunLongCall([&init] { return init(); }) < 0) {
        funcCallMessagePopup(failureMessage);
        return;
    }
    call();
    done();
}

}  // namespace

HmiDiagnosisLibrary& hmiDiagnosisLibrary() {
    static HmiDiagnosisLibrary lib = DefaultLibrary();
    return lib;
}

void hmiRestoreDiagnosisLibrary() {
    hmiDiagnosisLibrary() = DefaultLibrary();
}

int initDiagnosisDll() {
    return initVqDiagnosisDLL();
}

int doneDiagnosisDll() {
    return doneVqDiagnosisDLL();
}

void funcShowDiagnosisValues() {
    const HmiDiagnosisLibrary& lib = hmiDiagnosisLibrary();
    ShowScannerDialog(lib.initDiagnosisDialog, lib.callDiagnosisDialog, lib.doneDiagnosisDialog,
                      "MSG_ERROR_OPEN_DIAGNOSIS_DIALOG");
}

void funcShowErrorList() {
    const HmiDiagnosisLibrary& lib = hmiDiagnosisLibrary();
    ShowScannerDialog(lib.initErrorListDialog, lib.callErrorListDialog, lib.doneErrorListDialog,
                      "MSG_ERROR_OPEN_ERRORLIST_DIALOG");
}

void funcStoreCoDiCollectionToFile() {
    const HmiDiagnosisLibrary& lib = hmiDiagnosisLibrary();
    if (hmiLibrary().isConnect() == 0) {
        funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
        return;
    }
    if (!lib.cfgDataValid()) return;
    const std::string file =
        lib.saveFileDialog("file_save_title", "servicefiles", LastServicePath().c_str());
    if (file.empty()) return;
    RememberServicePath(file);
    const int result = uiRunLongCall([&] { return lib.storeServiceFile(file.c_str()); });
    funcCallMessagePopup(result >= 0 ? "MSG_OK_SAVE_SERVICE_DATA" : "MSG_ERROR_SAVE_SERVICE_DATA");
}

void funcDivideCoDiCollectionFile() {
    const HmiDiagnosisLibrary& lib = hmiDiagnosisLibrary();
    const std::string file =
        lib.openFileDialog("file_open_title", "servicefiles", LastServicePath().c_str());
    if (file.empty()) return;
    RememberServicePath(file);
    const int result = uiRunLongCall([&] { return lib.divideServiceFile(file.c_str()); });
    funcCallMessagePopup(result >= 0 ? "MSG_OK_DIVIDE_SERVICE_DATA"
                                     : "MSG_ERROR_DIVIDE_SERVICE_DATA");
}
