// Return and Escape in every window of the operator program, as one table beside the library's
// (tests/dialogs/window_keys_test.cpp): Return never starts an action that changes the
// scanner's data or throws away the operator's edits (the echo refuses, as its default), and
// Escape closes every popup. The main window stays: Escape never ends the program.

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "app/authority.h"
#include "app/hmi_echo_uir.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/load_toolbar.h"
#include "configuration_page_peer.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "pages/configuration/hmi_echo.h"
#include "protect_page_peer.h"

using namespace hmitest;

namespace {

// The key goes where the operator's key goes: to the control with the focus.
void PressIn(QWidget* window, Qt::Key key) {
    window->activateWindow();
    waitFor([window] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && focus->window() == window;
    });
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && focus->window() == window ? focus : window, key);
}

// One window: opens it, runs press(window) while it is shown, closes it if the key did not,
// and tells whether the key closed it and what the window answered.
struct Outcome {
    bool closedByKey = false;
    int answer = -1;
};
struct ProgramWindow {
    const char* name;
    std::function<Outcome(const std::function<void(QWidget*)>& press)> open;
    int returnAnswer;  // -1: the window answers nothing
    int escapeAnswer;
};

class ProgramWindowKeysTest : public HmiTest {
  protected:
    std::vector<ProgramWindow> windows() {
        return {
            {"field selection",
             [](const std::function<void(QWidget*)>& press) {
                 Outcome out;
                 protectPage().SelectProtectedAreaCallback(session().panelMain, 0, UI_EVENT_COMMIT,
                                                           nullptr, 0, 0);
                 const int panel = protectPeer().panelPaSelect;
                 if (panel <= 0) return out;
                 press(uiGetPanelWidget(panel));
                 out.closedByKey = protectPeer().panelPaSelect == 0;
                 if (!out.closedByKey)
                     protectPage().CmdPaCancelCallback(panel, PANEL_PA_CANCEL, UI_EVENT_COMMIT,
                                                       nullptr, 0, 0);
                 return out;
             },
             -1, -1},
            {"echo of a field",
             [](const std::function<void(QWidget*)>& press) {
                 Outcome out;
                 bool pressed = false;
                 QTimer probe;
                 QObject::connect(&probe, &QTimer::timeout, [&] {
                     QWidget* modal = QApplication::activeModalWidget();
                     const int panel = modal != nullptr ? uiPanelFromWidget(modal) : 0;
                     if (pressed || panel <= 0 || uiGetCtrlWidget(panel, ECHOPA_CANCEL) == nullptr)
                         return;
                     pressed = true;
                     press(modal);
                     out.closedByKey = configurationPeer().confirm_exit == 1;
                     if (!out.closedByKey)
                         QTest::mouseClick(uiGetCtrlWidget(panel, ECHOPA_CANCEL), Qt::LeftButton);
                 });
                 probe.start(5);
                 out.answer = configurationPage().funcShowVQ4EchoPanel(4);
                 return out;
             },
             0, 0},  // the refusal: accepting what the scanner holds stays a click
            {"message",
             [](const std::function<void(QWidget*)>& press) {
                 Outcome out;
                 hmiHooks().messagePanelShown = [&](int panel) {
                     press(uiGetPanelWidget(panel));
                     out.closedByKey = messagePanelState().confirm_exit_message_dialog != 0;
                     if (!out.closedByKey)
                         OkMessageCallback(panel, PANEL_MESSAGE_OK, UI_EVENT_COMMIT, nullptr, 0, 0);
                 };
                 funcShowMessagePanel("Title", "A line to read");
                 hmiHooks().messagePanelShown = nullptr;
                 return out;
             },
             -1, -1},
        };
    }
};

TEST_F(ProgramWindowKeysTest, ReturnNeverErasesAndEscapeClosesEveryPopup) {
    grantAll();
    fakeAFieldsEcho();
    runProgram([this] {
        uiSuspendTimerCallbacks();
        // Past the start-up, on the page of the protective fields, as the operator works.
        funcResetStartFlag();
        funcSetMenu(-1);
        enableTabPanel(-1);
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleProtect, 1);
        for (const ProgramWindow& w : windows()) {
            SCOPED_TRACE(w.name);
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
                SCOPED_TRACE(QKeySequence(key).toString().toStdString());
                const Outcome out = w.open([key](QWidget* window) { PressIn(window, key); });
                EXPECT_TRUE(out.closedByKey);
                EXPECT_EQ(out.answer, key == Qt::Key_Return ? w.returnAnswer : w.escapeAnswer);
            }
        }
        // The main window stays whatever the keys: Escape never ends the program.
        QWidget* main = uiGetPanelWidget(session().panelMain);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            PressIn(main, key);
            EXPECT_TRUE(main->isVisible());
        }
        uiResumeTimerCallbacks();
    });
}

}  // namespace
