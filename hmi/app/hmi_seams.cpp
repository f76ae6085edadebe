// Default entries of the seams: the exported functions of the library.

#include "app/hmi_seams.h"

#include <cstdio>
#include <set>
#include <string>
#include <type_traits>

#include "app/program_session.h"
#include "library/dll_exports.h"
#include "ui/ui.h"
#include "ui/ui_long_call.h"

namespace {

// The entries of the cyclic status processing and of the field display.
void addStatusLayer(HmiLibrary& lib) {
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
    lib.teachInRunning = [] { return static_cast<int>(cmdTeachInRunning()); };
    lib.startMeasurement = [] { return cmdStartReading(); };
    lib.stopMeasurement = [] { return cmdStopReading(); };
    lib.currentLevel = [] { return athGetCurrentLevel(); };
    lib.currentLevelName = [] {
        const char* text = nullptr;
        return athGetCurrentLevelDesc(&text) == 0 && text != nullptr ? std::string(text)
                                                                     : std::string();
    };
    lib.setAuthorityLevel = [](unsigned short level, const char* password) {
        return athSetNewAuthorityLevel(level, password);
    };
    lib.loadConfig = [] { return vqCfgLoad(); };
    lib.getContour = [](int field, std::uint32_t area) {
        return vqCfgGetContourParameter(field, area, 0);
    };
    lib.setContour = [](const char* name, int field, std::uint32_t area) {
        return vqCfgSetContourParameter(name, field, area, 0);
    };
    lib.sfName = [](int field) {
        const char* name = vqCalcSFName(field, 1, "");
        return std::string(name != nullptr ? name : "");
    };
    lib.cfgDataValid = [] { return vqCfgIsDataValid(); };
    lib.compareVQID = [] { return vqDgnCompareVQID(); };
    lib.readSFDistances = [](unsigned short* minSF, unsigned short* maxPSF) {
        return vqReadSFDistanceValues(minSF, maxPSF);
    };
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
    lib.maxPsfFromInfoFile = [] { return mscGetMaxPsfDistanceFromInfoFile(); };
    lib.maxOsfFromInfoFile = [] { return mscGetMaxOsfDistanceFromInfoFile(); };
    lib.endStatusAction = [] { return statusViewerEndAction(); };
    lib.initOkCancelDialog = [] { return initOkCancelDialogDLL(); };
    lib.callOkCancelDialog = [](const char* message, const char* question) {
        return callOkCancelDialog(message, question);
    };
    lib.doneOkCancelDialog = [] { return doneOkCancelDialogDLL(); };
    lib.sfSelectDialog = [](unsigned char* couples, int count) {
        unsigned char* array = couples;
        const int r = initVq4SfSelectDialogDLL(&array, count);
        doneVq4SfSelectDialogDLL();
        return r;
    };
}

// The host's parameter functions in the form of the library's callback type.
template <class R, class A, class B, class C>
A hostFunctionType(R (*)(A, B, C));
using ConfigHostFunction = decltype(hostFunctionType(&initConfigDialogDLL));

// The library never calls them: without a record they only give the answer.
template <class F = ConfigHostFunction>
F changeHost() {
    if constexpr (std::is_invocable_v<F>)
        return [] { session().pages.configuration->changeParam(); };
    else
        return [](auto*) { session().pages.configuration->changeParam(); };
}
template <class F = ConfigHostFunction>
F formatHost() {
    if constexpr (std::is_invocable_v<F>)
        return [] { session().pages.configuration->formatParam(); };
    else
        return [](auto*) { session().pages.configuration->formatParam(); };
}

// A path chosen in a file dialog of the library, empty when cancelled.
std::string chosen(const char* path) {
    return path != nullptr ? std::string(path) : std::string();
}

// The entries of the configuration transfer and of the questions around it.
void addTransferLayer(HmiLibrary& lib) {
    lib.cfgStore = [] { return vqCfgStore(); };
    lib.cfgStoreCheckedSF = [](const unsigned char* fields, unsigned short count) {
        return vqCfgStoreCheckedSF(fields, count);
    };
    lib.cfgSetConfirmation = [](int answer) { return vqCfgSetConfirmation(answer); };
    lib.cfgLoadFromFile = [](const char* path) { return vqCfgLoadConfigDataFromFile(path); };
    lib.cfgStoreToFile = [](const char* path) { return vqCfgStoreConfigDataToFile(path); };
    lib.cfgLoadOld = [] { return vqCfgLoadOldConfigData(); };
    lib.cfgChangedVsDevice = [] {
        unsigned char changed = 0;
        return vqCfgHasConfigChangedVsDevice(&changed) < 0 ? 0 : static_cast<int>(changed != 0);
    };
    lib.cfgChangedVsFile = [] {
        unsigned char changed = 0;
        return vqCfgHasConfigChangedVsFile(&changed) < 0 ? 0 : static_cast<int>(changed != 0);
    };
    lib.cfgDataFromFile = [] { return vqCfgDataFromFile(); };
    lib.cfgSkDataNotStored = [] { return vqCfgIsSKDataNotStored(); };
    lib.cfgNskDataNotStored = [] { return vqCfgIsNSKDataNotStored(); };
    lib.cfgVoteOut = [] { return vqCfgGetVoteOutNotSavedDialog(); };
    lib.cfgSetVoteOut = [] { vqCfgSetVoteOutNotSavedDialog(); };
    lib.cfgValid = [] { return vqCfgValid(); };
    lib.echoContour = [](int field, std::uint32_t area) {
        return vqCfgGetContourParameter(field, area, 4);
    };
    lib.echoParameter = [](const char* name, char* buffer, int length) {
        return vqCfgGetParameter(name, buffer, length, 4);
    };
    lib.echoToleranceZone = [](int field, char* buffer, int length) {
        return vqCfgGetSFToleranceZone(static_cast<unsigned short>(field), buffer, length, 4);
    };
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
    lib.openFileDialog = [](const char* title, const char* extension, const char* dir) {
        return chosen(mscOpenFileDialog(title, extension, dir));
    };
    lib.saveFileDialog = [](const char* title, const char* extension, const char* dir) {
        return chosen(mscSaveFileDialog(title, extension, dir));
    };
    lib.initProgress = [](const char* action) { return initProgressDialogDLL(action); };
    lib.setProgress = [](int percent) { return setProgressStatus(percent); };
    lib.doneProgress = [] { return doneProgressDialogDLL(); };
    lib.showProgress = [](bool visible) {
        return visible ? setProgressVisible() : setProgressInvisible();
    };
    lib.sleep = [](unsigned int ms) { return mscSleep(ms); };
    lib.maxPSFDistance = [] { return stsGetMaxPSFDistance(); };
    lib.echoPanel = [](int field) {
        return session().pages.configuration->showEchoPanel(static_cast<unsigned short>(field));
    };
    lib.echoDialog = [](int kind, const char* section) {
        return initVQ4EchoDialogDLL(static_cast<unsigned char>(kind), section);
    };
    lib.doneEchoDialog = [] { return doneVQ4EchoDialogDLL(); };
    lib.initChangedSfDialog = [] { return initVQ4ChangedSfDialogDLL(); };
    lib.callCheckedChangedSfDialog = [](unsigned char* fields, int count) {
        return callVQ4CheckedChangedSfDialogDLL(&fields, count);
    };
    lib.doneChangedSfDialog = [] { return doneVQ4ChangedSfDialogDLL(); };
    lib.initNotSavedDialog = [] { return initNotSavedDialogDLL(); };
    lib.callNotSavedDialog = [](const char* id, int transfer, int save, int connected) {
        return callNotSavedDialog(id, static_cast<unsigned char>(transfer),
                                  static_cast<unsigned char>(save), connected);
    };
    lib.doneNotSavedDialog = [] { return doneNotSavedDialogDLL(); };
    lib.initNotIdenticDialog = [] { return initNotIdenticDialogDLL(); };
    lib.callNotIdenticDialog = [] { return callNotIdenticDialog(); };
    lib.doneNotIdenticDialog = [] { return doneNotIdenticDialogDLL(); };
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
}

HmiLibrary defaultLibrary() {
    HmiLibrary lib;
    lib.checkAction = [](const char* action) { return athCheckAction(action); };
    lib.isConnect = [] { return stsIsConnect(); };
    lib.vqType = [] { return stsGetVQType(); };
    lib.refcontAvailable = [] { return stsIsRefcontAvailable(); };
    lib.nrOfProtectedAreas = [] { return stsGetNrOfProtectedAreas(); };
    lib.confirmDialog = [](const char* headline, const char* text) {
        return mscConfirmDialog(headline, text);
    };
    lib.initPcConfigDialog = [](int port, int baud, int type) {
        return initPcConfigDialogDLL(port, baud, type);
    };
    lib.callPcConfigDialog = [](int* port, int* baud, int* type) {
        return callPcConfigDialog(port, baud, type);
    };
    lib.donePcConfigDialog = [] { return donePcConfigDialogDLL(); };
    lib.portFailureText = [](int port) {
        char text[512] = "";
        return getPcConfigPortFailureText(port, text, sizeof text) >= 0 ? std::string(text)
                                                                        : std::string();
    };
    lib.initPreselectOfflineDialog = [] { return initPreselectOfflineDialogDLL(); };
    lib.callPreselectOfflineDialog = [] { return callPreselectOfflineDialog(); };
    lib.donePreselectOfflineDialog = [] { return donePreselectOfflineDialogDLL(); };
    lib.setCommParameter = [](unsigned char port, int baud, int type) {
        return ptkSetCommParameter(port, baud, type);
    };
    lib.initLanguageDialog = [](int reload) { return initLanguageDialogDLL(reload); };
    lib.callLanguageDialog = [] { return callLanguageDialog(); };
    lib.doneLanguageDialog = [] { return doneLanguageDialogDLL(); };
    lib.initAuthorityDialog = [] { return initAuthorityDialogDLL(); };
    lib.doneAuthorityDialog = [] { return doneAuthorityDialogDLL(); };
    lib.initPasswordDialog = [] { return initPasswordDialogDLL(); };
    lib.donePasswordDialog = [] { return donePasswordDialogDLL(); };
    addStatusLayer(lib);
    addTransferLayer(lib);
    return lib;
}

HmiHooks defaultHooks() {
    HmiHooks hooks;
    hooks.duplicateInstance = [](const char* name) {
        // A restart pass asks again: the name this process holds already is no other instance.
        static std::set<std::string> held;
        if (held.count(name) != 0) return 0;
        long other = 0;
        const int r = uiCheckForDuplicateInstance(name, &other);
        if (r == 0) held.insert(name);
        // The running instance may be on another display: say why this start ends at once.
        if (r == 1)
            std::fprintf(stderr,
                         "The VQ4 configuration program already runs (process %ld); it was "
                         "asked to come to the front.\n",
                         other);
        return r;
    };
    return hooks;
}

}  // namespace

HmiLibrary& hmiLibrary() {
    static HmiLibrary lib = defaultLibrary();
    return lib;
}

void hmiRestoreLibrary() {
    hmiLibrary() = defaultLibrary();
}

HmiHooks& hmiHooks() {
    static HmiHooks hooks = defaultHooks();
    return hooks;
}

void hmiRestoreHooks() {
    hmiHooks() = defaultHooks();
}

void hmiReadApplicationTitle(char* title, unsigned int length) {
    if (title == nullptr || length == 0) return;
    title[0] = 0;
    if (uiRunLongCall([title, length] { return hmiLibrary().applicationTitle(title, length); }) < 0)
        title[0] = 0;
}

void hmiEndMeasurementOutput() {
    uiRunLongCall([] { return hmiLibrary().setOutputParameter(0xFFFF, 0xFFFF, 0xFFFF); });
}
