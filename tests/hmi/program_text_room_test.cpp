// Every window of the operator program in both languages at the smallest size it supports: the
// main window at its minimum on each tab page, with every level name, operation mode and action
// in the status bar and every hint line of a definition; the field selection popup; the echo
// panel; and the message panel with every message of the language file. No label, title,
// button or cell is cut (the check of tests/dialogs/text_room.h).

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/authority.h"
#include "app/hmi_echo_uir.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/language.h"
#include "app/load_toolbar.h"
#include "configuration_page_peer.h"
#include "dialogs/text_room.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "protect_page_peer.h"
#include "support/gui_wait.h"

using namespace hmitest;

namespace {

// The identifiers of one section of the shipped language files (the English one names them all;
// the data-file test keeps the German one in step).
std::vector<std::string> IdsOf(const std::string& section) {
    std::ifstream in(std::string(std::getenv("VQ4_SOURCE_DIR")) +
                     "/config_files/vq4language_english.cfg");
    const std::regex head(R"re(^\{\s*"([^"]*)")re");
    const std::regex item(R"re(^\s+"([^"]*)")re");
    std::vector<std::string> ids;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, head))
            inside = m[1] == section;
        else if (inside && std::regex_search(line, m, item))
            ids.push_back(m[1]);
    }
    return ids;
}

std::string Text(const char* section, const std::string& id) {
    const char* text = hmiLibrary().texts.textFromID(section, id.c_str());
    return text != nullptr ? text : id;
}

class ProgramTextRoomTest : public HmiTest, public ::testing::WithParamInterface<int> {
  protected:
    // Brings pending layouts about and looks at every text of the window.
    void look(QWidget* window, const std::string& what) {
        ASSERT_NE(nullptr, window) << what;
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR")) {
            QString name = QString::fromStdString((GetParam() == 2 ? "ge " : "en ") + what);
            name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
            window->grab().save(QString::fromLocal8Bit(dir) + "/program_" + name.left(70) + ".png");
        }
        const auto cuts = textroom::CutTexts(window);
        EXPECT_TRUE(cuts.empty()) << (GetParam() == 2 ? "German" : "English") << ", " << what
                                  << " at " << window->width() << "x" << window->height() << ":\n"
                                  << textroom::Describe(cuts);
    }

    // The program in the test's language, every right given: its start-up settings.
    void chooseLanguage() {
        const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
        ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
        ASSERT_EQ(0, pcCfgWriteIntParameter("LANGUAGE", GetParam()));
        donePcCfgManagerDLL();
        grantAll();
    }

    // Inside the running program: the main window at its smallest size, started, with no status
    // pass changing the fields while they are looked at (resume the timers at the end).
    void atTheSmallestSize() {
        uiSuspendTimerCallbacks();
        funcResetStartFlag();
        funcSetMenu(-1);
        enableTabPanel(-1);
        const int panel = session().panelMain;
        uiSetPanelAttribute(panel, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_NORMAL);
        int width = 0;
        int height = 0;
        uiGetPanelAttribute(panel, UI_ATTR_MIN_WIDTH, &width);
        uiGetPanelAttribute(panel, UI_ATTR_MIN_HEIGHT, &height);
        uiSetPanelSize(panel, height, width);
        layoutMainPanel(0, 0);
    }

    void lookAtTheMainWindow(const std::string& page) {
        const int panel = session().panelMain;
        QWidget* main = uiGetPanelWidget(panel);
        look(main, page);
        const auto inTurn = [&](int ctrl, const std::vector<std::string>& texts, const char* what) {
            std::string before;
            uiGetCtrlVal(panel, ctrl, &before);
            for (const std::string& text : texts) {
                uiSetCtrlVal(panel, ctrl, text.c_str());
                look(main, page + ", " + what + " " + text);
                // A status field is read at a glance: whole, not cut with its tip to hover
                // (the status line widens for an action, as the next test shows).
                auto* field = qobject_cast<QLabel*>(uiGetCtrlWidget(panel, ctrl));
                if (field != nullptr && ctrl != PANEL_MAIN_STATUS_LINE) {
                    EXPECT_FALSE(field->text().contains(QChar(0x2026)))
                        << what << " cut: " << field->text().toStdString();
                }
            }
            uiSetCtrlVal(panel, ctrl, before.c_str());
        };
        inTurn(PANEL_MAIN_STATUS_LEVEL, hmiLibrary().authority.levelNames(), "level");
        std::vector<std::string> modes;
        for (const std::string& id : IdsOf("OPERATION_MODE"))
            if (id.rfind("op-mode", 0) == 0 || id == "teach-in")
                modes.push_back(Text("OPERATION_MODE", id));
        inTurn(PANEL_MAIN_STATUS_OPMODE, modes, "mode");
        inTurn(
            PANEL_MAIN_STATUS_CONNECT,
            {Text("MAIN_PANEL", "STATUS_VQ_CONNECT"), Text("MAIN_PANEL", "STATUS_VQ_DISCONNECT")},
            "link");
        std::vector<std::string> actions;
        for (const std::string& id : IdsOf("ACTION_STATUS"))
            actions.push_back(Text("ACTION_STATUS", id));
        inTurn(PANEL_MAIN_STATUS_LINE, actions, "status line");
    }

    // The hint lines of a polygon definition, as the definition shows them.
    void lookAtTheHintLines() {
        QWidget* main = uiGetPanelWidget(session().panelMain);
        for (const char* id : {"PANEL_MAIN_HINT_POLY_NORM", "PANEL_MAIN_HINT_POLY_ROTA"}) {
            funcInitLanguageHintText(id);
            look(main, id);
        }
        std::string moved = Text("MAIN_PANEL", "PANEL_MAIN_HINT_CORNER_MOVED");
        moved.replace(moved.find("%1"), 2, hmiShownPoint(-3.125, 4.25, 3) + " m");
        for (const char* reason : {"PANEL_MAIN_HINT_CORNER_AROUND", "PANEL_MAIN_HINT_CORNER_STOP",
                                   "PANEL_MAIN_HINT_CORNER_DISTANCE"}) {
            funcSetHintText((moved + " " + Text("MAIN_PANEL", reason)).c_str());
            look(main, reason);
        }
        funcInitLanguageHintText(nullptr);
    }

    void lookAtTheSelectionPopup() {
        protectPage().SelectProtectedAreaCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr,
                                                  0, 0);
        ASSERT_GT(protectPeer().panelPaSelect, 0);
        look(uiGetPanelWidget(protectPeer().panelPaSelect), "field selection");
        protectPage().CmdPaCancelCallback(protectPeer().panelPaSelect, PANEL_PA_CANCEL,
                                          UI_EVENT_COMMIT, nullptr, 0, 0);
    }

    void lookAtTheEchoPanel() {
        fakeAFieldsEcho();
        bool seen = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            const int panel = modal != nullptr ? uiPanelFromWidget(modal) : 0;
            if (seen || panel <= 0 || uiGetCtrlWidget(panel, ECHOPA_CANCEL) == nullptr) return;
            seen = true;
            look(modal, "echo panel");
            QTest::mouseClick(uiGetCtrlWidget(panel, ECHOPA_CANCEL), Qt::LeftButton);
        });
        probe.start(5);
        configurationPage().funcShowVQ4EchoPanel(4);
        probe.stop();
        EXPECT_TRUE(seen) << "the echo panel was not shown";
    }

    void lookAtTheMessages() {
        std::string current;
        hmiHooks().messagePanelShown = [&](int panel) {
            look(uiGetPanelWidget(panel), "message " + current);
            OkMessageCallback(panel, PANEL_MESSAGE_OK, UI_EVENT_COMMIT, nullptr, 0, 0);
        };
        for (const std::string& id : IdsOf("MESSAGE_MAINPANEL")) {
            current = id;
            funcCallMessagePopup(id.c_str());
        }
    }
};

TEST_P(ProgramTextRoomTest, EveryTextOfEveryProgramWindowFitsAtTheSmallestSize) {
    chooseLanguage();
    runProgram([this] {
        atTheSmallestSize();
        const int panel = session().panelMain;
        const struct {
            int page;
            const char* name;
        } pages[] = {{session().handleMeasure, "measure page"},
                     {session().handleProtect, "protective field page"},
                     {session().handleConfig, "configuration page"},
                     {session().handleDiagnosis, "diagnosis page"}};
        for (const auto& p : pages) {
            uiTabSetActivePage(panel, session().mainTabCtrl, p.page, 1);
            lookAtTheMainWindow(p.name);
        }
        uiTabSetActivePage(panel, session().mainTabCtrl, session().handleProtect, 1);
        lookAtTheHintLines();
        lookAtTheSelectionPopup();
        lookAtTheEchoPanel();
        lookAtTheMessages();
        uiResumeTimerCallbacks();
    });
}

// At the smallest size the window holds every page's toolbar: no page needs a horizontal scroll
// bar, and each toolbar's last button is painted inside the window. The long-range scanner's
// protective-field toolbar, with its teach-in button, is the longest.
TEST_P(ProgramTextRoomTest, EveryPagesToolbarFitsTheWindowAtTheSmallestSize) {
    vqType = 4;
    chooseLanguage();
    runProgram([this] {
        atTheSmallestSize();
        const int panel = session().panelMain;
        auto* main = qobject_cast<QMainWindow*>(uiGetPanelWidget(panel));
        ASSERT_NE(nullptr, main);
        auto* area = qobject_cast<QScrollArea*>(main->centralWidget());
        ASSERT_NE(nullptr, area);
        const struct {
            int page;
            const char* name;
        } pages[] = {{session().handleMeasure, "measure page"},
                     {session().handleConfig, "configuration page"},
                     {session().handleProtect, "protective field page"},
                     {session().handleDiagnosis, "diagnosis page"}};
        for (const auto& p : pages) {
            SCOPED_TRACE(p.name);
            uiTabSetActivePage(panel, session().mainTabCtrl, p.page, 1);
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR"))
                main->grab().save(QString::fromLocal8Bit(dir) + "/program_toolbar_" +
                                  (GetParam() == 2 ? "ge_" : "en_") +
                                  QString(p.name).replace(' ', '_') + ".png");
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << main->width() << "x" << main->height();
            QToolBar* shown = nullptr;
            for (QToolBar* bar : main->findChildren<QToolBar*>())
                if (bar->isVisible()) shown = bar;
            ASSERT_NE(nullptr, shown);
            int right = 0;
            int buttons = 0;
            for (QAction* action : shown->actions()) {
                QWidget* item = shown->widgetForAction(action);
                if (item == nullptr || !item->isVisible()) continue;
                ++buttons;
                right = std::max(right, item->mapTo(main, QPoint(item->width(), 0)).x());
            }
            EXPECT_GT(buttons, 5);
            EXPECT_LE(right, main->width()) << buttons << " items";
        }
        uiResumeTimerCallbacks();
    });
}

// An action's text is shown while the program waits for the scanner and takes no input, so no
// tip can be read then: at the smallest size the status line shows every action text whole,
// taking the room of the fields to its left while it needs it, and gives it back after.
TEST_P(ProgramTextRoomTest, EveryActionTextShowsWholeInTheStatusLineAtTheSmallestSize) {
    chooseLanguage();
    runProgram([this] {
        atTheSmallestSize();
        const int panel = session().panelMain;
        QWidget* main = uiGetPanelWidget(panel);
        auto* line = qobject_cast<QLabel*>(uiGetCtrlWidget(panel, PANEL_MAIN_STATUS_LINE));
        ASSERT_NE(nullptr, line);
        // Without an action the line has its own place only.
        funcStatusMsg("");
        ASSERT_TRUE(vq4test::WaitUntilGui([&] {
            std::string value = "?";
            uiGetCtrlVal(panel, PANEL_MAIN_STATUS_LINE, &value);
            return value.empty();
        }));
        const QRect normal = line->geometry();
        int levelRight = 0;
        uiGetCtrlAttribute(panel, PANEL_MAIN_STATUS_LEVEL, UI_ATTR_LEFT, &levelRight);
        levelRight += uiGetCtrlWidget(panel, PANEL_MAIN_STATUS_LEVEL)->width();
        EXPECT_EQ(levelRight, normal.left());
        std::string longest;
        for (const std::string& id : IdsOf("ACTION_STATUS")) {
            const std::string text = Text("ACTION_STATUS", id);
            if (text.size() > longest.size()) longest = text;
            SCOPED_TRACE(text);
            funcStatusMsg(text.c_str());
            ASSERT_TRUE(vq4test::WaitUntilGui([&] {
                std::string value;
                uiGetCtrlVal(panel, PANEL_MAIN_STATUS_LINE, &value);
                return value == text;
            }));
            QCoreApplication::sendPostedEvents();
            // Cut, the field would end its text in "..." and hold the whole in its tip.
            EXPECT_FALSE(line->text().contains(QChar(0x2026)) || !line->toolTip().isEmpty())
                << "cut in a field " << line->width() << " wide";
            EXPECT_GE(line->geometry().left(), 0);
            EXPECT_EQ(normal.right(), line->geometry().right()) << "the line ends where it did";
            EXPECT_EQ(normal.top(), line->geometry().top());
        }
        // A long one takes room to the left, in front of the fields; an ended action gives it
        // back.
        funcStatusMsg(longest.c_str());
        ASSERT_TRUE(vq4test::WaitUntilGui([&] {
            std::string value;
            uiGetCtrlVal(panel, PANEL_MAIN_STATUS_LINE, &value);
            return value == longest;
        }));
        EXPECT_LT(line->geometry().left(), normal.left());
        // The fields it covers are hidden meanwhile, and back when the action ends.
        const auto coveredFields = [&] {
            int covered = 0;
            for (int ctrl :
                 {PANEL_MAIN_STATUS_CONNECT, PANEL_MAIN_STATUS_OPMODE, PANEL_MAIN_STATUS_PCMODE,
                  PANEL_MAIN_STATUS_SFSTATUS, PANEL_MAIN_STATUS_LEVEL}) {
                QWidget* field = uiGetCtrlWidget(panel, ctrl);
                if (field->isVisible()) {
                    EXPECT_FALSE(field->geometry().intersects(line->geometry())) << ctrl;
                } else {
                    ++covered;
                }
            }
            return covered;
        };
        EXPECT_GT(coveredFields(), 0);
        if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR"))
            main->grab().save(QString::fromLocal8Bit(dir) + (GetParam() == 2
                                                                 ? "/program_ge_long_action.png"
                                                                 : "/program_en_long_action.png"));
        funcStatusMsg("");
        ASSERT_TRUE(vq4test::WaitUntilGui([&] { return line->text().isEmpty(); }));
        EXPECT_EQ(normal, line->geometry());
        EXPECT_EQ(0, coveredFields());
        uiResumeTimerCallbacks();
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgramTextRoomTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 2 ? "German" : "English"; });

}  // namespace
