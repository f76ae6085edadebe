// The main window fits the screen it opens on, whatever geometry was stored on a larger one:
// its frame, close box and status bar stay visible.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/hmi_main_uir.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"

using namespace hmitest;

TEST_F(HmiTest, AMainWindowStoredOnALargerScreenOpensInsideThisOne) {
    const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
    ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& [name, value] : {std::pair<const char*, int>{"Window-Max", 0},
                                      {"Window-Left", available.right() - 200},
                                      {"Window-Top", available.bottom() - 100},
                                      {"Window-Width", available.width() + 700},
                                      {"Window-Height", available.height() + 500}})
        ASSERT_EQ(0, pcCfgWriteIntParameter(name, value));
    donePcCfgManagerDLL();

    QRect frame;
    int panelHeight = 0;
    int statusBottom = 0;
    runProgram([&] {
        frame = uiGetPanelWidget(session().panelMain)->frameGeometry();
        // The panel lays itself out again once the window system took the fitted size.
        waitFor(
            [&] {
                uiGetPanelAttribute(session().panelMain, UI_ATTR_HEIGHT, &panelHeight);
                int top = 0;
                int height = 0;
                uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_STATUS_LINE, UI_ATTR_TOP, &top);
                uiGetCtrlAttribute(session().panelMain, PANEL_MAIN_STATUS_LINE, UI_ATTR_HEIGHT,
                                   &height);
                statusBottom = top + height;
                return statusBottom <= panelHeight;
            },
            30000);
    });
    EXPECT_TRUE(available.contains(frame))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
        << frame.height() << " on " << available.width() << "x" << available.height();
    // The status bar was laid out for the fitted size.
    EXPECT_LE(statusBottom, panelHeight);
    EXPECT_GT(statusBottom, 0);
}
