// The windows the measurement module drives through the GUI half's hooks: the teach-in's
// progress window, opened and closed once on every path and never closed by a thread its owner
// is joining, and the lines of the message log.
#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "measure/cmd_vq4_processing.h"
#include "measure/teach_in_thread.h"
#include "measure_test_util.h"
#include "platform/vclwindowhooks.h"
#include "vq4/cmdprocessinterface.h"
#include "vq4/coninterface.h"

namespace {

using measuretest::FullScan;

// Replaces the GUI window hooks with recorders and drives teach-ins and scanner messages through
// the exported measurement functions. The recorders append their text and the calling thread to
// one list under a mutex, because the test thread and the teach-in thread can both report there. A
// test starts a teach-in, waits until it is active, feeds scans, stops it or lets it time out, and
// then compares the order of the calls and, where it matters, their threads.
struct Call {
    std::string what;
    std::thread::id thread;
};

std::mutex g_mutex;
std::vector<Call> g_calls;

void Record(const std::string& what) {
    std::lock_guard<std::mutex> lk(g_mutex);
    g_calls.push_back({what, std::this_thread::get_id()});
}

// Returns a copy, so a caller walks the list without the lock while another thread may still be
// recording.
std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_calls;
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Call& c : Calls()) names.push_back(c.what);
    return names;
}

int OpenProgress(const char* id) {
    Record(std::string("open ") + id);
    return 0;
}
int CloseProgress() {
    Record("close");
    return 0;
}
int AddMessage(const char* text) {
    Record(std::string("log ") + text);
    return 0;
}

// Filled by position: slots 1 and 2 open and close the progress window, slot 15 adds a log line.
// The order must follow the declaration of VclWindowHooks.
const VclWindowHooks kHooks = {
    &OpenProgress, &CloseProgress, nullptr, nullptr, nullptr, nullptr, nullptr,     nullptr,
    nullptr,       nullptr,        nullptr, nullptr, nullptr, nullptr, &AddMessage, nullptr,
};

class WindowsTest : public testing::Test {
  protected:
    WindowsTest() {
        {
            std::lock_guard<std::mutex> lk(g_mutex);
            g_calls.clear();
        }
        VclWindows::Install(&kHooks);
        CmdVQ4Processing::ResetSharedState();
        // The timing is shared by all teach-ins, so the values found here are put back in the
        // destructor.
        timing_ = TeachInThread::GetTiming();
        TeachInThread::GetTiming().stepMs = 10;
        TeachInThread::GetTiming().steps = 500;
        TeachInThread::GetTiming().idleStepMs = 10;
        EXPECT_EQ(initContourDLL(4), 0);
        EXPECT_EQ(createConConfigArea(&handle_, 1), 0);
        EXPECT_EQ(initCmdProcessMotionDLL(nullptr), 0);
    }
    ~WindowsTest() override {
        // The modules go down before the hooks are removed, so a window call made during shutdown
        // still reaches the recorders.
        EXPECT_EQ(doneCmdProcessDLL(), 0);
        EXPECT_EQ(doneContourDLL(), 0);
        TeachInThread::GetTiming() = timing_;
        VclWindows::Install(nullptr);
        CmdVQ4Processing::ResetSharedState();
    }
    // The instance pointer is null until a processing object exists, hence the check before
    // IsTeaching is asked.
    bool Teaching() {
        return measuretest::WaitUntil([] {
            auto* p = MscSingleInstance<CmdVQ4Processing>::InstancePtr.load();
            return p && p->IsTeaching();
        });
    }
    bool Ended() {
        return measuretest::WaitUntil([] { return cmdTeachInRunning() == 0; });
    }

    measuretest::TestLanguage language_;
    measuretest::LinkRig rig_;
    uint32_t handle_ = 0;
    TeachInThread::Timing timing_;
};

TEST_F(WindowsTest, CompletedTeachInClosesItsWindowBeforeItCountsAsEnded) {
    // The teach-in completes by its scans alone: its time-out (the fixture's 5 s) is out of
    // reach, or a loaded machine that takes longer for the two scans times it out first.
    TeachInThread::GetTiming().steps = std::numeric_limits<uint32_t>::max();
    ASSERT_EQ(cmdTeachInStart(handle_, 1, 0, 0.0, 360.0), 0);
    ASSERT_TRUE(Teaching());
    // With a count of 1 it takes two scans: the first is accumulated, the second completes the
    // teach-in.
    rig_.Deliver(0x21, FullScan(2000));
    rig_.Deliver(0x21, FullScan(2000));
    ASSERT_TRUE(Ended());
    // Read without a further wait: the close must be recorded before cmdTeachInRunning returns 0.
    EXPECT_EQ(Names(), (std::vector<std::string>{"open TEACH-IN", "close"}));
    EXPECT_NE(Calls()[1].thread, std::this_thread::get_id());
    EXPECT_EQ(cmdTeachInStop(), 0);
    EXPECT_EQ(Names().size(), 2u);
}

// Three steps of 10 ms pass without a scan, so the teach-in ends as failed and a later stop
// returns -4 without closing again.
TEST_F(WindowsTest, TimedOutTeachInClosesItsWindow) {
    TeachInThread::GetTiming().steps = 3;
    ASSERT_EQ(cmdTeachInStart(handle_, 1, 0, 0.0, 360.0), 0);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Names(), (std::vector<std::string>{"open TEACH-IN", "close"}));
    EXPECT_EQ(cmdTeachInStop(), -4);
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(WindowsTest, TeachInStoppedByItsOwnerIsClosedOnTheOwnersThread) {
    // Five scans are asked for and none is delivered, so only the stop can end this teach-in.
    ASSERT_EQ(cmdTeachInStart(handle_, 5, 0, 0.0, 360.0), 0);
    ASSERT_TRUE(Teaching());
    EXPECT_EQ(cmdTeachInStop(), -4);
    const auto calls = Calls();
    ASSERT_EQ(Names(), (std::vector<std::string>{"open TEACH-IN", "close"}));
    EXPECT_EQ(calls[1].thread, std::this_thread::get_id());
}

TEST_F(WindowsTest, ScannerTextsGoToTheMessageLog) {
    ASSERT_EQ(cmdStartReading(), 0);
    rig_.Deliver(0x23, measuretest::Motion(1, 0, 0, FullScan(1000), {{0, 0, 0, 3}, {}, {}}));
    // Each byte pair is one value, high byte first: 0,8 is the number, 0,5 the parameter and 0,2
    // the function, which the text names first.
    rig_.Deliver(0x54, {0, 8, 0, 5, 0, 2});
    EXPECT_EQ(Names(), (std::vector<std::string>{
                           "log Motion state: Speed range 3",
                           "log Scanner warning: function 2, number 8, parameter 5] "}));
}

}  // namespace
