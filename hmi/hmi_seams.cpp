// Default entries of the seams: the exported functions of the library.

#include "hmi_seams.h"

#include <cstdio>
#include <set>
#include <string>

#include "dll_exports.h"
#include "ui/ui.h"

namespace {

// The entries of the cyclic status processing and of the field display.
void addStatusLayer(HmiLibrary& lib) {
#if HMI_HAVE_STS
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
#else
    lib.loadConfig = [] { return -2; };
    lib.getContour = [](int, std::uint32_t) { return -2; };
    lib.setContour = [](const char*, int, std::uint32_t) { return -2; };
    lib.sfName = [](int) { return std::string(); };
    lib.cfgDataValid = [] { return 0; };
#endif
#if HMI_HAVE_DIAGNOSIS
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
#else
    lib.compareVQID = [] { return 0; };
    lib.readSFDistances = [](unsigned short*, unsigned short*) { return -2; };
    lib.refreshAdditionalFeature = [] { return -2; };
    lib.applicationTitle = [](char* buffer, unsigned int length) {
        if (buffer != nullptr && length > 0) buffer[0] = 0;
        return -2;
    };
    lib.setOutputParameter = [](int, int, int) { return -2; };
    lib.setMaxPSFDistance = [](int) { return -2; };
    lib.setMaxOSFDistance = [](int) { return -2; };
#endif
    lib.maxPsfFromInfoFile = [] { return mscGetMaxPsfDistanceFromInfoFile(); };
    lib.maxOsfFromInfoFile = [] { return mscGetMaxOsfDistanceFromInfoFile(); };
#if HMI_HAVE_STATUS_VIEWER
    lib.endStatusAction = [] { return statusViewerEndAction(); };
#else
    lib.endStatusAction = [] { return 0; };
#endif
#if HMI_HAVE_OKCANCEL_DIALOG
    lib.initOkCancelDialog = [] { return initOkCancelDialogDLL(); };
    lib.callOkCancelDialog = [](const char* message, const char* question) {
        return callOkCancelDialog(message, question);
    };
    lib.doneOkCancelDialog = [] { return doneOkCancelDialogDLL(); };
#else
    lib.initOkCancelDialog = [] { return -1; };
    lib.callOkCancelDialog = [](const char*, const char*) { return -1; };
    lib.doneOkCancelDialog = [] { return 0; };
#endif
#if HMI_HAVE_SF_SELECT_DIALOG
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
    lib.portFailureText = [](int port) {
        char text[512] = "";
        return getPcConfigPortFailureText(port, text, sizeof text) >= 0 ? std::string(text)
                                                                        : std::string();
    };
#else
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
    addStatusLayer(lib);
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
