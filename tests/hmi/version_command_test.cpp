// The information command of the help menu: it opens the library's version dialog over the
// version info file shipped beside the program, and frees it when the operator closes it.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/app_commands.h"
#include "app/hmi_main_uir.h"
#include "hmi_test_support.h"

using namespace hmitest;

namespace {

QWidget* VersionDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "VersionDialog" && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

TEST_F(MainPanelTest, TheInformationCommandShowsTheVersionOfTheShippedFiles) {
    grant({"VIEW_HELP"});  // the command's own right
    endStartPhase();
    QString version;
    bool closed = false;
    // The dialog is modal: look at it from inside its loop, then close it with OK.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = VersionDialog();
        if (!dialog) return;
        poll.stop();
        version = dialog->findChild<QLabel*>("version_label_")->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>("ok_button_"), Qt::LeftButton);
        closed = true;
    });
    poll.start();
    InfoCallback(session().panelMain, MENU_MAIN_HELP_INFO, UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(version.startsWith("Version ")) << version.toStdString();
    EXPECT_TRUE(shown.empty()) << shown.front().text;
    // Each use builds a new dialog and frees it afterwards.
    EXPECT_TRUE(waitFor(
        [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "VersionDialog") return false;
            return true;
        },
        30000));
    // Other events of the menu item do nothing.
    InfoCallback(session().panelMain, MENU_MAIN_HELP_INFO, UI_EVENT_LEFT_CLICK, nullptr, 0, 0);
    EXPECT_EQ(VersionDialog(), nullptr);
}
