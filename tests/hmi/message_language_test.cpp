// The message panel, the message texts, the language of the panel texts and the paths of the
// configuration files.

#include <QKeySequence>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <cstring>

#include "app/authority.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/language.h"
#include "app/load_toolbar.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "plot/plot_widget.h"
#include "protect_page_peer.h"
#include "support/drawn_texts.h"

using namespace hmitest;

namespace {

// A copy of what a message panel looks like. The values are taken while the panel is open, because
// it is gone by the time the test compares them.
struct PanelLook {
    int height = 0;
    int textHeight = 0;
    int buttonTop = 0;
    std::string title;
    std::string text;
    std::string button;
};

// Needs a panel that is still open, so it is called from the messagePanelShown hook before the
// message is answered.
PanelLook lookAt(int panel) {
    PanelLook l;
    uiGetPanelAttribute(panel, UI_ATTR_HEIGHT, &l.height);
    uiGetCtrlAttribute(panel, PANEL_MESSAGE_TEXT, UI_ATTR_HEIGHT, &l.textHeight);
    uiGetCtrlAttribute(panel, PANEL_MESSAGE_OK, UI_ATTR_TOP, &l.buttonTop);
    uiGetPanelAttribute(panel, UI_ATTR_TITLE, &l.title);
    uiGetCtrlVal(panel, PANEL_MESSAGE_TEXT, &l.text);
    uiGetCtrlAttribute(panel, PANEL_MESSAGE_OK, UI_ATTR_LABEL_TEXT, &l.button);
    return l;
}

}  // namespace

TEST_F(MainPanelTest, ALongMessageGetsTheEnlargedPanel) {
    std::vector<PanelLook> looks;
    // The hook runs while funcShowMessagePanel waits for an answer. It must read the panel first
    // and then answer through OkMessageCallback; without that answer the wait would not end and
    // the test would hang.
    hmiHooks().messagePanelShown = [&](int panel) {
        looks.push_back(lookAt(panel));
        OkMessageCallback(panel, PANEL_MESSAGE_OK, UI_EVENT_COMMIT, nullptr, 0, 0);
    };
    // The two lengths sit on either side of the limit: 200 characters still get the normal panel,
    // 201 get the enlarged one.
    const std::string normal(200, 'a');
    const std::string longer(201, 'b');
    funcShowMessagePanel("Head", normal.c_str());
    funcShowMessagePanel("Head", longer.c_str());
    // Stops the test here if a message was not shown, since the references below index both
    // entries.
    ASSERT_EQ(2u, looks.size());
    const PanelLook& small = looks[0];
    const PanelLook& big = looks[1];
    EXPECT_EQ("Head", small.title);
    EXPECT_EQ(normal, small.text);
    EXPECT_EQ(longer, big.text);
    // The panel grows by the text's height, the text doubles, the button moves down by as much.
    EXPECT_EQ(small.height + small.textHeight, big.height);
    EXPECT_EQ(2 * small.textHeight, big.textHeight);
    EXPECT_EQ(small.buttonTop + small.textHeight, big.buttonTop);
    EXPECT_EQ("OK", small.button);
    // Once the message has been answered, no panel may remain recorded as the current one.
    EXPECT_EQ(0, messagePanelState().panelMessage);
}

TEST_F(MainPanelTest, TheCloseBoxEndsTheWaitLikeTheOkButton) {
    int seen = 0;
    hmiHooks().messagePanelShown = [&](int panel) {
        ++seen;
        // The flag is 0 as long as the message waits and 1 once it has been ended, whichever way
        // that happened.
        EXPECT_EQ(0, messagePanelState().confirm_exit_message_dialog);
        // Closing the widget takes Qt's normal close path, the one the window's close box uses,
        // and does not touch the OK callback directly.
        uiGetPanelWidget(panel)->close();
    };
    EXPECT_EQ(0, funcShowMessagePanel("Title", "Closed by its close box"));
    EXPECT_EQ(1, seen);
    EXPECT_EQ(1, messagePanelState().confirm_exit_message_dialog);

    hmiHooks().messagePanelShown = [&](int panel) {
        ++seen;
        // A real mouse click and not a call of OkMessageCallback, so the connection between the
        // button and its callback is tested as well.
        QTest::mouseClick(uiGetCtrlWidget(panel, PANEL_MESSAGE_OK), Qt::LeftButton);
    };
    EXPECT_EQ(0, funcShowMessagePanel("Title", "Closed by OK"));
    EXPECT_EQ(2, seen);
}

// Return and Escape end a message as its OK button does; the button has the focus.
TEST_F(MainPanelTest, ReturnAndEscapeDismissAMessage) {
    // Qt reports the Enter key of the number pad as Key_Enter and the main one as Key_Return, so
    // both have to be tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Declared inside the loop, so that what one key left behind cannot satisfy the checks for
        // the next.
        QWidget* focus = nullptr;
        QWidget* ok = nullptr;
        bool stillOpen = false;
        hmiHooks().messagePanelShown = [&](int panel) {
            QWidget* window = uiGetPanelWidget(panel);
            ok = uiGetCtrlWidget(panel, PANEL_MESSAGE_OK);
            focus = window->focusWidget();
            // The key goes to the widget that has the focus, as it would from a keyboard, and to
            // the window only if none has it.
            QTest::keyClick(focus != nullptr ? focus : window, key);
            stillOpen = messagePanelState().confirm_exit_message_dialog == 0;
            // Whatever the key did, the test must not hang in the panel's wait.
            if (stillOpen)
                OkMessageCallback(panel, PANEL_MESSAGE_OK, UI_EVENT_COMMIT, nullptr, 0, 0);
        };
        EXPECT_EQ(0, funcShowMessagePanel("Title", "A line to read"));
        EXPECT_EQ(ok, focus);
        EXPECT_FALSE(stillOpen);
    }
}

TEST_F(MainPanelTest, AMessageOpenedOverAnotherOneClosesOnlyItself) {
    std::vector<int> panels;
    bool outerStillOpen = false;
    hmiHooks().messagePanelShown = [&](int panel) {
        panels.push_back(panel);
        // Only the first entry opens a second message, which ends the recursion. The inner call
        // runs this hook again with two panels in the list, skips this block and answers itself;
        // then control returns here with the outer message still waiting.
        if (panels.size() == 1) {
            // Something running inside the first message's wait shows a second one.
            funcShowMessagePanel("Inner", "second");
            // Recorded after the inner message has closed: the outer widget must still exist and
            // panelMessage must name it again, not stay at the inner panel or at 0.
            outerStillOpen =
                uiGetPanelWidget(panel) != nullptr && messagePanelState().panelMessage == panel;
        }
        OkMessageCallback(panel, PANEL_MESSAGE_OK, UI_EVENT_COMMIT, nullptr, 0, 0);
    };
    funcShowMessagePanel("Outer", "first");
    EXPECT_EQ(2u, panels.size());
    EXPECT_TRUE(outerStillOpen);
}

TEST_F(MainPanelTest, MessagesComeFromTheLanguageFile) {
    funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
    ASSERT_EQ(1u, shown.size());
    EXPECT_TRUE(shown[0].panel);
    EXPECT_EQ("Scanner", shown[0].title);
    EXPECT_EQ("There is no connection to the scanner.", shown[0].text);
}

TEST_F(MainPanelTest, MessageFetchReportsCutTextsAtTheBufferLimit) {
    const char* id = "MSG_WNG_VQ_NOT_CONNECT";
    // The expected texts come from the loaded language file, so a changed wording does not break
    // this test.
    const std::string body = langGetTextFromID("MESSAGE_MAINPANEL", id);
    const std::string head = langGetDescriptionFromID("MESSAGE_MAINPANEL", id);
    char headline[100];
    char text[500];
    // A buffer size of 0 is refused with a code that tells which buffer it was: -1 for the
    // headline, -2 for the text.
    EXPECT_EQ(-1, funcGetLanguageMainPanelMessage(id, headline, 0, text, sizeof text));
    EXPECT_EQ(-2, funcGetLanguageMainPanelMessage(id, headline, sizeof headline, text, 0));
    EXPECT_EQ(0, funcGetLanguageMainPanelMessage(id, headline, sizeof headline, text, sizeof text));
    EXPECT_EQ(head, headline);
    EXPECT_EQ(body, text);
    // A headline of size - 1 characters arrives whole but counts as cut; one shorter fits.
    const int exact = static_cast<int>(head.size()) + 1;
    // For a seven-character headline such as "Scanner", exact is 8. The characters and the
    // terminator fit, but the result is still -1; a size of 9 gives 0.
    EXPECT_EQ(-1, funcGetLanguageMainPanelMessage(id, headline, exact, text, sizeof text));
    EXPECT_EQ(head, headline);
    EXPECT_EQ(0, funcGetLanguageMainPanelMessage(id, headline, exact + 1, text, sizeof text));
    // Six bytes hold five characters and the terminator. A cut text returns -1 just as a cut
    // headline does, so that code alone does not tell which of the two was cut.
    EXPECT_EQ(-1, funcGetLanguageMainPanelMessage(id, headline, sizeof headline, text, 6));
    EXPECT_EQ(body.substr(0, 5), text);
}

TEST_F(HmiTest, ConfigurationFilesPathMustFitTheBuffer) {
    // The path belongs to the session and not to this test, so it is kept here and written back
    // before the wildcard checks.
    const std::string saved = session().application_path;
    char buffer[260];
    std::strcpy(buffer, "untouched");
    // 246 + "/config_files" = 259 characters: written; 247 is one too many.
    const std::string fits(246, 'p');
    fits.copy(session().application_path, fits.size());
    // std::string::copy writes no terminator, so each copy into the path has to be ended by hand.
    session().application_path[fits.size()] = 0;
    EXPECT_EQ(0, funcGetConfigurationFilesPath(buffer, sizeof buffer));
    EXPECT_EQ(fits + "/config_files", buffer);
    const std::string tooLong(247, 'p');
    tooLong.copy(session().application_path, tooLong.size());
    session().application_path[tooLong.size()] = 0;
    // Filled with a marker again, because the failing call must leave the caller's buffer as it
    // was and not write a shortened path.
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(-1, funcGetConfigurationFilesPath(buffer, sizeof buffer));
    EXPECT_STREQ("untouched", buffer);
    saved.copy(session().application_path, saved.size());
    session().application_path[saved.size()] = 0;

    // The pattern has 17 characters, so 18 bytes is the smallest buffer that holds it with its
    // terminator, and 17 must be refused.
    char pattern[18];
    EXPECT_EQ(0, funcGetLanguageFilesWildcard(pattern, 18));
    EXPECT_STREQ("vq4language_*.cfg", pattern);
    EXPECT_EQ(-1, funcGetLanguageFilesWildcard(pattern, 17));
}

TEST_F(MainPanelTest, TheHintLineHidesWithAnEmptyIdentifierAndKeepsItsText) {
    funcInitLanguageHintText("PANEL_MAIN_HINT_POLY_ROTA");
    int visible = 0;
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, &visible);
    EXPECT_EQ(1, visible);
    // Kept to compare with the text after hiding: only the visibility may change.
    std::string before;
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_HINT, &before);
    EXPECT_EQ(langGetTextFromID("MAIN_PANEL", "PANEL_MAIN_HINT_POLY_ROTA"), before);
    funcInitLanguageHintText("");
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, &visible);
    EXPECT_EQ(0, visible);
    std::string after;
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_HINT, &after);
    EXPECT_EQ(before, after);
}

namespace {

// Texts of different kinds, which are set through different attributes, so that a language change
// that misses one kind shows up.
struct PanelTexts {
    std::string file;
    std::string exit;
    std::string title;
    std::string measureTab;
    std::string couples;
    std::string angleLabel;
    std::string hint;
};

// The couples label is a text control, so its text is its value, while the angle is an input
// control that carries its text as a label attribute. Menus and menu items have separate name
// attributes too.
PanelTexts readTexts() {
    PanelTexts t;
    const int bar = uiGetPanelMenuBar(session().panelMain);
    uiGetMenuBarAttribute(bar, MENU_MAIN_FILE, UI_ATTR_MENU_NAME, &t.file);
    uiGetMenuBarAttribute(bar, MENU_MAIN_FILE_EXIT, UI_ATTR_ITEM_NAME, &t.exit);
    uiGetPanelAttribute(session().panelMain, UI_ATTR_TITLE, &t.title);
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_COUPLES_LABEL, &t.couples);
    uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_ANG_START, UI_ATTR_LABEL_TEXT,
                       &t.angleLabel);
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_HINT, &t.hint);
    return t;
}

}  // namespace

TEST_F(MainPanelTest, AnotherLanguageFileChangesMenusPanelTextsAndHints) {
    // Read before the change, so the test proves that the texts really switch and were not German
    // from the start.
    const PanelTexts english = readTexts();
    EXPECT_EQ("File", english.file);
    EXPECT_EQ("Exit ...", english.exit);
    EXPECT_EQ("VQ4 configuration program", english.title);
    EXPECT_EQ("Shown couples", english.couples);
    EXPECT_EQ("Angle", english.angleLabel);

    ASSERT_EQ(
        0, langReadFromFile((programDirectory() + "/config_files/vq4language_german.cfg").c_str()));
    // Reading the file loads the new texts; these two calls then put them into the menu bar and
    // the main panel.
    funcInitLanguageMenu();
    funcInitLanguageMainPanel(session().mainTabCtrl);
    const PanelTexts german = readTexts();
    EXPECT_EQ("Datei", german.file);
    EXPECT_EQ("Beenden ...", german.exit);
    EXPECT_EQ("VQ4-Konfigurationsprogramm", german.title);
    EXPECT_EQ("Gezeigte Paare", german.couples);
    EXPECT_EQ("Winkel", german.angleLabel);
    // The umlauts of the 1252 file arrive as such.
    std::string hint;
    uiGetCtrlVal(session().panelMain, PANEL_MAIN_HINT, &hint);
    // The literal is split because the c after \xe4 is itself a hex digit and would be taken into
    // the escape. The toolbar text below is split after \xdf for the same reason.
    EXPECT_NE(std::string::npos, hint.find("n\xe4"
                                           "chste"))
        << hint;
    // The toolbar takes its hints from the same file when it is built next.
    funcResetStartFlag();
    enableTabPanel(session().handleMeasure);
    // Starts at -1, so a search that finds nothing and leaves the value alone fails the check.
    int position = -1;
    uiToolbarGetIndexFromDescription(loadToolbarState().toolbar,
                                     "Ansicht vergr\xf6\xdf"
                                     "ern",
                                     &position);
    EXPECT_GT(position, 0);
    EXPECT_TRUE(shown.empty());
}

// The tick labels of the main graph are only read: they carry the language's decimal separator.
TEST_F(MainPanelTest, TheMainGraphsTickLabelsUseTheLanguagesSeparator) {
    // Paints the graph onto a device that collects the drawn texts, which gives the tick labels as
    // strings without comparing pixels. The painter is ended before the texts are read.
    const auto labels = [] {
        const vq4::plot::PlotWidget* graph = hmiMainGraph();
        vq4test::DrawnTexts device(graph->width(), graph->height());
        QPainter painter(&device);
        graph->paintTo(painter, graph->rect());
        painter.end();
        return device.texts().join(' ').toStdString();
    };
    // Each language is checked for its own separator and for the absence of the other one: with
    // the German file "-4,0" must appear and no label may contain a point.
    const struct {
        const char* file;
        char separator;
        char other;
    } cases[] = {{"vq4language_german.cfg", ',', '.'}, {"vq4language_english.cfg", '.', ','}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(0, langReadFromFile((programDirectory() + "/config_files/" + c.file).c_str()));
        // The graph takes over the separator in this call, so it has to follow the reading of the
        // file and come before the painting.
        funcInitLanguageMainPanel(session().mainTabCtrl);
        const std::string shown = labels();
        // The axes start at -4.0 and -0.5 and every label has one decimal.
        EXPECT_NE(std::string::npos, shown.find(std::string("-4") + c.separator + "0")) << shown;
        EXPECT_EQ(std::string::npos, shown.find(c.other)) << shown;
    }
}

TEST_F(MainPanelTest, TheLanguageDialogRunsWithTimersHeldAndTellsWhenItCannotOpen) {
    int suspendedDuringCall = -1;
    int closed = 0;
    // Accepts only a reload value of 0. Any other value would look like a failed opening and
    // produce a message, which the check for an empty list would catch.
    hmiLibrary().dialogs.initLanguageDialog = [](int reload) { return reload == 0 ? 0 : -1; };
    hmiLibrary().dialogs.callLanguageDialog = [&] {
        // Taken while the dialog runs, the only time the extra suspension can be seen. The count
        // must be one higher here and back at its old value after the call.
        suspendedDuringCall = uiGetTimerSuspendCount();
        return 1;
    };
    hmiLibrary().dialogs.doneLanguageDialog = [&] { return ++closed, 0; };
    const int before = uiGetTimerSuspendCount();
    funcCallLanguageDialog();
    EXPECT_EQ(before + 1, suspendedDuringCall);
    EXPECT_EQ(before, uiGetTimerSuspendCount());
    EXPECT_EQ(1, closed);
    EXPECT_TRUE(shown.empty());

    hmiLibrary().dialogs.initLanguageDialog = [](int) { return -2; };
    // After a failed opening nothing is closed, so closed stays at 1 from the first run. The timer
    // suspension must be balanced on this path too, or the timers would remain held.
    funcCallLanguageDialog();
    EXPECT_EQ(before, uiGetTimerSuspendCount());
    EXPECT_EQ(1, closed);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("The language selection cannot be opened.", shown[0].text);
}

TEST_F(MainPanelTest, EchoPanelAndSelectionPopupGetTheirTexts) {
    const int echo = uiLoadPanel(session().panelMain, "hmi_echo.uir", 1);
    ASSERT_GT(echo, 0);
    funcInitLanguageEchoPanel(echo);
    std::string title;
    uiGetPanelAttribute(echo, UI_ATTR_TITLE, &title);
    EXPECT_EQ("Echo of the protective field", title);
    std::string accept;
    uiGetCtrlAttribute(echo, 13, UI_ATTR_LABEL_TEXT, &accept);
    EXPECT_EQ("Accept", accept);
    uiDiscardPanel(echo);

    // funcInitLanguageSelectPaPanel takes no handle, so the panel must be stored in the protect
    // page before the call for its texts to be set.
    protectPeer().panelPaSelect = uiLoadPanel(session().panelMain, kHmiMainUir, PANEL_PA_SELECT);
    ASSERT_GT(protectPeer().panelPaSelect, 0);
    funcInitLanguageSelectPaPanel();
    uiGetPanelAttribute(protectPeer().panelPaSelect, UI_ATTR_TITLE, &title);
    EXPECT_EQ("Select protective field", title);
    std::string cancel;
    uiGetCtrlAttribute(protectPeer().panelPaSelect, PANEL_PA_CANCEL, UI_ATTR_LABEL_TEXT, &cancel);
    EXPECT_EQ("Cancel", cancel);
    uiDiscardPanel(protectPeer().panelPaSelect);
    // The panel was discarded just before; resetting the handle keeps the page from holding one
    // that no longer names a panel.
    protectPeer().panelPaSelect = 0;
    EXPECT_TRUE(shown.empty());
}
