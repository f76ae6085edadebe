// Pictures of the progress window and the message log for a look by eye, into the folder
// VQ4_SCREENSHOT_DIR names, for example under xvfb-run with QT_QPA_PLATFORM=xcb. Not a test:
// suites named ...Pictures are left out of the test run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "dialogs/system/vclmessagedialog.h"
#include "dialogs/system/vclmessageviewer.h"
#include "dialogs/system/vclprogressdialog.h"
#include "dialogs/system/vclprogressviewer.h"
#include "dialogs_test_util.h"
#include "vq4/vclprogress_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WaitFor;

TEST(ProgressPictures, ProgressWindowAndMessageLog) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    VclProgressItf::openPauseMs = 0;

    VclMessageViewer log;
    log.AddMessage("WAIT_FOR_CONNECTION");
    log.AddMessage("LOAD_CONFIG_FROM_VQ");
    ASSERT_EQ(initProgressDialogDLL("STORE_CONFIG_TO_VQ"), 0);
    ASSERT_EQ(setProgressAction("STORE_CONFIG_TO_VQ"), 0);
    ASSERT_EQ(setProgressStatus(64), 0);
    TProgressDialog* progress = TopLevels<TProgressDialog>().at(0);
    ASSERT_TRUE(WaitFor([&] { return progress->progress_action_->value() == 64; }));
    QTest::qWait(300);
    progress->grab().save(QString::fromLocal8Bit(dir) + "/progress_window.png");
    ASSERT_EQ(doneProgressDialogDLL(), 0);

    log.OpenWindow();
    ASSERT_TRUE(WaitFor([&] { return log.IsWindowOpen(); }));
    TMessageDialog* window = log.GetWindow();
    ASSERT_TRUE(WaitFor([&] { return window->msg_memo_->toPlainText().count('\n') == 2; }));
    QTest::qWait(300);
    window->grab().save(QString::fromLocal8Bit(dir) + "/message_log.png");
    log.CloseWindow();
    ASSERT_TRUE(WaitFor([&] { return !log.IsWindowOpen(); }));
}
