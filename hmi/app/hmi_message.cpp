// The message panel.

#include "app/hmi_message.h"

#include <QWidget>
#include <cstring>

#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "app/program_exit.h"
#include "app/program_session.h"
#include "library/library.h"
#include "ui/ui.h"

// Shows messages to the operator in a modal panel and waits until each is closed. The two popup
// functions turn a message identifier into headline and text and pass them to
// funcShowMessagePanel, which loads a new panel, fills it and runs its modal loop. The callbacks
// lead the OK button, the close box, Return and Escape to one close event that ends that loop,
// after which the panel is discarded. Messages can nest, so the shared record of the shown panel
// is saved and put back around each loop.
MessagePanelState& messagePanelState() {
    return session().state<MessagePanelState>();
}

int MessageCallback(int panel, int control, int event, void* callbackData, int eventData1, int) {
    // Return and Escape end the message as its OK button does.
    if (event == UI_EVENT_KEYPRESS && (eventData1 == UI_KEY_ESC || eventData1 == UI_KEY_ENTER)) {
        MessageCallback(panel, control, UI_EVENT_CLOSE, callbackData, 0, 0);
        return 1;
    }
    if (event == UI_EVENT_CLOSE) {
        messagePanelState().confirm_exit_message_dialog = 1;
        // Each panel waits in a modal loop of its own: closing it ends its own wait only, so
        // a message opened over another one cannot take the other one down unread.
        uiEndPopup(panel, 0);
    }
    return 0;
}

int OkMessageCallback(int panel, int control, int event, void* callbackData, int, int) {
    if (event == UI_EVENT_COMMIT)
        MessageCallback(panel, control, UI_EVENT_CLOSE, callbackData, 0, 0);
    return 0;
}

int funcShowMessagePanel(const char* headline, const char* text) {
    const int panel = uiLoadPanel(session().panelMain, kHmiMessageUir, PANEL_MESSAGE);
    // A failed load returns before the shared state is touched, so the record of an outer message
    // stays valid.
    if (panel < 0) return panel;
    if (text != nullptr && std::strlen(text) > static_cast<size_t>(kMessageLongText)) {
        int panelHeight = 0;
        int textHeight = 0;
        int buttonTop = 0;
        uiGetPanelAttribute(panel, UI_ATTR_HEIGHT, &panelHeight);
        uiGetCtrlAttribute(panel, PANEL_MESSAGE_TEXT, UI_ATTR_HEIGHT, &textHeight);
        uiGetCtrlAttribute(panel, PANEL_MESSAGE_OK, UI_ATTR_TOP, &buttonTop);
        // The panel grows by the height by which the text field grows, and the button moves down
        // as far. With a field 60 high the field becomes 120, and panel height and button top each
        // gain 60, so the gaps stay as they were.
        uiSetPanelAttribute(panel, UI_ATTR_HEIGHT, panelHeight + textHeight);
        uiSetCtrlAttribute(panel, PANEL_MESSAGE_TEXT, UI_ATTR_HEIGHT, 2 * textHeight);
        uiSetCtrlAttribute(panel, PANEL_MESSAGE_OK, UI_ATTR_TOP, buttonTop + textHeight);
    }
    uiSetPanelAttribute(panel, UI_ATTR_TITLE, headline != nullptr ? headline : "");
    uiSetCtrlVal(panel, PANEL_MESSAGE_TEXT, text != nullptr ? text : "");
    uiSetCtrlAttribute(panel, PANEL_MESSAGE_TEXT, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);
    uiSetCtrlAttribute(panel, PANEL_MESSAGE_OK, UI_ATTR_LABEL_TEXT,
                       funcGetButtonCaption("ok").c_str());
    if (session().panelMain != 0) centerPanel(panel);

    const int outer = messagePanelState().panelMessage;
    messagePanelState().panelMessage = panel;
    messagePanelState().confirm_exit_message_dialog = 0;
    if (hmiHooks().messagePanelShown) {
        const int shown = panel;
        // Posted, so that the hook runs inside the panel's modal loop.
        uiPostToGui([shown] {
            // By the time the posted call runs, this panel may be closed or covered by another
            // message; the hook then stays silent.
            if (messagePanelState().panelMessage == shown && hmiHooks().messagePanelShown)
                hmiHooks().messagePanelShown(shown);
        });
    }
    if (QWidget* ok = uiGetCtrlWidget(panel, PANEL_MESSAGE_OK)) ok->setFocus();
    uiRunPopup(panel);
    messagePanelState().panelMessage = outer;
    return uiDiscardPanel(panel);
}

void funcCallMessagePopup(const char* messageId) {
    // What failed because the system ended the program did not fail: nothing to tell.
    if (hmiEndRequested()) return;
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

void funcCallLoadFailurePopup(const char* messageId) {
    if (hmiEndRequested()) return;
    const char* reason = hmiLibrary().system.takeLastErrorReason();
    char headline[100];
    char text[500];
    // Without a reason, or without texts to put it under, the ordinary popup takes over, with its
    // own fallback to the plain box.
    if (reason == nullptr || *reason == '\0' ||
        funcGetLanguageMainPanelMessage(messageId, headline, sizeof headline, text, sizeof text) <
            0) {
        funcCallMessagePopup(messageId);
        return;
    }
    // The joined text is what counts for the panel's size: 150 characters plus a line break and a
    // reason of 60 make 211, above the limit of 200, and get the enlarged panel.
    funcShowMessagePanel(headline, (std::string(text) + "\n" + reason).c_str());
}
