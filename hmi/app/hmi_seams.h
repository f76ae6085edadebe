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

    // ---- configuration transfer: store, files, change states and the questions around them
    std::function<int()> cfgStore;
    std::function<int(const unsigned char* fields, unsigned short count)> cfgStoreCheckedSF;
    std::function<int(int answer)> cfgSetConfirmation;
    std::function<int(const char* path)> cfgLoadFromFile;
    std::function<int(const char* path)> cfgStoreToFile;
    std::function<int()> cfgLoadOld;
    // change states: 1 changed, 0 not
    std::function<int()> cfgChangedVsDevice;
    std::function<int()> cfgChangedVsFile;
    std::function<int()> cfgDataFromFile;
    std::function<int()> cfgSkDataNotStored;
    std::function<int()> cfgNskDataNotStored;
    std::function<int()> cfgVoteOut;
    std::function<void()> cfgSetVoteOut;
    std::function<int()> cfgValid;  // 1 valid; else the library asked: 2 load a file, 0 no
    // file dialogs of the library: the chosen path, empty when cancelled
    std::function<std::string(const char* titleId, const char* extensionId, const char* dir)>
        openFileDialog;
    std::function<std::string(const char* titleId, const char* extensionId, const char* dir)>
        saveFileDialog;
    // progress window
    std::function<int(const char* actionId)> initProgress;
    std::function<int(int percent)> setProgress;
    std::function<int()> doneProgress;
    std::function<int(bool visible)> showProgress;
    std::function<int(unsigned int ms)> sleep;
    // echo of the safety data: 1 accepted, 0 not, negative not shown; then closed
    std::function<int(int kind, const char* section)> echoDialog;
    std::function<int()> doneEchoDialog;
    // echo panel of one field: 1 accepted, 0 refused, negative not shown
    std::function<int(int field)> echoPanel;
    // changed-field check list: 1 confirmed with the ticks in `fields`
    std::function<int()> initChangedSfDialog;
    std::function<int(unsigned char* fields, int count)> callCheckedChangedSfDialog;
    std::function<int()> doneChangedSfDialog;
    // not-saved and not-identical questions
    std::function<int()> initNotSavedDialog;
    std::function<int(const char* messageId, int transfer, int save, int connected)>
        callNotSavedDialog;
    std::function<int()> doneNotSavedDialog;
    std::function<int()> initNotIdenticDialog;
    std::function<int()> callNotIdenticDialog;
    std::function<int()> doneNotIdenticDialog;
    // configuration dialogs (parameter tree, assistant, print)
    std::function<int(int mode)> initConfigDialog;
    std::function<int(int mode)> callConfigDialog;
    std::function<int(int* result, int mode)> configDialogReturn;
    std::function<int()> doneConfigDialog;
    std::function<int(int answer)> changeParamReturn;
    std::function<int(int answer, const char* text)> formatParamReturn;
    // the scanner's echo (data set 4) of one field, read by the echo panel
    std::function<int(int field, std::uint32_t area)> echoContour;
    std::function<int(const char* name, char* buffer, int length)> echoParameter;
    std::function<int(int field, char* buffer, int length)> echoToleranceZone;
    std::function<int(const char* date, const char* time, char* buffer, int length)> dateText;
    std::function<int(const char* word, int field, char* buffer, int length)> switchStartText;
    std::function<int(const char* word, int field, char* buffer, int length)> switchToText;
    std::function<int()> maxPSFDistance;  // mm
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

// The application title (the scanner's name and description when connected, else the
// headline of the main panel) into title, asked on the long-call worker; empty on failure.
void hmiReadApplicationTitle(char* title, unsigned int length);
// Ends the measurement output the scanner was asked for on the protected-area sheet; on the
// long-call worker.
void hmiEndMeasurementOutput();
