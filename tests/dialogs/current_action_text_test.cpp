// The text of the current action handed to a caller stays valid while other threads ask for
// the (meanwhile changed) text.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "dialogs_test_util.h"
#include "vq4/vclstatus_itf.h"

TEST(CurrentActionTextTest, AnotherThreadsQueryLeavesTheCallersTextIntact) {
    dialogs_test::ScopedLanguage language{dialogs_test::StandardPanels()};
    ASSERT_EQ(initStatusViewerDLL(nullptr), 0);
    ASSERT_EQ(statusViewerBeginAction("STORE_CONFIG_TO_VQ"), 0);
    const char* mine = statusViewerGetCurrentAction();
    ASSERT_NE(mine, nullptr);
    const std::string before = mine;

    ASSERT_EQ(statusViewerBeginAction("WAIT_FOR_CONNECTION"), 0);
    std::string theirs;
    std::thread other([&theirs] {
        const char* text = statusViewerGetCurrentAction();
        if (text != nullptr) theirs = text;
    });
    other.join();

    EXPECT_EQ(theirs, "Waiting for the connection");
    EXPECT_EQ(before, "Storing the configuration in the scanner");
    EXPECT_STREQ(mine, before.c_str());
    // The caller's next query gives the new text.
    EXPECT_STREQ(statusViewerGetCurrentAction(), "Waiting for the connection");
    EXPECT_EQ(statusViewerEndAction(), 0);
    EXPECT_EQ(doneStatusViewerDLL(), 0);
}
