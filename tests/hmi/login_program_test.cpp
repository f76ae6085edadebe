// The whole operator program against the emulated scanner: the operator logs in through the
// menu with the scanner's password and the menus and toolbar follow the new level at once;
// the language choice stores the language and tells that it takes effect after a restart.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_commands.h"
#include "app/authority.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/load_toolbar.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"

using namespace hmitest;

namespace {

// Starts the emulator as a child process, runs hmiMain against it and plays the operator with
// synthetic key presses and clicks. The fixture writes port and language into the settings before
// the program starts, then puts real library functions into the hmiLibrary() table. Each test
// hands its steps to runOnScanner, which runs them inside the program's event loop and then quits
// it. Because modal windows block the code that opens them, whenShown must be armed before the
// action that brings a window up. Results land in locals of the test and are checked after hmiMain
// has returned.
constexpr int kPort = 13;
// Bounds each wait on its own, so a test with several waits may take longer than this in total.
constexpr int kDeadlineMs = 30000;

// The shown top-level window with that object name (the library's windows are found by name:
// the program knows only their exported functions).
QWidget* shownWindow(const char* name) {
    // Qt also lists hidden top-level widgets here, so a dialog that exists but is closed must not
    // count as shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
}

// Found by type rather than by object name; with several boxes open, the first one Qt lists is
// returned.
QMessageBox* shownMessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Runs act() once the window is up, from the event loop of the modal window itself.
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget&)> act) {
    // Polls every 10 ms without blocking the caller. The count is shared through a pointer because
    // the lambda holds its captures as constants. A window missing at 3000 looks (30000 ms) is
    // still awaited; the next miss makes 30010 and fails the test.
    auto* timer = new QTimer();
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, find, act, waited] {
        if (QWidget* w = find()) {
            // Stopped before act runs: act may open a further modal window whose event loop would
            // fire this timer again and repeat the act on the same window. deleteLater keeps the
            // timer alive while its own slot is still running.
            timer->stop();
            timer->deleteLater();
            act(*w);
        } else if ((*waited += 10) > kDeadlineMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the window was not shown";
        }
    });
    timer->start(10);
}

// An attribute read that leaves the value at -1 counts as not dimmed.
bool menuDimmed(int item) {
    int value = -1;
    uiGetMenuBarAttribute(uiGetPanelMenuBar(session().panelMain), item, UI_ATTR_DIMMED, &value);
    return value == 1;
}

// Looks the tool up by its hint text, since the toolbar knows positions and not menu names. A tool
// that is not found also gives false, so an expectation of true proves both that it exists and
// that it is dimmed.
bool toolDimmed(const char* menuId) {
    int position = -1;
    uiToolbarGetIndexFromDescription(loadToolbarState().toolbar, hintOf(menuId).c_str(), &position);
    int value = -1;
    if (position > 0)
        uiToolbarGetItemAttribute(loadToolbarState().toolbar, position, UI_ATTR_DIMMED, &value);
    return value == 1;
}

// A file that cannot be opened gives an empty string, so a search in the result fails instead of
// the read.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class LoginProgramTest : public HmiTest {
  protected:
    void SetUp() override {
        HmiTest::SetUp();
        const char* binaryDir = std::getenv("VQ4_BINARY_DIR");
        ASSERT_NE(nullptr, binaryDir);
        const std::string emulator = std::string(binaryDir) + "/bin/vq4_emulator";
        // The child shares the test's settings directory, and leak detection is switched off for
        // it in builds with the address sanitizer.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(settingsHome()));
        emulator_.setProcessEnvironment(env);
        emulator_.start(QString::fromStdString(emulator),
                        {"--port", QString::number(kPort), "--switch", "0", "--keepalive", "100"});
        ASSERT_TRUE(emulator_.waitForStarted(kDeadlineMs));
        // Being started is not enough: the program may connect only after the emulator has
        // announced its serial port. Output can arrive in pieces, so it is gathered and searched
        // as a whole.
        ASSERT_TRUE(waitFor(
            [this] {
                output_ += emulator_.readAllStandardOutput().toStdString();
                return output_.find("serial port") != std::string::npos;
            },
            kDeadlineMs))
            << output_;
        const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
        ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
        // The same constant went to the emulator as its port, so both ends meet. The settings are
        // closed again below, before hmiMain runs.
        ASSERT_EQ(0, pcCfgWriteIntParameter("COM", kPort));
        // English, whatever an earlier run chose.
        ASSERT_EQ(0, pcCfgWriteIntParameter("LANGUAGE", 1));
        donePcCfgManagerDLL();

        hmiHooks().duplicateInstance = [](const char*) { return 0; };
        // The real library behind rights, level, login and language choice.
        ProgramLibrary& lib = hmiLibrary();
        lib.link.isConnect = [] { return stsIsConnect(); };
        lib.authority.checkAction = [](const char* action) { return athCheckAction(action); };
        lib.authority.currentLevel = [] { return athGetCurrentLevel(); };
        lib.dialogs.initAuthorityDialog = [] { return initAuthorityDialogDLL(); };
        lib.dialogs.doneAuthorityDialog = [] { return doneAuthorityDialogDLL(); };
        lib.dialogs.initLanguageDialog = [](int reload) {
            return initLanguageDialogDLL(static_cast<short>(reload));
        };
        lib.dialogs.callLanguageDialog = [] { return callLanguageDialog(); };
        lib.dialogs.doneLanguageDialog = [] { return doneLanguageDialogDLL(); };
        // The exception among these entries: a stub that opens no window and leaves its arguments
        // unwritten, so the tests have no status window to close.
        lib.dialogs.showStatusInfo = [](unsigned short*, unsigned short*, int) { return 0; };
    }
    // Runs even if SetUp failed part way, hence the check of the state. An emulator that ignores
    // the request to end is killed after the deadline.
    void TearDown() override {
        if (emulator_.state() != QProcess::NotRunning) {
            emulator_.terminate();
            if (!emulator_.waitForFinished(kDeadlineMs)) emulator_.kill();
        }
        HmiTest::TearDown();
    }

    // Blocks until the program has ended and returns its exit code, so inLoop may capture the
    // test's locals by reference. The quit is posted to the GUI queue after the steps instead of
    // being called from within the hook.
    int runOnScanner(const std::function<void()>& inLoop) {
        hmiHooks().mainPanelShown = [inLoop] {
            inLoop();
            uiPostToGui([] { uiQuitUserInterface(0); });
        };
        char name[] = "hmi_tests";
        char* argv[] = {name, nullptr};
        return hmiMain(1, argv);
    }

    QProcess emulator_;
    std::string output_;
};

}  // namespace

TEST_F(LoginProgramTest, LoginThroughTheMenuOpensTheCommandsOfTheLevel) {
    // Each flag starts at the opposite of what is expected below, so a step that never ran fails
    // the test.
    bool startLoginShown = false, connected = false;
    bool zoomDimmedBefore = false, zoomToolDimmedBefore = false;
    bool zoomDimmedAfter = true, zoomToolDimmedAfter = true;
    int levelAfterWrong = -1, levelAfter = -1;
    bool refusedStayedOpen = false;
    QString refusal;
    const int rc = runOnScanner([&] {
        // The program offers the login itself once the scanner is connected: declined here.
        whenShown([] { return shownWindow("AuthorityDialog"); },
                  [&](QWidget& login) {
                      startLoginShown = true;
                      QTest::keyClick(login.findChild<QComboBox*>("authority_combo_"),
                                      Qt::Key_Escape);
                  });
        // The menu login has the same object name as this one. Its watcher is armed only when the
        // first window is gone, or it would act on the wrong one.
        connected = waitFor(
            [&] {
                return startLoginShown && funcGetStartFlag() == 0 &&
                       !shownWindow("AuthorityDialog");
            },
            kDeadlineMs);
        zoomDimmedBefore = menuDimmed(MENU_MAIN_VIEW_ZOOM);
        zoomToolDimmedBefore = toolDimmed("MENU_MAIN_VIEW_ZOOM");
        // Through the menu: a wrong password (the box says so, the window stays), then the
        // scanner's password of level 2.
        whenShown([] { return shownWindow("AuthorityDialog"); },
                  [&](QWidget& login) {
                      auto* combo = login.findChild<QComboBox*>("authority_combo_");
                      auto* password = login.findChild<QLineEdit*>("password_edit_");
                      combo->setFocus();
                      // Home first makes the choice independent of the entry selected when the
                      // window opens.
                      QTest::keyClick(combo, Qt::Key_Home);
                      QTest::keyClick(combo, Qt::Key_Down);  // maintenance
                      // Armed before the click on OK, whose message box must be answered from its
                      // own event loop before the click returns.
                      whenShown([] { return shownMessageBox(); },
                                [&](QWidget& box) {
                                    refusal = static_cast<QMessageBox&>(box).text();
                                    static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
                                });
                      QTest::keyClicks(password, "WRONG2");
                      QTest::mouseClick(login.findChild<QPushButton*>("ok_button_"),
                                        Qt::LeftButton);
                      refusedStayedOpen = login.isVisible();
                      levelAfterWrong = athGetCurrentLevel();
                      // Typed without clearing the field, so this succeeds only if the refused
                      // text no longer stands in the way.
                      QTest::keyClicks(password, "MAINT2");
                      QTest::keyClick(password, Qt::Key_Return);
                  });
        // The level and the dimming are read right after this call with no wait, so the login and
        // the update of menu and toolbar must be complete when it returns.
        ChangeAuthorityCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
        levelAfter = athGetCurrentLevel();
        zoomDimmedAfter = menuDimmed(MENU_MAIN_VIEW_ZOOM);
        zoomToolDimmedAfter = toolDimmed("MENU_MAIN_VIEW_ZOOM");
    });
    EXPECT_EQ(0, rc);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(zoomDimmedBefore);
    EXPECT_TRUE(zoomToolDimmedBefore);
    EXPECT_TRUE(refusedStayedOpen);
    // The English wording relies on the language that SetUp stored.
    EXPECT_EQ(refusal, "The password is not valid for this authority level.");
    EXPECT_EQ(levelAfterWrong, 0);
    EXPECT_EQ(levelAfter, 2);
    EXPECT_FALSE(zoomDimmedAfter);
    EXPECT_FALSE(zoomToolDimmedAfter);
}

TEST_F(LoginProgramTest, LanguageChoiceThroughTheMenuStoresItAndTellsOfTheRestart) {
    QString notice, current;
    const int rc = runOnScanner([&] {
        bool startLoginShown = false;
        whenShown([] { return shownWindow("AuthorityDialog"); },
                  [&](QWidget& login) {
                      startLoginShown = true;
                      QTest::keyClick(login.findChild<QComboBox*>("authority_combo_"),
                                      Qt::Key_Escape);
                  });
        // Waits out the start-up login, so that the language command is given to a program that
        // has finished starting.
        waitFor(
            [&] {
                return startLoginShown && funcGetStartFlag() == 0 &&
                       !shownWindow("AuthorityDialog");
            },
            kDeadlineMs);
        whenShown([] { return shownWindow("LanguageDialog"); },
                  [&](QWidget& dialog) {
                      auto* combo = dialog.findChild<QComboBox*>("language_combo_");
                      // The language in use, confirmed unchanged: the settings other tests
                      // of this program share keep their language.
                      current = combo->currentText();
                      // As with the refused password, the watcher comes before the click that
                      // raises the box.
                      whenShown([] { return shownMessageBox(); },
                                [&](QWidget& box) {
                                    notice = static_cast<QMessageBox&>(box).text();
                                    static_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
                                });
                      QTest::mouseClick(dialog.findChild<QPushButton*>("ok_button_"),
                                        Qt::LeftButton);
                  });
        LanguageCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
    });
    EXPECT_EQ(0, rc);
    EXPECT_EQ(current, "English");
    EXPECT_EQ(notice, "The new language takes effect when the program is started again.");
    // Read only after hmiMain has returned, from the file itself and not through the library.
    const std::string settings =
        readFile(std::filesystem::path(settingsHome()) / "Tarvo" / "settings.reg");
    // A dword is written as eight hexadecimal digits, so language 1 appears as 00000001.
    EXPECT_NE(settings.find("\"LANGUAGE\"=dword:00000001"), std::string::npos) << settings;
}
