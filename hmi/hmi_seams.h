#pragma once
// The places where the operator program meets the library's answers and the operator's
// windows that tests must be able to script: the status and authority queries behind menus
// and toolbars, the question boxes and dialogs, the single-instance check and a few hooks into
// the start-up. By default each entry calls the exported function (or answers as a failed call
// while its module is not available); tests replace entries and put them back with
// hmiRestoreLibrary().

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
    // language dialog
    std::function<int(int reload)> initLanguageDialog;
    std::function<int()> callLanguageDialog;
    std::function<int()> doneLanguageDialog;
    // login and password change
    std::function<int()> initAuthorityDialog;
    std::function<int()> doneAuthorityDialog;
    std::function<int()> initPasswordDialog;
    std::function<int()> donePasswordDialog;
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
};

HmiHooks& hmiHooks();
void hmiRestoreHooks();
