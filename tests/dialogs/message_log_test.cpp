// The message log: its lines, its window on request, its clear action and its geometry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

#include "dialogs/system/vclmessagedialog.h"
#include "dialogs/system/vclmessageviewer.h"
#include "dialogs_test_util.h"
#include "foundation/msc_save_stream.h"
#include "foundation/pccfg_manager.h"
#include "platform/registry.h"
#include "platform/vclwindowhooks.h"
#include "support/wait.h"
#include "vq4/vclmessage_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WaitFor;

namespace {

// Written on the viewer thread.
std::mutex g_statesMutex;
// Flags in the order the viewer reported them: 1 for a window opened, 0 for one closed. Read and
// write it only under g_statesMutex.
std::vector<int> g_windowStates;
// A plain function that reaches the tests through globals; it runs on the viewer's thread while
// the test thread may be reading.
void recordState(VclMessageViewer*, int flag) {
    std::lock_guard<std::mutex> lock(g_statesMutex);
    g_windowStates.push_back(flag);
}
// Returns a copy, so a caller compares a fixed snapshot while the viewer may already be adding the
// next flag.
std::vector<int> windowStates() {
    std::lock_guard<std::mutex> lock(g_statesMutex);
    return g_windowStates;
}

// Gives each test its own log and language. The helpers turn the viewer's asynchronous opening and
// closing into steps that finish before the test goes on.
class MessageLogTest : public ::testing::Test {
  protected:
    // The recorded flags are global and outlive a test, so they are emptied before this test's
    // viewer can report to the callback.
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_statesMutex);
            g_windowStates.clear();
        }
        viewer_.SetWindowCallback(recordState);
    }

    // Waits first for the viewer to report the window open, then for the widget to be visible. The
    // result can be null, so callers check it before use; the checks here are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    TMessageDialog* OpenAndWait() {
        viewer_.OpenWindow();
        EXPECT_TRUE(WaitFor([this] { return viewer_.IsWindowOpen(); }));
        TMessageDialog* w = viewer_.GetWindow();
        if (w) {
            EXPECT_TRUE(WaitFor([w] { return w->isVisible(); }));
        }
        return w;
    }
    // The viewer's own state and the widget's end are awaited separately, so no dialog is left
    // over for the next opening or the next test to find.
    void CloseAndWait() {
        viewer_.CloseWindow();
        EXPECT_TRUE(WaitFor([this] { return !viewer_.IsWindowOpen(); }));
        EXPECT_TRUE(WaitFor([] { return TopLevels<TMessageDialog>().empty(); }));
    }
    static QString MemoText(TMessageDialog* w) { return w->msg_memo_->toPlainText(); }

    // Declared before viewer_ and therefore destroyed after it: the language stays loaded for as
    // long as the viewer lives.
    dialogs_test::ScopedLanguage language_{dialogs_test::StandardPanels()};
    VclMessageViewer viewer_;
};

}  // namespace

TEST_F(MessageLogTest, LinesCarryTheTimeAndTheActionText) {
    viewer_.AddMessage("STORE_CONFIG_TO_VQ");
    viewer_.AddMessage("");
    VclMessageViewer::AddMessageToInstance("Port /dev/ttyS0 opened");
    auto lines = viewer_.GetLines();
    // Three calls give two lines, because the empty message adds none. The static call lands in
    // the same log as the calls on viewer_.
    ASSERT_EQ(lines.size(), 2u);
    // A known action name is replaced by its text from the language, while the port message below,
    // which is no such name, is kept word for word.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d: )"
                                                      "Storing the configuration in the scanner")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d: )"
                                                      "Port /dev/ttyS0 opened")))
        << lines[1];
}

// Uses no fixture, since its viewer_ would be the very log that must not exist here. Adding a text
// is then quietly accepted with 0, but a null text and the window calls answer -2.
TEST(MessageLogNoViewerTest, FeedingWithoutALogDoesNothing) {
    EXPECT_NO_THROW(VclMessageViewer::AddMessageToInstance("STORE_CONFIG_TO_VQ"));
    EXPECT_EQ(messageViewerAddMessage("STORE_CONFIG_TO_VQ"), 0);
    EXPECT_EQ(messageViewerAddMessage(nullptr), -2);
    EXPECT_EQ(messageViewerOpenWindow(), -2);
    EXPECT_EQ(messageViewerIsWindowOpen(), -2);
}

TEST_F(MessageLogTest, WindowShowsTheLogAndFollowsNewLines) {
    viewer_.AddMessage("first line");
    TMessageDialog* w = OpenAndWait();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowTitle(), "Messages");
    EXPECT_EQ(w->clear_msg_action_->text(), "Clear messages");
    EXPECT_TRUE(WaitFor([&] { return MemoText(w).endsWith(": first line"); }));
    // The viewer thread tells the state after the window shows.
    EXPECT_TRUE(WaitFor([] { return !windowStates().empty(); }));
    EXPECT_EQ(windowStates(), std::vector<int>{1});

    viewer_.AddMessage("WAIT_FOR_CONNECTION");
    EXPECT_TRUE(WaitFor([&] { return MemoText(w).endsWith(": Waiting for the connection"); }));
    // One line break means two lines: the earlier line stays and the new one is appended.
    EXPECT_EQ(MemoText(w).count('\n'), 1);

    CloseAndWait();
    EXPECT_TRUE(WaitFor([] { return windowStates().size() == 2; }));
    EXPECT_EQ(windowStates(), (std::vector<int>{1, 0}));
    // The log outlives its window.
    EXPECT_EQ(viewer_.GetLines().size(), 2u);
}

TEST_F(MessageLogTest, OpenWhileOpenDoesNotReopenAfterTheOperatorClosed) {
    TMessageDialog* w = OpenAndWait();
    ASSERT_NE(w, nullptr);
    // Taken while the window is open, so the second OpenWindow accounts for the single wake
    // expected at the end.
    const uint64_t wakes = viewer_.GetWakeCount();
    viewer_.OpenWindow();
    w->close();
    EXPECT_TRUE(WaitFor([this] { return !viewer_.IsWindowOpen(); }));
    // The viewer thread is through with the window once it told it closed.
    EXPECT_TRUE(WaitFor([] { return windowStates() == std::vector<int>{1, 0}; }));
    EXPECT_TRUE(WaitFor([] { return TopLevels<TMessageDialog>().empty(); }));
    // The request made while the window was open woke the thread once more, after the close; it
    // found the request dropped and opened nothing.
    EXPECT_TRUE(WaitFor([&] { return viewer_.GetWakeCount() == wakes + 1; }));
    EXPECT_FALSE(viewer_.IsWindowOpen());
    EXPECT_EQ(windowStates(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(TopLevels<TMessageDialog>().empty());
}

// The close found no window yet, so the window still opens.
TEST_F(MessageLogTest, CloseRightAfterOpenStillOpens) {
    viewer_.OpenWindow();
    viewer_.CloseWindow();
    EXPECT_TRUE(WaitFor([this] { return viewer_.IsWindowOpen(); }));
    CloseAndWait();
}

// The viewer's thread sleeps until the window is asked for (the pause only shows that nothing
// happens), and the request still opens the window at once.
TEST_F(MessageLogTest, ViewerSleepsUntilTheWindowIsAskedFor) {
    // The count is compared with its value before the pause, so wakes from the viewer's start do
    // not matter; a thread that polled would raise it.
    const uint64_t before = viewer_.GetWakeCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(viewer_.GetWakeCount(), before);
    ASSERT_NE(OpenAndWait(), nullptr);
    CloseAndWait();
}

TEST_F(MessageLogTest, CtrlCClearsWindowAndLog) {
    viewer_.AddMessage("old line");
    TMessageDialog* w = OpenAndWait();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !MemoText(w).isEmpty(); }));
    w->activateWindow();
    // The shortcut needs an active window with the focus in the memo; without this wait the key
    // could be sent too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, vq4test::kWaitMs));
    w->msg_memo_->setFocus();
    QTest::keyClick(w->msg_memo_, Qt::Key_C, Qt::ControlModifier);
    // Checked without waiting, because keyClick delivers the key on this thread and returns after
    // it was handled.
    EXPECT_TRUE(MemoText(w).isEmpty());
    EXPECT_TRUE(viewer_.GetLines().empty());

    viewer_.AddMessage("new line");
    EXPECT_TRUE(WaitFor([&] { return MemoText(w).endsWith(": new line"); }));
    // No line break means a single line, so the cleared text did not come back with the new
    // message.
    EXPECT_EQ(MemoText(w).count('\n'), 0);
    CloseAndWait();
}

TEST_F(MessageLogTest, FirstOpeningSitsInTheLowerRightCornerAndIsRemembered) {
    auto dir = dialogs_test::FreshDir("pc-settings");
    auto layout = dir / "vq4_pccfglayout.cfg";
    {
        // The block closes and destroys the stream before PcCfgManager is given the file's path.
        MscSaveOFStream out(layout, std::ios::binary | std::ios::trunc, true);
        std::string data = "2 \"Language\" 0\n";
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.Close();
    }
    PcCfgManager settings("VQ4-dialogs-test", layout.string());
    // A PC without the window's values.
    RegistryStore::CurrentUser().DeleteKey(settings.GetKeyPath() + "\\msg-dialog");

    TMessageDialog* w = OpenAndWait();
    ASSERT_NE(w, nullptr);
    QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // The whole window, its frame included, sits in the corner of the free area.
    EXPECT_EQ(w->frameGeometry().bottomRight(), desktop.bottomRight());
    EXPECT_EQ(w->size(), QSize(400, 100));
    // The fallback 7 differs from the expected 0, so a value that was never stored fails the
    // check. The -1 fallbacks below serve the same purpose.
    EXPECT_EQ(settings.ReadRegistryInteger(TMessageDialog::kFirst, 7), 0);
    EXPECT_EQ(settings.ReadRegistryInteger(TMessageDialog::kLeft, -1), w->pos().x());
    EXPECT_EQ(settings.ReadRegistryInteger(TMessageDialog::kTop, -1), w->pos().y());

    // Neither the position nor the size is a default, so finding 30, 40 and 300 by 150 again shows
    // that they were stored on closing and used by the next opening.
    w->move(30, 40);
    w->resize(300, 150);
    CloseAndWait();
    EXPECT_EQ(settings.ReadRegistryInteger(TMessageDialog::kLeft, -1), 30);
    EXPECT_EQ(settings.ReadRegistryInteger(TMessageDialog::kWidth, -1), 300);

    w = OpenAndWait();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pos(), QPoint(30, 40));
    EXPECT_EQ(w->size(), QSize(300, 150));
    CloseAndWait();
}

// The way the status interface drives the log: through the window hooks.
TEST(MessageLogItfTest, HooksReachTheModule) {
    dialogs_test::ScopedLanguage language(dialogs_test::StandardPanels());
    ASSERT_EQ(initMessageViewerDLL(), 0);
    ASSERT_TRUE(VclWindows::IsInstalled());
    ASSERT_EQ(VclWindows::InitMessageViewer(), 0);  // a second init keeps the one log
    EXPECT_TRUE(MscSingleInstance<VclMessageViewer>::Exists());
    EXPECT_EQ(VclWindows::MessageViewerAddMessage("LOAD_CONFIG_FROM_VQ"), 0);
    // The line added through the hook is read from the instance itself, which proves that both
    // work on the same log.
    EXPECT_EQ(MscSingleInstance<VclMessageViewer>::GetUser()->GetLines().size(), 1u);
    EXPECT_EQ(VclWindows::MessageViewerIsWindowOpen(), 0);
    EXPECT_EQ(VclWindows::MessageViewerOpenWindow(), 0);
    EXPECT_TRUE(WaitFor([] { return messageViewerIsWindowOpen() == 1; }));
    EXPECT_EQ(VclWindows::MessageViewerCloseWindow(), 0);
    EXPECT_TRUE(WaitFor([] { return messageViewerIsWindowOpen() == 0; }));
    EXPECT_EQ(VclWindows::DoneMessageViewer(), 0);
    EXPECT_FALSE(MscSingleInstance<VclMessageViewer>::Exists());
    // After the module is done the answer is -2, not the 0 that stands for an existing log with a
    // closed window.
    EXPECT_EQ(messageViewerIsWindowOpen(), -2);
}
