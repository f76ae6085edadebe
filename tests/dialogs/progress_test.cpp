// The progress window through its exported functions and the library's progress reporter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "dialogs/system/vclmessageviewer.h"
#include "dialogs/system/vclprogressdialog.h"
#include "dialogs/system/vclprogressviewer.h"
#include "dialogs_test_util.h"
#include "foundation/log_directory.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_thread.h"
#include "support/program_end.h"
#include "vq4/vclprogress_itf.h"
#include "vq4/vclstatus_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WaitFor;

namespace {

std::vector<std::string> g_statusTexts;
void recordStatus(const char* text) {
    g_statusTexts.emplace_back(text);
}

TProgressDialog* Window() {
    auto windows = TopLevels<TProgressDialog>();
    return windows.size() == 1 ? windows.front() : nullptr;
}

class ProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VclProgressItf::openPauseMs = 0;
        g_statusTexts.clear();
        ASSERT_EQ(initStatusViewerDLL(recordStatus), 0);
    }
    void TearDown() override {
        EXPECT_EQ(doneProgressDialogDLL(), 0);
        EXPECT_EQ(doneStatusViewerDLL(), 0);
        VclProgressItf::openPauseMs = 1000;
        EXPECT_TRUE(WaitFor([] { return TopLevels<TProgressDialog>().empty(); }));
    }

    // Opens the window and waits until it shows.
    TProgressDialog* Open(const char* action = "STORE_CONFIG_TO_VQ") {
        EXPECT_EQ(initProgressDialogDLL(action), 0);
        TProgressDialog* w = Window();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(WaitFor([w] { return w->isVisible(); }));
        }
        return w;
    }

    static bool Shows(TProgressDialog* w, int percent) {
        return WaitFor([&] { return w->progress_action_->value() == percent; });
    }
    static bool ShowsText(TProgressDialog* w, const QString& text) {
        return WaitFor([&] { return w->label_message_->text() == text; });
    }

    dialogs_test::ScopedLanguage language_{dialogs_test::StandardPanels()};
};

}  // namespace

TEST(ProgressFrameTest, RefusalsBeforeInitAndForANullIdentifier) {
    EXPECT_EQ(initProgressDialogDLL(nullptr), -2);
    EXPECT_TRUE(TopLevels<TProgressDialog>().empty());
    EXPECT_EQ(setProgressStatus(10), -2);
    EXPECT_EQ(setProgressVisible(), -2);
    EXPECT_EQ(setProgressInvisible(), -2);
    EXPECT_EQ(doneProgressDialogDLL(), 0);

    // Before init, an action reaches neither the window nor the message log.
    VclMessageViewer log;
    EXPECT_EQ(setProgressAction("WAIT_FOR_CONNECTION"), -2);
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(ProgressTest, OpensOnTopWithTheActionAndBeginsTheStatusAction) {
    TProgressDialog* w = Open("STORE_CONFIG_TO_VQ");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(ShowsText(w, "Storing the configuration in the scanner"));
    EXPECT_EQ(w->progress_action_->value(), 0);
    // A blank before the percent sign, as before every unit of the program.
    EXPECT_EQ(w->Label_0P->text(), "0 %");
    EXPECT_EQ(w->Label_100p->text(), "100 %");
    EXPECT_EQ(g_statusTexts,
              (std::vector<std::string>{"Storing the configuration in the scanner"}));

    // A second open changes nothing; one done closes the window and ends the action.
    EXPECT_EQ(initProgressDialogDLL("LOAD_CONFIG_FROM_VQ"), 0);
    EXPECT_EQ(TopLevels<TProgressDialog>().size(), 1u);
    EXPECT_EQ(w->GetAction(), "STORE_CONFIG_TO_VQ");
    EXPECT_EQ(g_statusTexts.size(), 1u);
    EXPECT_EQ(doneProgressDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TProgressDialog>().empty());
    EXPECT_EQ(g_statusTexts.back(), "");
    EXPECT_EQ(setProgressStatus(10), -2);
}

// The window is titled by its action (not by the program) and follows it to the next action.
TEST_F(ProgressTest, TheTitleNamesTheActionAndFollowsIt) {
    TProgressDialog* w = Open("STORE_CONFIG_TO_VQ");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Storing the configuration in the scanner");
    ASSERT_EQ(setProgressAction("LOAD_CONFIG_FROM_VQ"), 0);
    EXPECT_TRUE(WaitFor([w] {
        return w->windowTitle() == "Loading the configuration from the scanner";
    })) << w->windowTitle().toStdString();
}

// Values are taken as unsigned 16 bits and capped at 100.
TEST_F(ProgressTest, PercentagesOutsideTheRange) {
    TProgressDialog* w = Open();
    ASSERT_NE(w, nullptr);
    const struct {
        int given;
        int shown;
    } cases[] = {{42, 42}, {150, 100}, {-1, 100}, {65536, 0}, {65536 + 30, 30}, {100, 100}};
    for (const auto& c : cases) {
        ASSERT_EQ(setProgressStatus(7), 0);
        ASSERT_TRUE(Shows(w, 7));
        ASSERT_EQ(setProgressStatus(c.given), 0);
        EXPECT_TRUE(Shows(w, c.shown)) << c.given;
    }
}

// The operator program runs long calls on a worker while its GUI thread stays free. Counted in
// the window's own timer ticks, not in milliseconds, so a loaded machine cannot fail it.
TEST_F(ProgressTest, UpdatesFromAWorkerReachTheWindowWithinATick) {
    TProgressDialog* w = Open();
    ASSERT_NE(w, nullptr);
    int ticks = 0;
    QObject::connect(w->close_timer_, &QTimer::timeout, w, [&ticks] { ++ticks; });
    for (int round = 1; round <= 4; ++round) {
        std::thread worker([&] { EXPECT_EQ(setProgressStatus(round * 20), 0); });
        worker.join();
        // No tick ran on this thread since the value was set; the first one must show it.
        const int before = ticks;
        ASSERT_TRUE(Shows(w, round * 20));
        EXPECT_LE(ticks - before, 1) << "shown only after " << ticks - before << " ticks";
    }

    std::thread worker([] { EXPECT_EQ(setProgressAction("LOAD_CONFIG_FROM_VQ"), 0); });
    worker.join();
    EXPECT_TRUE(ShowsText(w, "Loading the configuration from the scanner"));
}

TEST_F(ProgressTest, TheWholeActionOnAWorkerThread) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        EXPECT_EQ(initProgressDialogDLL("LOAD_CONFIG_FROM_VQ"), 0);
        EXPECT_EQ(setProgressStatus(60), 0);
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    TProgressDialog* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Shows(w, 60));
    done = false;
    std::thread closer([&] {
        EXPECT_EQ(doneProgressDialogDLL(), 0);
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    closer.join();
    EXPECT_TRUE(TopLevels<TProgressDialog>().empty());
}

// The window's pause before the action begins ends when the program ends, as the waits of the
// action's calls on the scanner do: the running pause and every later one. The pause is far
// longer than the test may take, so only the end can have ended it.
TEST_F(ProgressTest, ThePauseAfterOpeningEndsAtTheProgramsEnd) {
    VclProgressItf::openPauseMs = 60000;
    for (const bool endFirst : {false, true}) {
        SCOPED_TRACE(endFirst ? "pause begun after the end" : "pause running at the end");
        vq4test::ScopedProgramEnd end(endFirst ? vq4test::ScopedProgramEnd::When::Now
                                               : vq4test::ScopedProgramEnd::When::Later);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            EXPECT_EQ(initProgressDialogDLL("GET_VQ_STATUS_INFO"), 0);
            done = true;
        });
        ASSERT_TRUE(WaitFor([] { return Window() != nullptr && Window()->isVisible(); }));
        MscCallWaits::End();
        EXPECT_TRUE(WaitFor([&] { return done.load(); }));
        worker.join();
        end.Resume();
        EXPECT_EQ(doneProgressDialogDLL(), 0);
    }
}

TEST_F(ProgressTest, ReporterFeedsTheWindowAndTheMessageLog) {
    VclMessageViewer log;
    TProgressDialog* w = Open();
    ASSERT_NE(w, nullptr);
    MscProgress::Start(200);
    MscProgress::SetPosition(50);
    EXPECT_TRUE(Shows(w, 25));
    MscProgress::SetAction("WAIT_FOR_CONNECTION");
    EXPECT_TRUE(ShowsText(w, "Waiting for the connection"));
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_NE(log.GetLines()[0].find(": Waiting for the connection"), std::string::npos);

    ASSERT_EQ(setProgressAction("STORE_CONFIG_TO_VQ"), 0);
    EXPECT_EQ(log.GetLines().size(), 2u);

    // Once the window is gone the reports reach nothing.
    ASSERT_EQ(doneProgressDialogDLL(), 0);
    MscProgress::SetPosition(100);
    MscProgress::SetAction("LOAD_CONFIG_FROM_VQ");
    EXPECT_EQ(log.GetLines().size(), 2u);
}

TEST_F(ProgressTest, HiddenAndShownAgain) {
    TProgressDialog* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(setProgressInvisible(), 0);
    EXPECT_TRUE(WaitFor([w] { return !w->isVisible(); }));
    ASSERT_EQ(setProgressVisible(), 0);
    EXPECT_TRUE(WaitFor([w] { return w->isVisible(); }));

    // The hide key hides it until the next tick while it is meant to be visible.
    QTest::keyClick(w, Qt::Key_Return, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(WaitFor([w] { return w->isVisible(); }));
}

TEST_F(ProgressTest, TheOperatorCannotCloseIt) {
    TProgressDialog* w = Open();
    ASSERT_NE(w, nullptr);
    w->close();
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Window(), w);
}

// A dialog's own progress viewer is alive: the export cannot open a second window.
TEST_F(ProgressTest, SecondViewerIsRefusedAndLogged) {
    const auto logFile = MscLogDirectory::Path() / "exception.log";
    std::filesystem::remove(logFile);
    {
        VclProgressViewer direct("LOAD_CONFIG_FROM_VQ");
        EXPECT_EQ(initProgressDialogDLL("STORE_CONFIG_TO_VQ"), -1);
        EXPECT_EQ(setProgressStatus(10), -2);
    }
    std::ifstream log(logFile);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("EX_InstanceExists"), std::string::npos);
    EXPECT_NE(text.str().find("vclprogress_itf"), std::string::npos);
    EXPECT_EQ(g_statusTexts.size(), 0u);
}
