// The whole program on the simulated scanner: start-up with the real library, the main window,
// the ways out of the user-interface loop and the window settings kept for the next start.

#include <QTest>
#include <QWidget>

#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/program_exit.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"

using namespace hmitest;

namespace {

std::string layoutPath() {
    return programDirectory() + "/config_files/vq4_pccfglayout.cfg";
}

// Reads one integer through the library's own configuration manager, opened and closed around the
// read. The value starts at -12345, so a read that sets nothing shows up in the caller's
// comparison. EXPECT is used because a function with a return value cannot hold ASSERT.
int storedSetting(const char* name) {
    EXPECT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layoutPath().c_str()));
    int value = -12345;
    pcCfgReadIntParameter(name, &value);
    donePcCfgManagerDLL();
    return value;
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void storeSetting(const char* name, int value) {
    ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layoutPath().c_str()));
    ASSERT_EQ(0, pcCfgWriteIntParameter(name, value));
    donePcCfgManagerDLL();
}

// Hands each character straight to the main panel's callback as a key press, so neither keyboard
// focus nor the event queue plays a part. The panel must exist, so call it only inside a run.
void typeKeys(const char* keys) {
    for (const char* k = keys; *k; ++k)
        PanelMainCallback(session().panelMain, 0, UI_EVENT_KEYPRESS, nullptr, *k, 0);
}

}  // namespace

TEST_F(HmiTest, TheProgramStartsOnTheSimulatedScannerAndShowsItsMainWindow) {
    std::string title;
    std::string status;
    std::string exitText;
    int pages = 0;
    bool visible = false;
    int topMenusDimmed = 0;
    // The body runs while the program is up, so everything read from its panels goes into locals
    // that are compared after the run has returned.
    const int rc = runProgram([&] {
        uiGetPanelAttribute(session().panelMain, UI_ATTR_TITLE, &title);
        uiTabGetNumPages(session().panelMain, session().mainTabCtrl, &pages);
        visible = uiGetPanelWidget(session().panelMain)->isVisible();
        const int bar = uiGetPanelMenuBar(session().panelMain);
        uiGetMenuBarAttribute(bar, MENU_MAIN_FILE_EXIT, UI_ATTR_ITEM_NAME, &exitText);
        // Each dimmed menu adds 1, so the expected sum of 2 means that both File and Help are
        // dimmed at this point.
        for (int menu : {MENU_MAIN_FILE, MENU_MAIN_HELP}) {
            int d = 0;
            uiGetMenuBarAttribute(bar, menu, UI_ATTR_DIMMED, &d);
            topMenusDimmed += d;
        }
        // The status viewer's text of the start-up reaches the status line.
        waitFor([&] {
            // Each poll overwrites the text, so the last one read is there for the comparison
            // below even if the wait runs out.
            uiGetCtrlVal(session().panelMain, PANEL_MAIN_STATUS_LINE, &status);
            return !status.empty();
        });
    });
    EXPECT_EQ(0, rc);
    EXPECT_TRUE(visible);
    EXPECT_EQ("VQ4 configuration program", title);
    EXPECT_EQ(4, pages);
    EXPECT_EQ("Exit ...", exitText);
    EXPECT_EQ(2, topMenusDimmed);
    EXPECT_EQ("Waiting for the connection to the scanner ...", status);
    EXPECT_TRUE(shown.empty());
}

TEST_F(HmiTest, QuitKeysEndTheProgramWithoutQuestionAndKeepTheWindowSettings) {
    storeSetting("Window-Max", 0);
    bool stillRunning = true;
    int rc = runProgram([&] {
        uiSetPanelAttribute(session().panelMain, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_NORMAL);
        uiSetPanelPos(session().panelMain, -30, -20);
        // Height comes before width here: 640 and 900 return below as Window-Height 640 and
        // Window-Width 900. The negative position above is stored as 0 for both edges.
        uiSetPanelSize(session().panelMain, 640, 900);
        // A wrong letter starts the count again without counting as a new first letter.
        typeKeys("QUQUIT");
        // Lower-case letters do not count. In the sequence before, the second Q clears the count
        // of two, and U, I, T then find no first letter.
        typeKeys("quit");
        stillRunning = true;
        typeKeys("QUIT");
        // The keys only request the end: the callback returns and the body finishes before the run
        // comes back with 0.
        stillRunning = false;
    });
    EXPECT_EQ(0, rc);
    EXPECT_FALSE(stillRunning);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(0, storedSetting("Window-Left"));
    EXPECT_EQ(0, storedSetting("Window-Top"));
    EXPECT_EQ(900, storedSetting("Window-Width"));
    EXPECT_EQ(640, storedSetting("Window-Height"));
    EXPECT_EQ(0, storedSetting("Window-Max"));

    // The next start takes the stored size back.
    int width = 0;
    int height = 0;
    rc = runProgram([&] {
        uiGetPanelAttribute(session().panelMain, UI_ATTR_WIDTH, &width);
        uiGetPanelAttribute(session().panelMain, UI_ATTR_HEIGHT, &height);
    });
    EXPECT_EQ(900, width);
    EXPECT_EQ(640, height);
}

TEST_F(HmiTest, AWindowClosedMinimisedIsStoredAndRestoredMaximised) {
    runProgram(
        [] { uiSetPanelAttribute(session().panelMain, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_MINIMIZE); });
    // A minimised window is stored with the same flag value that brings the next start up
    // maximised.
    EXPECT_EQ(1, storedSetting("Window-Max"));
    int zoom = -1;
    runProgram([&] { uiGetPanelAttribute(session().panelMain, UI_ATTR_WINDOW_ZOOM, &zoom); });
    EXPECT_EQ(UI_WINDOW_MAXIMIZE, zoom);
}

TEST_F(HmiTest, TheExitQuestionDecidesAndTheTimersFollowTheAnswer) {
    int suspendedAfterNo = -1;
    bool endedByYes = false;
    const int rc = runProgram([&] {
        // The suspend count is compared with its value before the question, so only an unbalanced
        // suspend or resume in the exit path shows.
        const int before = uiGetTimerSuspendCount();
        confirmAnswer = 0;
        funcExitProgram();
        suspendedAfterNo = uiGetTimerSuspendCount() - before;
        confirmAnswer = 1;
        // The close box asks the same question; yes ends the loop.
        uiGetPanelWidget(session().panelMain)->close();
        endedByYes = true;
    });
    EXPECT_EQ(0, rc);
    EXPECT_EQ(0, suspendedAfterNo);
    EXPECT_TRUE(endedByYes);
    // One question for the exit function and one for the close box; the assertion also guards the
    // access to the first entry.
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ("Exit", asked[0]);
    EXPECT_EQ(0, uiGetTimerSuspendCount());
}

TEST_F(HmiTest, TheSessionsEndTaskRequestIsRefusedAndAsksTheOperator) {
    int answer = 0;
    runProgram([&] {
        confirmAnswer = 0;
        answer = uiDeliverEndTask();
    });
    // With the operator answering no, a non-zero result stands for the refusal.
    EXPECT_NE(0, answer);
    ASSERT_EQ(1u, asked.size());
}
