// Messages, status line, couple texts and the active field after set-up.

#include "misc.h"

#include <cstdio>
#include <string>

#include "dll_exports.h"
#include "hmi_main.h"
#include "hmi_main_uir.h"
#include "hmi_message.h"
#include "language.h"
#include "load_toolbar.h"
#include "ui/ui.h"

int vq4_old_active_sf_pair = 0;
int start_or_panel_change = 0;

void funcCallMessagePopup(const char* messageId) {
    char headline[100];
    char text[500];
    if (funcGetLanguageMainPanelMessage(messageId, headline, sizeof headline, text, sizeof text) >=
        0) {
        funcShowMessagePanel(headline, text);
        return;
    }
    std::string message = "Error while loading language-text for the message: ";
    message += messageId != nullptr ? messageId : "";
    if (message.size() > 499) message.resize(499);
    uiMessagePopup("Error load language-text", message.c_str());
}

void funcStatusMsg(const char* text) {
    // The status viewer calls under its own lock, on whichever thread begins or ends an action:
    // take a copy and leave the panel and the message log to the user-interface thread.
    std::string copy = text != nullptr ? text : "";
    auto show = [copy] {
        if (panelMain != 0) uiSetCtrlVal(panelMain, PANEL_MAIN_STATUS_LINE, copy.c_str());
#if HMI_HAVE_STS
        if (!copy.empty()) stsPrintMessage(copy.c_str());
#endif
    };
    uiPostToGui(show);
}

void funcSetSFCoupleString() {
    std::string text;
    for (int couple = 0; couple < kProtectedAreaCount / 2; ++couple) {
        if (ProtectedAreaStruct[2 * couple].visible == 0) continue;
        text += std::to_string(couple + 1) + ", ";
    }
    if (text.size() > 2) text.resize(text.size() - 2);
    if (panelMain != 0) uiSetCtrlVal(panelMain, PANEL_MAIN_COUPLES, text.c_str());
}

void funcSetActiveProtectedArea() {
    for (int i = 0; i < kProtectedAreaCount; ++i) {
        if (ProtectedAreaStruct[i].visible != 1) continue;
        ActualProtectedAreaStruct = &ProtectedAreaStruct[i];
        index_actual_protected_area = i;
        funcSetRingItem();
        return;
    }
    ActualProtectedAreaStruct = &ProtectedAreaStruct[0];
    index_actual_protected_area = 0;
}

void funcHideMenueItemsVQ4() {}

int ShowShortManualCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ShowSoftwareManualCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ShowHardwareManualCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int ShowErrorManualCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}

int MessageDisplayCallback(int, int, int, void*, int, int) {
    // not built yet
    return 0;
}
