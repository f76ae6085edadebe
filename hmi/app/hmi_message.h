#pragma once
// The message panel ("hmi_message.uir", panel 1): one message with a headline, a text and an
// OK button, shown modally over the main panel.

#include "app/hmi_main_uir.h"

// Texts longer than this get the enlarged panel.
inline constexpr int kMessageLongText = 200;

// This module's state of the running pass; tests read it.
struct MessagePanelState {
    int panelMessage = 0;  // the message panel while it is shown, 0 when none
    unsigned char confirm_exit_message_dialog = 0;  // 1 once the shown message was closed
};
MessagePanelState& messagePanelState();

// Shows the message and waits until the operator closes it (OK or the close box); the rest of
// the program keeps running meanwhile. Returns the result of discarding the panel (0).
int funcShowMessagePanel(const char* headline, const char* text);

int MessageCallback(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int OkMessageCallback(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);

// Shows the message of the identifier (section "MESSAGE_MAINPANEL") in the message panel; a
// plain message box names the identifier when its texts cannot be read.
void funcCallMessagePopup(const char* messageId);
// The message of a file the library refused to load, with the library's reason on a second line
// when it gave one (mscTakeLastErrorReason; call that once before the load to forget old ones).
void funcCallLoadFailurePopup(const char* messageId);
