#pragma once
// The places where the operator program meets the library's answers and the operator's
// windows that tests must be able to script: the status and authority queries behind menus
// and toolbars, the question boxes and dialogs, the single-instance check and a few hooks into
// the start-up. By default each entry calls the exported function (or answers as a failed call
// while its module is not available); tests replace entries and put them back with
// hmiRestoreLibrary().

#include <cstdint>
#include <functional>
#include <string>

struct HmiLibrary {
    // authority: 1 allowed, else refused
    std::function<int(const char* action)> checkAction;
    // status model
    std::function<int()> isConnect;
    std::function<int()> vqType;
    std::function<int()> refcontAvailable;
    std::function<int()> nrOfProtectedAreas;
    // the library's yes/no question: 1 yes, 0 no
    std::function<int(const char* headline, const char* text)> confirmDialog;
    // PC communication settings dialog
    std::function<int(int port, int baudRate, int lineType)> initPcConfigDialog;
    std::function<int(int* port, int* baudRate, int* lineType)> callPcConfigDialog;
    std::function<int()> donePcConfigDialog;
    std::function<int(unsigned char port, int baudRate, int lineType)> setCommParameter;
    // why a serial port cannot be opened: "COM n: device: reason", empty when unknown
    std::function<std::string(int port)> portFailureText;
    // offline device-type choice
    std::function<int()> initPreselectOfflineDialog;
    std::function<int()> callPreselectOfflineDialog;
    std::function<int()> donePreselectOfflineDialog;
    // language dialog
    std::function<int(int reload)> initLanguageDialog;
    std::function<int()> callLanguageDialog;
    std::function<int()> doneLanguageDialog;
    // login and password change
    std::function<int()> initAuthorityDialog;
    std::function<int()> doneAuthorityDialog;
    std::function<int()> initPasswordDialog;
    std::function<int()> donePasswordDialog;

    // ---- what the cyclic status processing asks on every tick and on the transitions ----
    // status model (texts into the caller's buffer, results as the sts* functions)
    std::function<int(char* text, unsigned short length)> operationMode;
    std::function<int(char* text, unsigned short length)> sfStatus;
    std::function<int(unsigned short* field1, unsigned short* field2)> selectedSF;
    std::function<int()> action;  // 1 while a long action of the library runs
    std::function<int()> displaySFArea;
    std::function<int()> resetDisplaySFArea;
    std::function<int()> configSource;
    std::function<int(int on)> setDisplayMsg;
    std::function<int()> existMessageDialog;
    std::function<int()> nrOfCouples;
    std::function<int()> teachInRunning;
    // the measurement stream on and off
    std::function<int()> startMeasurement;
    std::function<int()> stopMeasurement;
    // authority
    std::function<int()> currentLevel;
    std::function<std::string()> currentLevelName;
    std::function<int(unsigned short level, const char* password)> setAuthorityLevel;
    // the scanner (long calls)
    std::function<int()> loadConfig;
    std::function<int(unsigned short* minSF, unsigned short* maxPSF, int withButtons)>
        showStatusInfo;
    std::function<int()> compareVQID;
    std::function<int(unsigned short* minSF, unsigned short* maxPSF)> readSFDistances;
    std::function<int()> refreshAdditionalFeature;
    std::function<int(char* buffer, unsigned int length)> applicationTitle;
    std::function<int(int start, int stop, int resolution)> setOutputParameter;
    // distance limits passed on to the status model, and those of the device info file
    std::function<int(int distance)> setMaxPSFDistance;
    std::function<int(int distance)> setMaxOSFDistance;
    std::function<int()> maxPsfFromInfoFile;
    std::function<int()> maxOsfFromInfoFile;
    // library windows
    std::function<int()> endStatusAction;
    std::function<int()> initOkCancelDialog;
    std::function<int(const char* messageId, const char* questionId)> callOkCancelDialog;
    std::function<int()> doneOkCancelDialog;
    // couple selection: the 7 choices in and out; 1 accepted, 0 not, negative failure
    std::function<int(unsigned char* couples, int count)> sfSelectDialog;

    // ---- protective fields in the configuration (actual data set) ----
    std::function<int(int field, std::uint32_t area)> getContour;
    std::function<int(const char* name, int field, std::uint32_t area)> setContour;
    std::function<std::string(int field)> sfName;  // name with array index, no suffix
    std::function<int()> cfgDataValid;
};

HmiLibrary& hmiLibrary();
void hmiRestoreLibrary();

struct HmiHooks {
    // Name under which the program registers as the one instance of the user.
    std::string instanceName = "vq4_hmi";
    // 1 when another instance runs (it has been asked to come to the front), 0 when this is
    // the first one, negative when the check failed (the program then runs unguarded).
    std::function<int(const char* name)> duplicateInstance;
    // Runs inside the user-interface loop once the main panel has been shown and painted.
    std::function<void()> mainPanelShown;
    // Runs when a message panel has been shown (its handle), before the program waits for it.
    std::function<void(int panel)> messagePanelShown;
    // Pause after the message window was opened or closed by the status processing (seconds).
    double messageWindowDelay = 1.0;
};

HmiHooks& hmiHooks();
void hmiRestoreHooks();
