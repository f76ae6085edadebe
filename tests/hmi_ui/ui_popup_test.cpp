// Popups: scripted answers, popup panels with their own loop, the standard message box.

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "ui_test_support.h"

using namespace uitest;

namespace {

class PopupTest : public UiTest {};

TEST_F(PopupTest, AHookAnswersEveryPopupAndSeesWhatWasAsked) {
    std::vector<UiPopupRequest> asked;
    uiSetPopupHook([&](const UiPopupRequest& r, std::string* path) {
        asked.push_back(r);
        if (r.kind == UI_POPUP_FILE_SELECT) {
            *path = "/tmp/x.cfg";
            return static_cast<int>(UI_FILE_NEW);
        }
        return r.kind == UI_POPUP_CONFIRM ? 1 : 0;
    });
    EXPECT_EQ(UI_OK, uiMessagePopup("Error load language-text", "text"));
    EXPECT_EQ(1, uiConfirmPopup("End", "End the program?"));
    std::string path;
    EXPECT_EQ(UI_FILE_NEW,
              uiFileSelectPopup("/tmp", "a.cfg", "*.cfg;*.txt", "Save", UI_FILE_SAVE, &path));
    EXPECT_EQ("/tmp/x.cfg", path);
    ASSERT_EQ(3u, asked.size());
    EXPECT_EQ(UI_POPUP_MESSAGE, asked[0].kind);
    EXPECT_EQ("Error load language-text", asked[0].title);
    EXPECT_EQ(UI_POPUP_CONFIRM, asked[1].kind);
    EXPECT_EQ("*.cfg;*.txt", asked[2].filter);
    EXPECT_EQ(UI_FILE_SAVE, asked[2].mode);

    // A hook that gives no path counts as cancelled.
    uiSetPopupHook([](const UiPopupRequest&, std::string*) { return 1; });
    EXPECT_EQ(UI_FILE_NONE, uiFileSelectPopup("", "", "", "Open", UI_FILE_LOAD, &path));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(UI_ERR_ARGUMENT, uiFileSelectPopup("", "", "", "Open", 7, &path));
}

TEST_F(PopupTest, TheMessageBoxWaitsForTheOperator) {
    bool closed = false;
    QTimer::singleShot(20, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(QString::fromUtf8("Gr\u00FC\u00DFe"), box->windowTitle());
        closed = true;
        box->accept();
    });
    EXPECT_EQ(UI_OK, uiMessagePopup("Gr\xFC\xDF"
                                    "e",
                                    "body"));
    EXPECT_TRUE(closed);
}

int endWithCode(int panel, int, int event, void* data, int, int) {
    if (event == UI_EVENT_COMMIT) uiEndPopup(panel, *static_cast<int*>(data));
    return 0;
}

TEST_F(PopupTest, APopupPanelRunsUntilItsCallbackEndsIt) {
    const int main = uiNewPanel(0, "main", 50, 50, 200, 300);
    uiDisplayPanel(main);
    const int popup = uiNewPanel(main, "message", 20, 20, 100, 200);
    int code = 4;
    uiNewCtrl(popup, UI_CTRL_COMMAND_BUTTON, 2, "OK", 60, 60, 80, 26);
    uiInstallCtrlCallback(popup, 2, endWithCode, &code);
    QTimer::singleShot(10, [&] {
        EXPECT_TRUE(uiGetPanelWidget(popup)->isVisible());
        EXPECT_TRUE(uiGetPanelWidget(popup)->isModal());
        QTest::mouseClick(uiGetCtrlWidget(popup, 2), Qt::LeftButton);
    });
    EXPECT_EQ(4, uiRunPopup(popup));
    EXPECT_FALSE(uiGetPanelWidget(popup)->isVisible());
    EXPECT_EQ(UI_ERR_ARGUMENT, uiEndPopup(popup, 1));  // not running any more
}

TEST_F(PopupTest, NestedPopupsEndInnerFirstAndDiscardEndsALoop) {
    const int main = uiNewPanel(0, "main", 50, 50, 200, 300);
    const int outer = uiNewPanel(main, "outer", 10, 10, 100, 150);
    const int inner = uiNewPanel(main, "inner", 30, 30, 100, 150);
    int innerResult = -1;
    QTimer::singleShot(5, [&] {
        // The outer popup is asked to end while the inner one still runs: the inner returns
        // first, then the outer.
        QTimer::singleShot(5, [&] {
            uiEndPopup(outer, 8);
            QTimer::singleShot(5, [&] { uiDiscardPanel(inner); });
        });
        innerResult = uiRunPopup(inner);
    });
    EXPECT_EQ(8, uiRunPopup(outer));
    EXPECT_EQ(0, innerResult);
    EXPECT_EQ(nullptr, uiGetPanelWidget(inner));
}

}  // namespace

namespace {

class InstanceTest : public UiTest {};

TEST_F(InstanceTest, ASecondStartBringsTheFirstToTheFront) {
    const std::string name = "hmi-ui-test-" + std::to_string(QCoreApplication::applicationPid());
    ASSERT_EQ(0, uiCheckForDuplicateInstance(name.c_str()));
    const int main = uiNewPanel(0, "main", 50, 50, 200, 300);
    uiDisplayPanel(main);
    uiSetPanelAttribute(main, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_MINIMIZE);
    // The second start (here from this process once more) finds the first and asks it.
    EXPECT_EQ(1, uiCheckForDuplicateInstance(name.c_str()));
    EXPECT_TRUE(waitFor([&] {
        int zoom = -1;
        uiGetPanelAttribute(main, UI_ATTR_WINDOW_ZOOM, &zoom);
        return zoom == UI_WINDOW_NORMAL;
    }));
    // Another program's name is no instance of this one.
    EXPECT_EQ(0, uiCheckForDuplicateInstance((name + "-other").c_str()));
    EXPECT_EQ(UI_ERR_ARGUMENT, uiCheckForDuplicateInstance(""));
}

}  // namespace
