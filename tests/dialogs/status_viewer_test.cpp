// The current-action status: texts to the operator program's callback, the running-action
// flag of the status model and the hour-glass.
#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "dialogs_test_util.h"
#include "status/sts_vq4_info.h"
#include "vq4/vclstatus_itf.h"

using dialogs_test::WaitFor;

namespace {

// Filled by record() on whichever thread begins or ends an action, and not locked.
// BeginFromAWorkerThread therefore joins its worker before the main thread ends the action and
// appends here.
std::vector<std::string> g_texts;
// Copies the text into a string, so the tests can compare it after the callback has returned.
void record(const char* text) {
    g_texts.emplace_back(text);
}

// Events are processed first, so that a cursor change still waiting in the GUI thread's queue
// counts. Qt returns a null override cursor when none is set, hence the check before shape().
bool busyCursorShown() {
    QApplication::processEvents();
    return QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

class StatusViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_texts.clear();
        ASSERT_EQ(initStatusViewerDLL(record), 0);
    }
    // The viewer is closed before the cursor is looked at, so a test that ends with an action
    // still running is covered too.
    void TearDown() override {
        EXPECT_EQ(doneStatusViewerDLL(), 0);
        // No hour-glass survives the viewer.
        EXPECT_FALSE(busyCursorShown());
    }

    // Constructed before SetUp and destroyed after TearDown, so the panel texts are in place for
    // the viewer's whole life.
    dialogs_test::ScopedLanguage language_{dialogs_test::StandardPanels()};
    StsVQ4Info status_;
};

}  // namespace

// A plain TEST, since the fixture's SetUp would already have initialised the viewer.
TEST(StatusViewerFrameTest, CallsBeforeInitAnswerMinusTwoAndDoNothing) {
    g_texts.clear();
    EXPECT_EQ(statusViewerBeginAction("STORE_CONFIG_TO_VQ"), -2);
    EXPECT_EQ(statusViewerEndAction(), -2);
    EXPECT_EQ(statusViewerGetCurrentAction(), nullptr);
    EXPECT_EQ(doneStatusViewerDLL(), 0);
    EXPECT_TRUE(g_texts.empty());
    EXPECT_FALSE(busyCursorShown());
}

TEST_F(StatusViewerTest, BeginAndEndReachCallbackFlagAndCursor) {
    ASSERT_EQ(statusViewerBeginAction("STORE_CONFIG_TO_VQ"), 0);
    EXPECT_TRUE(status_.IsActionRunning());
    EXPECT_TRUE(busyCursorShown());
    ASSERT_EQ(statusViewerEndAction(), 0);
    EXPECT_FALSE(status_.IsActionRunning());
    EXPECT_FALSE(busyCursorShown());
    // Begin sends the text found for the identifier and end sends an empty one, so a single action
    // gives two entries.
    EXPECT_EQ(g_texts, (std::vector<std::string>{"Storing the configuration in the scanner", ""}));
    // The ended action's text stays readable.
    EXPECT_STREQ(statusViewerGetCurrentAction(), "Storing the configuration in the scanner");
}

TEST_F(StatusViewerTest, UnknownIdentifierIsPassedAsItIs) {
    ASSERT_EQ(statusViewerBeginAction("NOT_IN_THE_FILE"), 0);
    EXPECT_EQ(g_texts.back(), "NOT_IN_THE_FILE");
    EXPECT_STREQ(statusViewerGetCurrentAction(), "NOT_IN_THE_FILE");
    EXPECT_EQ(statusViewerEndAction(), 0);
}

// Two begins replace the text; one end brings back the cursor of before the first begin.
TEST_F(StatusViewerTest, SecondBeginNeverLeavesTheHourGlass) {
    ASSERT_EQ(statusViewerBeginAction("LOAD_CONFIG_FROM_VQ"), 0);
    ASSERT_EQ(statusViewerBeginAction("WAIT_FOR_CONNECTION"), 0);
    EXPECT_STREQ(statusViewerGetCurrentAction(), "Waiting for the connection");
    // Qt stacks override cursors: if both begins had pushed one, this single end would leave the
    // other showing.
    ASSERT_EQ(statusViewerEndAction(), 0);
    EXPECT_FALSE(busyCursorShown());
    EXPECT_FALSE(status_.IsActionRunning());
}

TEST_F(StatusViewerTest, EndWithoutBeginTellsTheEmptyTextAndKeepsTheCursor) {
    ASSERT_EQ(statusViewerEndAction(), 0);
    EXPECT_EQ(g_texts, (std::vector<std::string>{""}));
    EXPECT_FALSE(busyCursorShown());
    EXPECT_STREQ(statusViewerGetCurrentAction(), "");
}

TEST_F(StatusViewerTest, SecondInitKeepsTheFirstCallback) {
    // SetUp has already registered record; the one text counted below shows that this null did not
    // replace it.
    ASSERT_EQ(initStatusViewerDLL(nullptr), 0);
    ASSERT_EQ(statusViewerBeginAction("WAIT_FOR_CONNECTION"), 0);
    EXPECT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(statusViewerBeginAction(nullptr), -2);
    EXPECT_EQ(statusViewerEndAction(), 0);
}

TEST(StatusViewerNullCallbackTest, OnlyFlagAndCursorChange) {
    dialogs_test::ScopedLanguage language(dialogs_test::StandardPanels());
    StsVQ4Info status;
    ASSERT_EQ(initStatusViewerDLL(nullptr), 0);
    EXPECT_EQ(statusViewerBeginAction("WAIT_FOR_CONNECTION"), 0);
    EXPECT_TRUE(status.IsActionRunning());
    EXPECT_TRUE(busyCursorShown());
    // Without the fixture there is no TearDown, so the test itself must end the action and close
    // the viewer.
    EXPECT_EQ(statusViewerEndAction(), 0);
    EXPECT_FALSE(status.IsActionRunning());
    EXPECT_FALSE(busyCursorShown());
    EXPECT_EQ(doneStatusViewerDLL(), 0);
}

// Library threads begin actions too; the callback runs on them and the cursor still turns.
TEST_F(StatusViewerTest, BeginFromAWorkerThread) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        EXPECT_EQ(statusViewerBeginAction("STORE_CONFIG_TO_VQ"), 0);
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
    // Waits rather than checking once, because the cursor may turn only after the worker's call
    // has returned.
    EXPECT_TRUE(WaitFor([] { return busyCursorShown(); }));
    EXPECT_EQ(statusViewerEndAction(), 0);
}
