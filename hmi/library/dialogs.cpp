// Default entries of the dialogs area: the exported functions.

#include "library/dialogs.h"

#include "library/dll_exports.h"

namespace library {

namespace {

// A path chosen in a file dialog of the library, empty when cancelled.
std::string chosen(const char* path) {
    // Copies the path at once, so the caller does not depend on the library's pointer. Null
    // becomes an empty string, which callers read as cancelled.
    return path != nullptr ? std::string(path) : std::string();
}

}  // namespace

// Most entries are the exports themselves. The lambdas adapt the rest: they turn returned paths
// into strings, narrow integers, or add the extra level of pointer that some array parameters
// need. Opening, showing and releasing a dialog module stay separate entries, so the caller has to
// keep that order, except where a lambda does it in one go.
Dialogs defaultDialogs() {
    Dialogs d;
    d.confirmDialog = mscConfirmDialog;
    d.openFileDialog = [](const char* title, const char* extension, const char* dir) {
        return chosen(mscOpenFileDialog(title, extension, dir));
    };
    d.saveFileDialog = [](const char* title, const char* extension, const char* dir) {
        return chosen(mscSaveFileDialog(title, extension, dir));
    };
    // Uses the same export as saveFileDialog but fixes the folder argument, so callers pass only
    // the title and the extension.
    d.saveFileName = [](const char* title, const char* extension) {
        return chosen(mscSaveFileDialog(title, extension, ""));
    };
    d.initProgress = initProgressDialogDLL;
    d.setProgress = setProgressStatus;
    d.doneProgress = doneProgressDialogDLL;
    // Folds two exports into one entry; the result is that of whichever call was made.
    d.showProgress = [](bool visible) {
        return visible ? setProgressVisible() : setProgressInvisible();
    };
    d.initStatusViewer = initStatusViewerDLL;
    d.doneStatusViewer = doneStatusViewerDLL;
    d.beginStatusAction = statusViewerBeginAction;
    d.endStatusAction = statusViewerEndAction;
    d.showStatusInfo = stsShowStatusInfoDialog;
    d.initOkCancelDialog = initOkCancelDialogDLL;
    d.callOkCancelDialog = callOkCancelDialog;
    d.doneOkCancelDialog = doneOkCancelDialogDLL;
    d.initPcConfigDialog = initPcConfigDialogDLL;
    d.callPcConfigDialog = callPcConfigDialog;
    d.donePcConfigDialog = donePcConfigDialogDLL;
    d.initPreselectOfflineDialog = initPreselectOfflineDialogDLL;
    d.callPreselectOfflineDialog = callPreselectOfflineDialog;
    d.donePreselectOfflineDialog = donePreselectOfflineDialogDLL;
    // The export takes a short, so reload must fit that range to arrive unchanged.
    d.initLanguageDialog = [](int reload) {
        return initLanguageDialogDLL(static_cast<short>(reload));
    };
    d.callLanguageDialog = callLanguageDialog;
    d.doneLanguageDialog = doneLanguageDialogDLL;
    d.initAuthorityDialog = initAuthorityDialogDLL;
    d.doneAuthorityDialog = doneAuthorityDialogDLL;
    d.initPasswordDialog = initPasswordDialogDLL;
    d.donePasswordDialog = donePasswordDialogDLL;
    d.setPasswordWithSuperPassword = callVq4SetPWWithSPWDialog;
    // Covers the whole life of the dialog: the init call already returns the user's answer, so
    // there is no call* step and the caller must not release it again.
    d.sfSelectDialog = [](unsigned char* couples, int count) {
        // The export wants the address of an array pointer. A local copy serves for that, so the
        // caller's own pointer cannot be moved.
        unsigned char* array = couples;
        const int r = initVq4SfSelectDialogDLL(&array, count);
        // Runs whatever the answer was, negative results included. The answer is kept in r first,
        // so the result of the release cannot replace it.
        doneVq4SfSelectDialogDLL();
        return r;
    };
    // Only the low byte of kind is passed on, so 256 would arrive as 0. Unlike the couple
    // selection this leaves the dialog module open, and doneEchoDialog has to follow.
    d.echoDialog = [](int kind, const char* section) {
        return initVQ4EchoDialogDLL(static_cast<unsigned char>(kind), section);
    };
    d.doneEchoDialog = doneVQ4EchoDialogDLL;
    d.initChangedSfDialog = initVQ4ChangedSfDialogDLL;
    d.callChangedSfDialog = callVQ4ChangedSfDialogDLL;
    // Passes the address of the lambda's own parameter. The ticks come back through the array the
    // caller supplied, which must hold count elements.
    d.callCheckedChangedSfDialog = [](unsigned char* fields, int count) {
        return callVQ4CheckedChangedSfDialogDLL(&fields, count);
    };
    d.doneChangedSfDialog = doneVQ4ChangedSfDialogDLL;
    d.initNotSavedDialog = initNotSavedDialogDLL;
    // transfer and save are cut to one byte while connected stays an int. Plain 0 and 1 pass
    // unchanged, but a flag value such as 256 would turn into 0.
    d.callNotSavedDialog = [](const char* id, int transfer, int save, int connected) {
        return callNotSavedDialog(id, static_cast<unsigned char>(transfer),
                                  static_cast<unsigned char>(save), connected);
    };
    d.doneNotSavedDialog = doneNotSavedDialogDLL;
    d.initNotIdenticDialog = initNotIdenticDialogDLL;
    d.callNotIdenticDialog = callNotIdenticDialog;
    d.doneNotIdenticDialog = doneNotIdenticDialogDLL;
    d.initConfigDialog = initConfigDialogDLL;
    d.callConfigDialog = callConfigDialog;
    d.configDialogReturn = getConfigDialogReturn;
    d.doneConfigDialog = doneConfigDialogDLL;
    // This and formatParamReturn carry a host's answers back to the configuration dialog, whose
    // requests arrive through the two callbacks given to initConfigDialog.
    d.changeParamReturn = setConfigDialogChangeParamReturn;
    d.formatParamReturn = setConfigDialogFormatParamReturn;
    d.initContourDialog = initContourDialogDLL;
    d.callDefineContourDialog = callDefContourDialog;
    d.callCutContourDialog = callCutContourDialog;
    d.doneContourDialog = doneContourDialogDLL;
    d.printAreaDialog = showPrintPADialog;
    // The init export takes all the teach-in parameters and gives the answer, so this area has no
    // call* entry, only the matching release.
    d.teachInDialog = initVq4TeachInDialogDLL;
    d.doneTeachInDialog = doneVq4TeachInDialogDLL;
    d.initDiagnosisDialog = initDiagnosisDialogDLL;
    d.callDiagnosisDialog = callDiagnosisDialog;
    d.doneDiagnosisDialog = doneDiagnosisDialogDLL;
    d.initErrorListDialog = initErrorListDialogDLL;
    d.callErrorListDialog = callErrorListDialog;
    d.doneErrorListDialog = doneErrorListDialogDLL;
    d.errorHandlerDialog = errShowErrorHandlerDialog;
    d.initVersionDialog = initVersionDialogDLL;
    d.callVersionDialog = callVersionDialog;
    d.doneVersionDialog = doneVersionDialogDLL;
    return d;
}

}  // namespace library
