// The teach-in thread gives up (stop request) exactly while the receiving thread completes the
// teach-in: the outcome is decided once, and it matches the target: completed with the new
// contour, or failed with the target untouched.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "foundation/msc_single_instance.h"
#include "link/ptk_interface.h"
#include "link/ptk_message.h"
#include "measure/cmd_vq4_processing.h"
#include "measure/teach_in_thread.h"
#include "measure_test_util.h"

namespace {

using measuretest::FullScan;

constexpr int kDeadlineMs = 30000;

TEST(TeachInRaceTest, StopDuringTheCompletionLeavesOneConsistentOutcome) {
    measuretest::TestLanguage language;
    PtkInterface link{nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<TeachInThread> teachIn;
    std::thread owner;
    std::atomic<bool> completedAnswer{false};
    bool waiterSeen = false;

    // The end callback of the completion, on the receiving thread with the processing lock
    // held and the target already written: the owner stops the teach-in now, and the callback
    // goes on only once the teach-in thread waits for the lock (or has decided without it).
    CmdVQ4Processing processing(
        nullptr, nullptr,
        [&] {
            owner = std::thread([&] { teachIn->Stop(); });
            waiterSeen = measuretest::WaitUntil(
                [] { return CmdVQ4Processing::GetLock().GetLockCount() >= 2; }, std::chrono::milliseconds(kDeadlineMs));
            completedAnswer = teachIn->MarkCompleted();
        },
        nullptr);

    ConVQ4ConfigArea target(ConArea::PersonArea);
    target.MakeCircleContour(3000, 3000);
    const TeachInThread::Timing saved = TeachInThread::GetTiming();
    TeachInThread::GetTiming().stepMs = 10;
    TeachInThread::GetTiming().steps = kDeadlineMs / 10;
    TeachInThread::GetTiming().idleStepMs = 10;
    teachIn = std::make_unique<TeachInThread>(&target, 1, 100, 0.0, 360.0);
    teachIn->Start();
    // Reading on: from now on every measurement reaches the teach-in.
    ASSERT_TRUE(measuretest::WaitUntil(
        [&] { return processing.IsTeaching() && processing.IsReading(); },
        std::chrono::milliseconds(kDeadlineMs)));

    link.DeliverMessage(new PtkVQ4Message(0x21, FullScan(1800), {}));  // accumulated
    std::thread receiver(
        [&] { link.DeliverMessage(new PtkVQ4Message(0x21, FullScan(1800), {})); });  // completes
    receiver.join();
    ASSERT_TRUE(owner.joinable());
    owner.join();
    TeachInThread::GetTiming() = saved;

    EXPECT_TRUE(waiterSeen);
    const double radius = target.GetDistance(264).GetPoint().radius;
    // Written on the receiving thread before the decision: the teach-in counts as completed.
    EXPECT_DOUBLE_EQ(radius, 1700.0);
    EXPECT_TRUE(completedAnswer);
    EXPECT_FALSE(teachIn->HasFailed());
    EXPECT_FALSE(processing.IsTeaching());
}

}  // namespace
