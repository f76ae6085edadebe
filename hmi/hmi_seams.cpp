// Default entries of the seams: the exported functions of the library.

#include "hmi_seams.h"

#include <cstdio>
#include <set>
#include <string>
#include <type_traits>

#include "dll_exports.h"
#include "hmi_echo.h"
#include "ui/ui.h"
#include "vq_config.h"

namespace {

// The entries of the cyclic status processing and of the field display.
void addStatusLayer(HmiLibrary& lib) {
#if HMI_HAVE_STS
    // Each entry is a plain forwarder without captures, so the program calls the table and never
    // names the exported function itself. Only this branch refers to the sts functions; a build
    // with the switch off needs none of them at link time.
    lib.operationMode = [](char* text, unsigned short length) {
        return stsGetOperationMode(text, length);
    };
    lib.sfStatus = [](char* text, unsigned short length) {
        return stsGetVq4SfStatus(text, length);
    };
    lib.selectedSF = [](unsigned short* a, unsigned short* b) { return stsGetSelectedSF(a, b); };
    lib.action = [] { return stsAction(); };
    lib.displaySFArea = [] { return stsDisplaySFArea(); };
    lib.resetDisplaySFArea = [] { return stsResetDisplaySFArea(); };
    lib.configSource = [] { return stsConfigSource(); };
    lib.setDisplayMsg = [](int on) { return stsSetDisplayMsg(on); };
    lib.existMessageDialog = [] { return stsExistMessageDialog(); };
    lib.nrOfCouples = [] { return stsGetNrOfProtectedAreaCouples(); };
    lib.showStatusInfo = [](unsigned short* minSF, unsigned short* maxPSF, int withButtons) {
        return stsShowStatusInfoDialog(minSF, maxPSF, withButtons);
    };
#else
    // Without the status functions most entries answer -2, while action and nrOfCouples answer 0,
    // because their result is used as a value and not as a return code. The text and number
    // buffers are left untouched, so a caller has to look at the result before it reads them.
    lib.operationMode = [](char*, unsigned short) { return -2; };
    lib.sfStatus = [](char*, unsigned short) { return -2; };
    lib.selectedSF = [](unsigned short*, unsigned short*) { return -2; };
    lib.action = [] { return 0; };
    lib.displaySFArea = [] { return -2; };
    lib.resetDisplaySFArea = [] { return -2; };
    lib.configSource = [] { return -2; };
    lib.setDisplayMsg = [](int) { return -2; };
    lib.existMessageDialog = [] { return -2; };
    lib.nrOfCouples = [] { return 0; };
    lib.showStatusInfo = [](unsigned short*, unsigned short*, int) { return -2; };
#endif
#if HMI_HAVE_CMD_PROCESS
    // The cast brings the library's result to int, the type that the replacement below returns as
    // well.
    lib.teachInRunning = [] { return static_cast<int>(cmdTeachInRunning()); };
    lib.startMeasurement = [] { return cmdStartReading(); };
    lib.stopMeasurement = [] { return cmdStopReading(); };
#else
    lib.teachInRunning = [] { return 0; };
    lib.startMeasurement = [] { return 0; };
    lib.stopMeasurement = [] { return 0; };
#endif
#if HMI_HAVE_AUTHORITY
    lib.currentLevel = [] { return athGetCurrentLevel(); };
    lib.currentLevelName = [] {
        const char* text = nullptr;
        // The pointer is looked at only after a result of 0, and it is still checked for null,
        // since a std::string must not be built from a null pointer. The text is copied into the
        // returned string. A failed call and an empty name look the same to the caller.
        return athGetCurrentLevelDesc(&text) == 0 && text != nullptr ? std::string(text)
                                                                     : std::string();
    };
    lib.setAuthorityLevel = [](unsigned short level, const char* password) {
        return athSetNewAuthorityLevel(level, password);
    };
#else
    lib.currentLevel = [] { return -2; };
    lib.currentLevelName = [] { return std::string(); };
    lib.setAuthorityLevel = [](unsigned short, const char*) { return -2; };
#endif
#if HMI_HAVE_VQCFG
    lib.loadConfig = [] { return vqCfgLoad(); };
    // The last argument is 0 here, while echoContour in addTransferLayer calls the same function
    // with 4. The two entries differ in nothing else, so a change to one of these arguments
    // changes which data the caller gets.
    lib.getContour = [](int field, std::uint32_t area) {
        return vqCfgGetContourParameter(field, area, 0);
    };
    lib.setContour = [](const char* name, int field, std::uint32_t area) {
        return vqCfgSetContourParameter(name, field, area, 0);
    };
    // A null name becomes an empty string, so callers can use the result without a check of their
    // own. The replacement below gives the same empty string for each field.
    lib.sfName = [](int field) {
        const char* name = vqCalcSFName(field, 1, "");
        return std::string(name != nullptr ? name : "");
    };
    lib.cfgDataValid = [] { return vqCfgIsDataValid(); };
#else
    // Loading and the contour calls report -2, but cfgDataValid answers 0: it is a yes or no
    // question, and a negative value would count as true in a plain condition.
    lib.loadConfig = [] { return -2; };
    lib.getContour = [](int, std::uint32_t) { return -2; };
    lib.setContour = [](const char*, int, std::uint32_t) { return -2; };
    lib.sfName = [](int) { return std::string(); };
    lib.cfgDataValid = [] { return 0; };
#endif
#if HMI_HAVE_DIAGNOSIS
    // The result is handed on unchanged. The replacement below answers 0 and not -2, so a caller
    // that tests for a negative value sees no error from this entry when the diagnosis functions
    // are switched off.
    lib.compareVQID = [] { return vqDgnCompareVQID(); };
    lib.readSFDistances = [](unsigned short* minSF, unsigned short* maxPSF) {
        return vqReadSFDistanceValues(minSF, maxPSF);
    };
    // The library needs a place to write the value, but the entry has no parameter for it. The
    // local is dropped on return and just the return code reaches the caller.
    lib.refreshAdditionalFeature = [] {
        int value = 0;
        return vqDgnGetAdditionalFeatureAndSetStsInfo(&value);
    };
    lib.applicationTitle = [](char* buffer, unsigned int length) {
        return vqDgnGetApplicationTitle(buffer, length);
    };
    lib.setOutputParameter = [](int start, int stop, int resolution) {
        return vqDgnSetOutputParameter(start, stop, resolution);
    };
    lib.setMaxPSFDistance = [](int distance) { return vqDgnSetMaxPSFDistance(distance); };
    lib.setMaxOSFDistance = [](int distance) { return vqDgnSetMaxOSFDistance(distance); };
#else
    lib.compareVQID = [] { return 0; };
    lib.readSFDistances = [](unsigned short*, unsigned short*) { return -2; };
    lib.refreshAdditionalFeature = [] { return -2; };
    // Unlike the text entries of the status layer, this replacement ends the buffer, so a caller
    // that shows the title without testing the -2 prints an empty text. Null and length 0 are
    // checked first, as there is then no byte to write; length 1 is already enough for the
    // terminator.
    lib.applicationTitle = [](char* buffer, unsigned int length) {
        if (buffer != nullptr && length > 0) buffer[0] = 0;
        return -2;
    };
    lib.setOutputParameter = [](int, int, int) { return -2; };
    lib.setMaxPSFDistance = [](int) { return -2; };
    lib.setMaxOSFDistance = [](int) { return -2; };
#endif
    // These two entries stand outside the switches, so the msc functions are needed in each build
    // of the library.
    lib.maxPsfFromInfoFile = [] { return mscGetMaxPsfDistanceFromInfoFile(); };
    lib.maxOsfFromInfoFile = [] { return mscGetMaxOsfDistanceFromInfoFile(); };
#if HMI_HAVE_STATUS_VIEWER
    lib.endStatusAction = [] { return statusViewerEndAction(); };
#else
    lib.endStatusAction = [] { return 0; };
#endif
#if HMI_HAVE_OKCANCEL_DIALOG
    // The dialog entries come as init, call and done. The table keeps no state about them, so the
    // caller has to keep this order and pair a successful init with its done.
    lib.initOkCancelDialog = [] { return initOkCancelDialogDLL(); };
    lib.callOkCancelDialog = [](const char* message, const char* question) {
        return callOkCancelDialog(message, question);
    };
    lib.doneOkCancelDialog = [] { return doneOkCancelDialogDLL(); };
#else
    // A switched-off dialog fails with -1 at init and call, where the data layers mostly use -2.
    // Done answers 0, so a caller that tidies up after the failed init does not meet a second
    // error.
    lib.initOkCancelDialog = [] { return -1; };
    lib.callOkCancelDialog = [](const char*, const char*) { return -1; };
    lib.doneOkCancelDialog = [] { return 0; };
#endif
#if HMI_HAVE_SF_SELECT_DIALOG
    // This entry runs the whole life of the dialog in one call. The library takes the address of
    // the array pointer, so it gets that of a local copy: a changed pointer stays here, while
    // bytes written through it land in the caller's array. The result is kept before the done
    // call, which runs whether init succeeded or not.
    lib.sfSelectDialog = [](unsigned char* couples, int count) {
        unsigned char* array = couples;
        const int r = initVq4SfSelectDialogDLL(&array, count);
        doneVq4SfSelectDialogDLL();
        return r;
    };
#else
    lib.sfSelectDialog = [](unsigned char*, int) { return -1; };
#endif
}

#if HMI_HAVE_CONFIG_DIALOG
// The host's parameter functions in the form of the library's callback type.
template <class R, class A, class B, class C>
A hostFunctionType(R (*)(A, B, C));
using ConfigHostFunction = decltype(hostFunctionType(&initConfigDialogDLL));

// The library never calls them: without a record they only give the answer.
template <class F = ConfigHostFunction>
F changeHost() {
    // The callback type is taken from the first parameter of initConfigDialogDLL, so the code fits
    // a header that declares it without parameters as well as one with a single pointer parameter.
    // F has to be a template parameter: only then is the branch that does not fit dropped instead
    // of compiled. Both lambdas return nothing, so the callback type has to return void.
    if constexpr (std::is_invocable_v<F>)
        return [] { funcChangeParam(); };
    else
        return [](auto*) { funcChangeParam(); };
}
// The default type is that of the first callback parameter, here too. The second parameter of
// initConfigDialogDLL must therefore accept the same type; if the two ever differ, this function
// needs a type of its own.
template <class F = ConfigHostFunction>
F formatHost() {
    if constexpr (std::is_invocable_v<F>)
        return [] { funcFormatParam(); };
    else
        return [](auto*) { funcFormatParam(); };
}
#endif

// A path chosen in a file dialog of the library, empty when cancelled.
std::string chosen(const char* path) {
    // The text is copied at once, so the caller does not depend on how long the library keeps its
    // buffer. The null check comes first because std::string cannot be built from null.
    return path != nullptr ? std::string(path) : std::string();
}

// The entries of the configuration transfer and of the questions around it.
void addTransferLayer(HmiLibrary& lib) {
#if HMI_HAVE_VQCFG
    lib.cfgStore = [] { return vqCfgStore(); };
    lib.cfgStoreCheckedSF = [](const unsigned char* fields, unsigned short count) {
        return vqCfgStoreCheckedSF(fields, count);
    };
    lib.cfgSetConfirmation = [](int answer) { return vqCfgSetConfirmation(answer); };
    lib.cfgLoadFromFile = [](const char* path) { return vqCfgLoadConfigDataFromFile(path); };
    lib.cfgStoreToFile = [](const char* path) { return vqCfgStoreConfigDataToFile(path); };
    lib.cfgLoadOld = [] { return vqCfgLoadOldConfigData(); };
    // The answer is folded to 0 or 1. A return of 0 with changed at 4 gives 1, and a negative
    // return gives 0 whatever changed holds. So 0 means either no difference or a comparison that
    // failed, and a caller cannot tell the two apart.
    lib.cfgChangedVsDevice = [] {
        unsigned char changed = 0;
        return vqCfgHasConfigChangedVsDevice(&changed) < 0 ? 0 : static_cast<int>(changed != 0);
    };
    // Same folding as for the device: a failed comparison with the file counts as unchanged.
    lib.cfgChangedVsFile = [] {
        unsigned char changed = 0;
        return vqCfgHasConfigChangedVsFile(&changed) < 0 ? 0 : static_cast<int>(changed != 0);
    };
    lib.cfgDataFromFile = [] { return vqCfgDataFromFile(); };
    lib.cfgSkDataNotStored = [] { return vqCfgIsSKDataNotStored(); };
    lib.cfgNskDataNotStored = [] { return vqCfgIsNSKDataNotStored(); };
    lib.cfgVoteOut = [] { return vqCfgGetVoteOutNotSavedDialog(); };
    // The entry has no result, so whatever the library call returns is not passed on.
    lib.cfgSetVoteOut = [] { vqCfgSetVoteOutNotSavedDialog(); };
    lib.cfgValid = [] { return vqCfgValid(); };
    // Reads through the same function as getContour, but with 4 as the last argument. The
    // parameter and tolerance zone entries below pass 4 too, so the three echo entries have to be
    // changed together.
    lib.echoContour = [](int field, std::uint32_t area) {
        return vqCfgGetContourParameter(field, area, 4);
    };
    lib.echoParameter = [](const char* name, char* buffer, int length) {
        return vqCfgGetParameter(name, buffer, length, 4);
    };
    // The field number is narrowed to unsigned short. It has to lie between 0 and 65535; with 16
    // bits 65537 would arrive as 1 and -1 as 65535.
    lib.echoToleranceZone = [](int field, char* buffer, int length) {
        return vqCfgGetSFToleranceZone(static_cast<unsigned short>(field), buffer, length, 4);
    };
    // The library wants the address of the buffer pointer. It gets the address of this lambda's
    // own parameter, so the caller sees what is written into its buffer, but not a pointer that
    // was set to another place. The two switch texts below work the same way.
    lib.dateText = [](const char* date, const char* time, char* buffer, int length) {
        return vqCfgCreateVQ4DateString(date, time, &buffer, length);
    };
    lib.switchStartText = [](const char* word, int field, char* buffer, int length) {
        return vqCfgCreateVQ4SwitchStartString(word, static_cast<unsigned short>(field), &buffer,
                                               length);
    };
    lib.switchToText = [](const char* word, int field, char* buffer, int length) {
        return vqCfgCreateVQ4SwitchToString(word, static_cast<unsigned short>(field), &buffer,
                                            length);
    };
#else
    lib.cfgStore = [] { return -2; };
    lib.cfgStoreCheckedSF = [](const unsigned char*, unsigned short) { return -2; };
    lib.cfgSetConfirmation = [](int) { return -2; };
    lib.cfgLoadFromFile = [](const char*) { return -2; };
    lib.cfgStoreToFile = [](const char*) { return -2; };
    lib.cfgLoadOld = [] { return -2; };
    lib.cfgChangedVsDevice = [] { return 0; };
    lib.cfgChangedVsFile = [] { return 0; };
    lib.cfgDataFromFile = [] { return 0; };
    lib.cfgSkDataNotStored = [] { return 0; };
    lib.cfgNskDataNotStored = [] { return 0; };
    lib.cfgVoteOut = [] { return 0; };
    lib.cfgSetVoteOut = [] {};
    lib.cfgValid = [] { return 0; };
    // The contour entry answers -2, but echoParameter and echoToleranceZone answer 0. None of the
    // replacements writes to its buffer, so a caller that shows the text anyway has to fill the
    // buffer beforehand.
    lib.echoContour = [](int, std::uint32_t) { return -2; };
    lib.echoParameter = [](const char*, char*, int) { return 0; };
    lib.echoToleranceZone = [](int, char*, int) { return 0; };
    lib.dateText = [](const char*, const char*, char*, int) { return -2; };
    lib.switchStartText = [](const char*, int, char*, int) { return -2; };
    lib.switchToText = [](const char*, int, char*, int) { return -2; };
#endif
    // Both file dialogs return their path through chosen, so an empty string is the single sign
    // that there is no file to work with.
    lib.openFileDialog = [](const char* title, const char* extension, const char* dir) {
        return chosen(mscOpenFileDialog(title, extension, dir));
    };
    lib.saveFileDialog = [](const char* title, const char* extension, const char* dir) {
        return chosen(mscSaveFileDialog(title, extension, dir));
    };
#if HMI_HAVE_PROGRESS_DIALOG
    lib.initProgress = [](const char* action) { return initProgressDialogDLL(action); };
    lib.setProgress = [](int percent) { return setProgressStatus(percent); };
    lib.doneProgress = [] { return doneProgressDialogDLL(); };
    // Two library functions share one entry, and the flag picks between them. The result is that
    // of the one that was called.
    lib.showProgress = [](bool visible) {
        return visible ? setProgressVisible() : setProgressInvisible();
    };
#else
    lib.initProgress = [](const char*) { return -1; };
    lib.setProgress = [](int) { return -1; };
    lib.doneProgress = [] { return 0; };
    lib.showProgress = [](bool) { return -1; };
#endif
    lib.sleep = [](unsigned int ms) { return mscSleep(ms); };
#if HMI_HAVE_STS
    // This entry depends on the status switch, not on the configuration switch that governs the
    // start of this function. With the switch off the distance is 0, which a caller cannot tell
    // from a real 0.
    lib.maxPSFDistance = [] { return stsGetMaxPSFDistance(); };
#else
    lib.maxPSFDistance = [] { return 0; };
#endif
    lib.echoPanel = [](int field) {
        return funcShowVQ4EchoPanel(static_cast<unsigned short>(field));
    };
#if HMI_HAVE_ECHO_DIALOG
    // The kind is narrowed to unsigned char, so it has to fit into 0 to 255; 256 would arrive as
    // 0.
    lib.echoDialog = [](int kind, const char* section) {
        return initVQ4EchoDialogDLL(static_cast<unsigned char>(kind), section);
    };
    lib.doneEchoDialog = [] { return doneVQ4EchoDialogDLL(); };
#else
    lib.echoDialog = [](int, const char*) { return -1; };
    lib.doneEchoDialog = [] { return 0; };
#endif
#if HMI_HAVE_CHANGED_SF_DIALOG
    lib.initChangedSfDialog = [] { return initVQ4ChangedSfDialogDLL(); };
    // The library gets the address of the local parameter, so the caller's own pointer cannot be
    // changed. Marks written into the array itself do reach the caller, which has to provide at
    // least count bytes.
    lib.callCheckedChangedSfDialog = [](unsigned char* fields, int count) {
        return callVQ4CheckedChangedSfDialogDLL(&fields, count);
    };
    lib.doneChangedSfDialog = [] { return doneVQ4ChangedSfDialogDLL(); };
#else
    lib.initChangedSfDialog = [] { return -1; };
    lib.callCheckedChangedSfDialog = [](unsigned char*, int) { return -1; };
    lib.doneChangedSfDialog = [] { return 0; };
#endif
#if HMI_HAVE_NOT_SAVED_DIALOG
    lib.initNotSavedDialog = [] { return initNotSavedDialogDLL(); };
    // Transfer and save are narrowed to unsigned char, while connected stays an int. The two flags
    // should be passed as 0 or 1: a value such as 256 is true as an int but turns into 0 here.
    lib.callNotSavedDialog = [](const char* id, int transfer, int save, int connected) {
        return callNotSavedDialog(id, static_cast<unsigned char>(transfer),
                                  static_cast<unsigned char>(save), connected);
    };
    lib.doneNotSavedDialog = [] { return doneNotSavedDialogDLL(); };
#else
    lib.initNotSavedDialog = [] { return -1; };
    lib.callNotSavedDialog = [](const char*, int, int, int) { return -1; };
    lib.doneNotSavedDialog = [] { return 0; };
#endif
#if HMI_HAVE_NOT_IDENTIC_DIALOG
    lib.initNotIdenticDialog = [] { return initNotIdenticDialogDLL(); };
    lib.callNotIdenticDialog = [] { return callNotIdenticDialog(); };
    lib.doneNotIdenticDialog = [] { return doneNotIdenticDialogDLL(); };
#else
    lib.initNotIdenticDialog = [] { return -1; };
    lib.callNotIdenticDialog = [] { return -1; };
    lib.doneNotIdenticDialog = [] { return 0; };
#endif
#if HMI_HAVE_CONFIG_DIALOG
    // Both host callbacks are handed over at init, so they are in place before callConfigDialog
    // can run. Their answers go back through changeParamReturn and formatParamReturn.
    lib.initConfigDialog = [](int mode) {
        return initConfigDialogDLL(changeHost(), formatHost(), mode);
    };
    lib.callConfigDialog = [](int mode) { return callConfigDialog(mode); };
    lib.configDialogReturn = [](int* result, int mode) {
        return getConfigDialogReturn(result, mode);
    };
    lib.doneConfigDialog = [] { return doneConfigDialogDLL(); };
    lib.changeParamReturn = [](int answer) { return setConfigDialogChangeParamReturn(answer); };
    lib.formatParamReturn = [](int answer, const char* text) {
        return setConfigDialogFormatParamReturn(answer, text);
    };
#else
    lib.initConfigDialog = [](int) { return -1; };
    lib.callConfigDialog = [](int) { return -1; };
    // The result pointer is not written here, so a caller must test for -1 before it reads the
    // value or set it to a default first.
    lib.configDialogReturn = [](int*, int) { return -1; };
    lib.doneConfigDialog = [] { return 0; };
    lib.changeParamReturn = [](int) { return -1; };
    lib.formatParamReturn = [](int, const char*) { return -1; };
#endif
}

// Builds a complete new table by value. Each switch fills the same entries in both of its
// branches, so an entry added to one branch needs its counterpart in the other; otherwise it stays
// as HmiLibrary initialises it when the switch is turned over.
HmiLibrary defaultLibrary() {
    HmiLibrary lib;
#if HMI_HAVE_AUTHORITY
    lib.checkAction = [](const char* action) { return athCheckAction(action); };
#else
    lib.checkAction = [](const char*) { return 0; };
#endif
#if HMI_HAVE_STS
    lib.isConnect = [] { return stsIsConnect(); };
    lib.vqType = [] { return stsGetVQType(); };
    lib.refcontAvailable = [] { return stsIsRefcontAvailable(); };
    lib.nrOfProtectedAreas = [] { return stsGetNrOfProtectedAreas(); };
#else
    lib.isConnect = [] { return 0; };
    // The neighbours answer 0, but the type is the fixed value 2. It is not an error code, so a
    // caller has to use isConnect and not the type to find out whether a device is there.
    lib.vqType = [] { return 2; };
    lib.refcontAvailable = [] { return 0; };
    lib.nrOfProtectedAreas = [] { return 0; };
#endif
    lib.confirmDialog = [](const char* headline, const char* text) {
        return mscConfirmDialog(headline, text);
    };
#if HMI_HAVE_PCCONFIG_DIALOG
    lib.initPcConfigDialog = [](int port, int baud, int type) {
        return initPcConfigDialogDLL(port, baud, type);
    };
    lib.callPcConfigDialog = [](int* port, int* baud, int* type) {
        return callPcConfigDialog(port, baud, type);
    };
    lib.donePcConfigDialog = [] { return donePcConfigDialogDLL(); };
    // The array starts out empty, so a call that succeeds without writing gives an empty string,
    // as a negative result does. The size comes from sizeof and is right only as long as text is
    // an array; for a pointer it would be the size of the pointer.
    lib.portFailureText = [](int port) {
        char text[512] = "";
        return getPcConfigPortFailureText(port, text, sizeof text) >= 0 ? std::string(text)
                                                                        : std::string();
    };
#else
    // The three pointers are not written when the dialog is switched off, so port, baud and type
    // keep what the caller put in.
    lib.initPcConfigDialog = [](int, int, int) { return -1; };
    lib.callPcConfigDialog = [](int*, int*, int*) { return -1; };
    lib.donePcConfigDialog = [] { return 0; };
    lib.portFailureText = [](int) { return std::string(); };
#endif
#if HMI_HAVE_PRESELECT_OFFLINE_DIALOG
    lib.initPreselectOfflineDialog = [] { return initPreselectOfflineDialogDLL(); };
    lib.callPreselectOfflineDialog = [] { return callPreselectOfflineDialog(); };
    lib.donePreselectOfflineDialog = [] { return donePreselectOfflineDialogDLL(); };
#else
    lib.initPreselectOfflineDialog = [] { return -1; };
    lib.callPreselectOfflineDialog = [] { return -1; };
    lib.donePreselectOfflineDialog = [] { return 0; };
#endif
    lib.setCommParameter = [](unsigned char port, int baud, int type) {
        return ptkSetCommParameter(port, baud, type);
    };
#if HMI_HAVE_LANGUAGE_DIALOG
    lib.initLanguageDialog = [](int reload) { return initLanguageDialogDLL(reload); };
    lib.callLanguageDialog = [] { return callLanguageDialog(); };
    lib.doneLanguageDialog = [] { return doneLanguageDialogDLL(); };
#else
    lib.initLanguageDialog = [](int) { return -1; };
    lib.callLanguageDialog = [] { return -1; };
    lib.doneLanguageDialog = [] { return 0; };
#endif
#if HMI_HAVE_AUTHORITY_DIALOG
    lib.initAuthorityDialog = [] { return initAuthorityDialogDLL(); };
    lib.doneAuthorityDialog = [] { return doneAuthorityDialogDLL(); };
#else
    lib.initAuthorityDialog = [] { return -1; };
    lib.doneAuthorityDialog = [] { return 0; };
#endif
#if HMI_HAVE_PASSWORD_DIALOG
    lib.initPasswordDialog = [] { return initPasswordDialogDLL(); };
    lib.donePasswordDialog = [] { return donePasswordDialogDLL(); };
#else
    lib.initPasswordDialog = [] { return -1; };
    lib.donePasswordDialog = [] { return 0; };
#endif
    // Both layers write into this same table. They set different entries from each other and from
    // those above, so their order does not matter; an entry set twice would take the later value.
    addStatusLayer(lib);
    addTransferLayer(lib);
    return lib;
}

// One hook is set here; what else HmiHooks holds keeps its own initial value.
HmiHooks defaultHooks() {
    HmiHooks hooks;
    hooks.duplicateInstance = [](const char* name) {
        // A restart pass asks again: the name this process holds already is no other instance.
        static std::set<std::string> held;
        // The set is static, so it lasts for the whole process and is shared by all copies of this
        // hook. A name is held from its first successful check: the first call gives 0 and stores
        // it, the second gives 0 without asking the library again. The name is turned into a
        // std::string, so it must not be null.
        if (held.count(name) != 0) return 0;
        long other = 0;
        const int r = uiCheckForDuplicateInstance(name, &other);
        // Only a result of 0 is remembered. After any other result the next call asks the library
        // again, so a name that was taken can still be won later.
        if (r == 0) held.insert(name);
        // The running instance may be on another display: say why this start ends at once.
        if (r == 1)
            std::fprintf(stderr,
                         "The VQ4 configuration program already runs (process %ld); it was "
                         "asked to come to the front.\n",
                         other);
        // The caller gets the library's result unchanged. Values other than 0 and 1 are passed on
        // without a message, so the caller has to deal with them.
        return r;
    };
    return hooks;
}

}  // namespace

// The table is built on the first call and then lives in one place. The reference is not const, so
// a caller can replace single entries, and later calls through this function see the replacement.
HmiLibrary& hmiLibrary() {
    static HmiLibrary lib = defaultLibrary();
    return lib;
}

void hmiRestoreLibrary() {
    // The new table is assigned into the existing object, so references obtained earlier stay
    // valid and see the default entries again. Replaced entries are lost as a whole; there is no
    // restoring of a single one.
    hmiLibrary() = defaultLibrary();
}

HmiHooks& hmiHooks() {
    // Kept like the library table: built on first use, one object for the process, and open to
    // replacement through the reference.
    static HmiHooks hooks = defaultHooks();
    return hooks;
}

void hmiRestoreHooks() {
    // Puts the default hook back but does not empty its set of held names, which belongs to the
    // function and not to the HmiHooks object. A name this process already holds still gives 0
    // after a restore.
    hmiHooks() = defaultHooks();
}
