// The library's windows in a process without a QApplication (a console host): nothing may
// crash or hang; windows are simply not shown.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclmessageviewer.h"
#include "dialogs/system/vclprogressviewer.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs_test_util.h"
#include "foundation/log_directory.h"
#include "platform/system_dialogs.h"
#include "vq4/vclokcancel_itf.h"
#include "vq4/vclprogress_itf.h"
#include "vq4/vclstatus_itf.h"

// Runs the library's window modules in a process that has no QApplication and checks how each one
// gives way. Direct GUI calls throw and posted ones are dropped, the question dialog fails its
// init, and progress, status and message log go on working without a window. System dialogs answer
// without being shown. The first test checks the condition the others rest on, so no test here may
// create a QApplication.
TEST(NoApplicationTest, WindowOperationsAreRefused) {
    EXPECT_FALSE(VclGuiThread::HasApplication());
    EXPECT_FALSE(VclGuiThread::IsGuiThread());
    EXPECT_THROW(VclGuiThread::Call([] {}), VclGuiThread::EX_NoApplication);
    bool ran = false;
    VclGuiThread::Post([&] { ran = true; });
    EXPECT_FALSE(ran);
}

// A form that cannot be built: -1, one log entry naming the module, and a module that
// tries again at the next init.
TEST(NoApplicationTest, QuestionCannotBeCreated) {
    const auto logFile = MscLogDirectory::Path() / "exception.log";
    // An old log could already hold the entries searched for below, so it is removed before the
    // first init.
    std::filesystem::remove(logFile);
    EXPECT_EQ(initOkCancelDialogDLL(), -1);
    // The failed init left no dialog behind, so the call is refused with -2 instead of trying to
    // build one.
    EXPECT_EQ(callOkCancelDialog("a", "b"), -2);
    EXPECT_EQ(initOkCancelDialogDLL(), -1);
    std::ifstream in(logFile);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t first = log.find("<VclGuiThread::EX_NoApplication>");
    ASSERT_NE(first, std::string::npos);
    // Searching from just behind the first hit finds a second entry, so the second init really
    // tried again and logged its own failure.
    EXPECT_NE(log.find("<VclGuiThread::EX_NoApplication>", first + 1), std::string::npos);
    EXPECT_NE(log.find("   file: src\\vclokcancel_itf.cpp   line: "), std::string::npos);
}

TEST(NoApplicationTest, ProgressAndStatusRunWithoutWindows) {
    VclProgressItf::openPauseMs = 0;
    ASSERT_EQ(initStatusViewerDLL(nullptr), 0);
    ASSERT_EQ(initProgressDialogDLL("STORE_CONFIG_TO_VQ"), 0);
    EXPECT_EQ(setProgressStatus(50), 0);
    EXPECT_EQ(setProgressAction("WAIT_FOR_CONNECTION"), 0);
    // Progress is ended before the status viewer, the reverse of the order in which they were
    // started.
    EXPECT_EQ(doneProgressDialogDLL(), 0);
    EXPECT_EQ(doneStatusViewerDLL(), 0);
}

TEST(NoApplicationTest, MessageLogKeepsLinesAndOpensNoWindow) {
    VclMessageViewer log;
    log.AddMessage("line");
    log.OpenWindow();
    // Two turns of the viewer thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // The request to open is dropped without an exception, and the line added before it is still
    // there.
    EXPECT_FALSE(log.IsWindowOpen());
    EXPECT_EQ(log.GetLines().size(), 1u);
}

TEST(NoApplicationTest, SystemDialogsAnswerOnTheConsole) {
    VclGuiServices::Install();
    SystemDialogs::MessageRequest r;
    r.buttons = SystemDialogs::Buttons::YesNo;
    r.defaultButton = 1;
    // Index 1 of YesNo is the second button, so the expected answer is No.
    EXPECT_EQ(SystemDialogs::ShowMessage(r), SystemDialogs::Answer::No);
    // An empty optional means that no file was chosen.
    EXPECT_FALSE(SystemDialogs::AskFile({}).has_value());
}
