// The message path of CmdVQ4Processing: dispatch, measurement and motion-state texts, device
// messages, teach-in and the single measurement, on a protocol interface without a line.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "diagnosis/err_vq4_error_list_manager.h"
#include "foundation/err_handling.h"
#include "foundation/msc_progress.h"
#include "link/ptk_interface.h"
#include "link/ptk_message.h"
#include "measure/cmd_vq4_processing.h"
#include "measure_test_util.h"

namespace {

using measuretest::Bytes;
using measuretest::FullScan;
using measuretest::Motion;
using measuretest::MotionRow;
using measuretest::Values;

// Guards g_forwarded, because the single-measurement tests run the request on a second thread
// while the test thread delivers.
std::mutex g_mutex;
std::vector<uint8_t> g_forwarded;  // ids that reached the link's own message callback

// The callback owns the message it gets, so the unique_ptr destroys it once its id is noted.
void Forwarded(const PtkMessage* m) {
    std::unique_ptr<const PtkMessage> owned(m);
    std::lock_guard<std::mutex> lk(g_mutex);
    g_forwarded.push_back(dynamic_cast<const PtkVQ4Message*>(m)->GetId());
}

std::vector<uint8_t> ForwardedIds() {
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_forwarded;
}

// The new message belongs to whoever receives it; the tests never delete it themselves.
const PtkMessage* Msg(uint8_t id, const Bytes& data = {}) {
    return new PtkVQ4Message(id, data, {});
}

// The state goes into the second byte of the first motion row; the other two rows stay zero.
Bytes MotionScan(uint8_t state, uint16_t radius = 1000) {
    return Motion(1, 0, 0, FullScan(radius), {{0, 0, 0, state}, {}, {}});
}

class ProcessingTest : public testing::Test {
  protected:
    ProcessingTest() {
        // The list is a global and outlives each test, so ids of the test before would otherwise
        // show up in this one.
        g_forwarded.clear();
        CmdVQ4Processing::ResetSharedState();
        MscProgress::SetStatusCallback([this](uint16_t percent) {
            std::lock_guard<std::mutex> lk(mutex_);
            percents_.push_back(percent);
        });
    }
    ~ProcessingTest() override {
        // The callback captures this fixture, so it is taken away while mutex_ and percents_ still
        // exist; members are destroyed only after this body.
        MscProgress::SetStatusCallback(nullptr);
        // The motion state last told and the scan counter are the process's: the next test
        // starts without them.
        CmdVQ4Processing::ResetSharedState();
    }

    // A processing object with recording callbacks; endCallback false leaves the teach-in end
    // callback empty.
    void Create(bool endCallback = true) {
        proc_ = std::make_unique<CmdVQ4Processing>(
            &errors_,
            [this](ConVQ4MeasureArea& area) {
                ++measurements_;
                // Index 100 is the probe point of these tests; on the wire, where indices count
                // from 1, it is 101.
                lastRadius100_ = area.GetDistance(100).GetPoint().radius;
            },
            endCallback ? CmdVQ4Processing::TeachInEndCallback([this] { ++teachInEnds_; })
                        : CmdVQ4Processing::TeachInEndCallback(),
            [this](std::string text) {
                std::lock_guard<std::mutex> lk(mutex_);
                texts_.push_back(std::move(text));
            });
    }

    void Deliver(uint8_t id, const Bytes& data) { link_.DeliverMessage(Msg(id, data)); }

    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lk(mutex_);
        return texts_;
    }
    std::vector<uint16_t> Percents() {
        std::lock_guard<std::mutex> lk(mutex_);
        return percents_;
    }
    // Collects the reports in the order the iterator gives them. The pointers are borrowed from
    // errors_ and must not be deleted.
    std::vector<const ErrHandling::DescibeError*> Errors() {
        std::vector<const ErrHandling::DescibeError*> all;
        ErrHandling::Iterator it(errors_);
        while (it.HasMore()) all.push_back(it.Next());
        return all;
    }

    measuretest::TestLanguage language_;
    ErrHandling errors_{"measure_errors.log", nullptr};
    PtkInterface link_{nullptr, &Forwarded, nullptr, nullptr};
    // Declared after errors_ and link_, so it is destroyed before them: a processing object that
    // is still reading gives the link its old callback back when it goes, and needs the link for
    // that.
    std::unique_ptr<CmdVQ4Processing> proc_;
    std::atomic<int> measurements_{0};
    std::atomic<int> teachInEnds_{0};
    std::atomic<double> lastRadius100_{-1.0};
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<uint16_t> percents_;
};

TEST_F(ProcessingTest, ReadingTakesOverTheMessagePathAndHandsOnOtherMessages) {
    Create();
    // One processing object may exist at a time; proc_ is alive, so a second constructor call
    // throws.
    EXPECT_THROW(CmdVQ4Processing(nullptr, {}, {}, {}),
                 MscSingleInstanceExceptions::EX_InstanceExists);
    Deliver(0x21, FullScan(2000));
    EXPECT_EQ(measurements_, 0);
    EXPECT_EQ(ForwardedIds(), (std::vector<uint8_t>{0x21}));

    proc_->StartReading();
    proc_->StartReading();  // nothing changes the second time
    EXPECT_EQ(link_.GetMessageCallback(), &CmdVQ4Processing::rxMessageStatic);
    Deliver(0x21, FullScan(2000));
    // 0x22 is consumed without effect: it neither counts as a measurement nor turns up among the
    // forwarded ids, unlike 0x41, which is handed on to the callback that was set before.
    Deliver(0x22, {});
    Deliver(0x41, {1, 2});
    // A single one-byte value for wire index 101: 0x64 is even, so it is an unmarked 100 mm at
    // index 100.
    Deliver(0x20, Values(1, 101, 101, {0x64}, 1));
    EXPECT_EQ(measurements_, 2);
    EXPECT_EQ(lastRadius100_.load(), 100.0);
    EXPECT_EQ(ForwardedIds(), (std::vector<uint8_t>{0x21, 0x41}));

    proc_->StopReading();
    EXPECT_EQ(link_.GetMessageCallback(), &Forwarded);
    Deliver(0x21, FullScan(2000));
    EXPECT_EQ(measurements_, 2);
}

TEST_F(ProcessingTest, PayloadErrorLeavesTheMessagePathWithTheAreaReset) {
    Create();
    proc_->StartReading();
    Deliver(0x21, FullScan(2000));
    // The last index, 9, lies before the first, 10, so the payload is refused. The exception comes
    // out of the delivery itself, the measurement callback is not called, and the 2000 mm of the
    // scan before are gone from the area.
    EXPECT_THROW(Deliver(0x21, Values(1, 10, 9, {100, 100})), CmdVQ4Processing::EX_MessageNotValid);
    EXPECT_EQ(proc_->GetMeasureArea().GetDistance(100).GetPoint().radius, 0.0);
    EXPECT_EQ(measurements_, 1);
    // The path goes on with the next message.
    Deliver(0x21, FullScan(2000));
    EXPECT_EQ(measurements_, 2);
}

TEST_F(ProcessingTest, MessagesAfterTheObjectWentAreRefusedAndDestroyed) {
    Create();
    proc_->StartReading();
    proc_.reset();
    EXPECT_EQ(link_.GetMessageCallback(), &Forwarded);
    // A message that still had the old callback in hand finds no object (and is not leaked).
    EXPECT_THROW(CmdVQ4Processing::rxMessageStatic(Msg(0x21, FullScan(1000))),
                 MscSingleInstanceExceptions::EX_InstanceNotExists);
    // A null message is accepted quietly even without an object; only a real message raises the
    // exception.
    CmdVQ4Processing::rxMessageStatic(nullptr);
}

TEST_F(ProcessingTest, MotionStateIsReportedAsTextWhenItChanges) {
    Create();
    proc_->StartReading();
    // The first state is reported even when it is 0: nothing was reported before.
    Deliver(0x23, MotionScan(0));
    Deliver(0x23, MotionScan(0));
    Deliver(0x21, FullScan(1000));  // no motion block: no text
    Deliver(0x23, MotionScan(3));
    // The states arrive as 0, 0, none, 3 and 0x0B, which makes three changes and three texts. All
    // five messages still count as measurements, whether or not a text was sent.
    Deliver(0x23, MotionScan(0x0B));  // no text of its own: the identifier stands in
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Motion state: Standstill", "Motion state: Speed range 3",
                                        "Motion state: 0B"}));
    EXPECT_EQ(CmdVQ4Processing::GetLastMotionState(), 0x0Bu);
    EXPECT_EQ(measurements_, 5);
}

// Builds the six payload bytes as three big-endian words. DeviceMessage(7, 0, 2) gives 00 07 00 00
// 00 02: the function comes last here, but first in the reported text.
Bytes DeviceMessage(uint16_t number, uint16_t parameter, uint16_t function) {
    Bytes b;
    measuretest::Put16(b, number);
    measuretest::Put16(b, parameter);
    measuretest::Put16(b, function);
    return b;
}

TEST_F(ProcessingTest, DeviceMessagesBecomeErrorReportsAndTexts) {
    Create();
    proc_->StartReading();
    auto manager = std::make_unique<ErrVQ4ErrorListManager>("");
    // Texts are looked up by function and number together. Function 2 with number 8 has no entry
    // below and so falls back to the default text, "Unknown message".
    manager->AddText(2, 7, "err_window_dirty");
    manager->AddText(2, 9, "no_such_text");
    const std::string numbers = "function 2, number 7, parameter 0] ";
    struct Case {
        uint8_t id;
        Bytes data;
        std::string text;
    } cases[] = {
        {0x53, DeviceMessage(7, 0, 2), "Scanner error: Front window dirty [" + numbers},
        {0x54, DeviceMessage(8, 5, 2),
         "Scanner warning: Unknown message [function 2, number 8, parameter 5] "},
        // A text the language file lacks shows its identifier.
        {0x53, DeviceMessage(9, 1, 2),
         "Scanner error: no_such_text [function 2, number 9, parameter 1] "},
        // Bytes after the sixth are ignored.
        {0x54,
         {0, 1, 0, 2, 0, 3, 9, 9},
         "Scanner warning: Unknown message [function 3, number 1, parameter 2] "},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // 0x53 is reported as an error and 0x54 as a warning. In the last case the bytes 00 01 00
        // 02 00 03 are number 1, parameter 2 and function 3, and the two nines are left over.
        Deliver(c.id, c.data);
        expected.push_back(c.text);
    }
    // Without the manager the scanner's message and the bracket are left out.
    manager.reset();
    Deliver(0x53, DeviceMessage(7, 0, 2));
    expected.push_back("Scanner error: " + numbers);

    EXPECT_EQ(Texts(), expected);
    auto errors = Errors();
    ASSERT_EQ(errors.size(), expected.size());
    for (size_t i = 0; i < errors.size(); ++i) {
        // Errors and warnings share report number 3, so only the text tells them apart. The source
        // is the instance number of the processing object, written as text.
        EXPECT_EQ(errors[i]->GetNumber(), 3);
        EXPECT_EQ(errors[i]->GetText(), expected[i]);
        EXPECT_EQ(errors[i]->GetSource(), std::to_string(proc_->GetInstanceNumber()));
    }

    // Five bytes are one short of the three words. The message is refused before a report is made,
    // so the number of reports stays the same.
    EXPECT_THROW(Deliver(0x53, {0, 7, 0, 0, 0}), CmdVQ4Processing::EX_MessageNotValid);
    EXPECT_EQ(Errors().size(), expected.size());
}

// ---------------------------------------------------------------------------------------------
// Teach-in

TEST_F(ProcessingTest, TeachInOfTenScansCompletesOnTheEleventhMeasurement) {
    Create();
    ConVQ4ConfigArea target(ConArea::PersonArea);
    // Internal angles run from 185.04 down through 0 to 354.96: 0 to 360 takes every distance.
    proc_->StartTeachIn(10, 150, 0.0, 360.0, &target);
    EXPECT_TRUE(proc_->IsReading());  // switched on by the teach-in
    // Ten equal scans leave the average at 1000 mm, and the target gets this less the offset of
    // 150, so 850. The tenth scan only fills the count; the result is written when the next
    // measurement finds the count reached.
    for (int i = 0; i < 10; ++i) Deliver(0x21, FullScan(1000));
    EXPECT_EQ(teachInEnds_, 0);
    EXPECT_TRUE(proc_->IsTeaching());
    EXPECT_EQ(CmdVQ4Processing::GetScanCounter(), 10);
    Deliver(0x21, FullScan(1000));
    EXPECT_EQ(teachInEnds_, 1);
    EXPECT_FALSE(proc_->IsTeaching());
    EXPECT_EQ(CmdVQ4Processing::GetScanCounter(), 0);
    // Reading that the teach-in switched on ended with it.
    EXPECT_FALSE(proc_->IsReading());
    for (auto it = target.BeginDistances(); it != target.EndDistances(); ++it)
        EXPECT_NEAR(it->GetPoint().radius, 850.0, 1e-6);
    // Start at 0, positions 0 to 9, then the number of scans as the end.
    EXPECT_EQ(Percents(), (std::vector<uint16_t>{0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // Every measurement of the teach-in reached the measurement callback as well.
    EXPECT_EQ(measurements_, 11);
}

TEST_F(ProcessingTest, TeachInAveragesThirtyOneOldToOneNewBetweenItsAngles) {
    Create();
    proc_->StartReading();
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    // Internal angles 90 to 180: the external half from 0 to 90 degrees.
    proc_->StartTeachIn(2, 10, 90.0, 180.0, &target);
    Deliver(0x21, FullScan(1000));
    // The first scan starts the average and the second enters with weight 1 of 32: (31 * 1000 +
    // 1320) / 32 = 1010, less the offset of 10 gives 1000. Had the 4000 of the completing scan
    // been averaged in as well, the result would be about 1093.
    Deliver(0x21, FullScan(1320));
    EXPECT_EQ(teachInEnds_, 0);
    Deliver(0x21, FullScan(4000));  // completes; not part of the average
    EXPECT_EQ(teachInEnds_, 1);
    // Reading was on before the teach-in and stays on.
    EXPECT_TRUE(proc_->IsReading());
    // External angle of an index, from -5.04 degrees at 0 to 185.04 at 528. The internal angle is
    // 180 minus this, so the internal range 90 to 180 is external 90 down to 0.
    auto external = [&](uint32_t i) { return -5.04 + 0.36 * i; };
    for (uint32_t i = 0; i < target.GetDistanceCount(); ++i) {
        const double r = target.GetDistance(i).GetPoint().radius;
        const double e = external(i);
        // Indices 14 and 264 lie on the limits, at 0 and 90 degrees. Rounding decides whether they
        // fall inside, so neither branch checks them.
        if (e > 0.001 && e < 89.999) {
            EXPECT_NEAR(r, (31.0 * 1000 + 1320) / 32 - 10, 1e-6) << i;
        } else if (e < -0.001 || e > 90.001) {
            EXPECT_EQ(r, 0.0) << i;
        }
    }
}

TEST_F(ProcessingTest, OffsetNeverTakesADistanceBelowZero) {
    Create();
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    // 300 less an offset of 500 would be -200; the result is held at 0.
    proc_->StartTeachIn(1, 500, 0.0, 360.0, &target);
    Deliver(0x21, FullScan(300));
    Deliver(0x21, FullScan(300));
    ASSERT_EQ(teachInEnds_, 1);
    for (auto it = target.BeginDistances(); it != target.EndDistances(); ++it)
        EXPECT_EQ(it->GetPoint().radius, 0.0);
}

TEST_F(ProcessingTest, StoppedOrCancelledTeachInLeavesTheTargetAlone) {
    Create();
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    target.MakeCircleContour(1234, 1234);
    const double before = target.GetDistance(200).GetPoint().radius;

    proc_->StartTeachIn(2, 0, 0.0, 360.0, &target);
    Deliver(0x21, FullScan(3000));
    // The stop ends the teaching at once but not the reading, which goes off only when the next
    // measurement arrives. The end callback is not called and the average collected so far is
    // dropped.
    proc_->StopTeachIn();
    EXPECT_FALSE(proc_->IsTeaching());
    for (int i = 0; i < 3; ++i) Deliver(0x21, FullScan(3000));
    EXPECT_EQ(teachInEnds_, 0);
    EXPECT_EQ(target.GetDistance(200).GetPoint().radius, before);
    // The measurement after the stop ended the reading the teach-in had switched on.
    EXPECT_FALSE(proc_->IsReading());

    ConVQ4ConfigArea other(ConArea::ObjectArea);
    // Reading went off with the first teach-in, so this start switches it on again.
    proc_->StartTeachIn(2, 0, 0.0, 360.0, &target);
    // The cancel works only for the area being taught. For another area it returns false and the
    // teach-in goes on.
    EXPECT_FALSE(proc_->CancelTeachInOf(&other));
    EXPECT_TRUE(proc_->IsTeaching());
    EXPECT_TRUE(proc_->CancelTeachInOf(&target));
    EXPECT_FALSE(proc_->IsTeaching());
    for (int i = 0; i < 3; ++i) Deliver(0x21, FullScan(3000));
    EXPECT_EQ(target.GetDistance(200).GetPoint().radius, before);
}

TEST_F(ProcessingTest, ANewTeachInStartsFromItsOwnFirstScan) {
    Create();
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    proc_->StartTeachIn(3, 0, 0.0, 360.0, &target);
    Deliver(0x21, FullScan(5000));
    Deliver(0x21, FullScan(5000));
    proc_->StopTeachIn();
    // No measurement in between: the old count and average must not leak into this one.
    proc_->StartTeachIn(1, 0, 0.0, 360.0, &target);
    // This scan must become the average by itself. With the old count of 2 it would already
    // complete the teach-in, and with the old average the result would be (31 * 5000 + 700) / 32,
    // about 4866, instead of 700.
    Deliver(0x21, FullScan(700));
    EXPECT_EQ(teachInEnds_, 0);
    Deliver(0x21, FullScan(900));
    ASSERT_EQ(teachInEnds_, 1);
    EXPECT_NEAR(target.GetDistance(264).GetPoint().radius, 700.0, 1e-6);
}

TEST_F(ProcessingTest, WithoutEndCallbackTheTeachInEndsButWritesNothing) {
    Create(false);
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    target.MakeCircleContour(1234, 1234);
    proc_->StartTeachIn(1, 0, 0.0, 360.0, &target);
    // The first scan fills the count and the second completes, as with a callback. The flag goes
    // down, but the 3000 mm never reach the target.
    Deliver(0x21, FullScan(3000));
    Deliver(0x21, FullScan(3000));
    EXPECT_FALSE(proc_->IsTeaching());
    EXPECT_NEAR(target.GetDistance(264).GetPoint().radius, 1234.0, 1e-6);
}

// Uses no fixture, because the fixture's link_ would be the very interface that must be absent
// here.
TEST(ProcessingWithoutLink, TeachInThatCannotSwitchReadingOnFailsAndStaysOff) {
    // No protocol interface exists: reading cannot be switched on.
    CmdVQ4Processing proc(nullptr, {}, [] {}, {});
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    try {
        proc.StartTeachIn(5, 0, 0.0, 360.0, &target);
        ADD_FAILURE() << "no exception";
    } catch (const CmdVQ4Processing::EX_ErrorWhileTeachIn& e) {
        // StartTeachIn turns the failure to switch reading on into its own exception type and
        // leaves teaching off. StartReading, called directly below, lets the missing instance
        // through as it is.
        EXPECT_NE(e.GetMessage().find("Teach-In-Error:Error while start teaching."),
                  std::string::npos)
            << e.GetMessage();
    }
    EXPECT_FALSE(proc.IsTeaching());
    EXPECT_FALSE(proc.IsReading());
    EXPECT_THROW(proc.StartReading(), MscSingleInstanceExceptions::EX_InstanceNotExists);
}

// ---------------------------------------------------------------------------------------------
// Single measurement

class RequestTest : public ProcessingTest {
  protected:
    // The wait time belongs to the class and not to an object, so the destructor has to put the
    // default back for later tests. The short time keeps the timeout case quick.
    RequestTest() { CmdVQ4Processing::SetRequestWaitTime(200); }
    ~RequestTest() override {
        CmdVQ4Processing::SetRequestWaitTime(CmdVQ4Processing::kRequestWaitMs);
    }

    // Runs the request on its own thread, as the caller's thread would.
    std::future<int> Request(ConArea& target) {
        // The async policy is needed: a deferred request would not start before get(), and the
        // deliveries would wait for a queue that never opens. An exception of the request is kept
        // in the future and thrown again by get(). The target is held by reference and must
        // outlive the future.
        return std::async(std::launch::async,
                          [this, &target] { return proc_->RequestMeasurement(target); });
    }
    // Waits until the request queues, then delivers.
    void DeliverWhenQueueing(uint8_t id, const Bytes& data) {
        // A message delivered before the link queues would go straight to the callback and miss
        // the request. A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(measuretest::WaitUntil([&] { return !link_.IsDirectDelivery(); }));
        Deliver(id, data);
    }
};

TEST_F(RequestTest, TakesTheNextMeasurementAndGivesBackTheOthers) {
    Create();
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    auto result = Request(target);
    DeliverWhenQueueing(0x41, {1});
    // 0x65 is 101, and its bit 0 is the marked flag: the target gets 100 mm, marked. The 0x41
    // taken from the queue before it is given back and reaches Forwarded, although reading was
    // never switched on.
    DeliverWhenQueueing(0x20, Values(1, 101, 101, {0x65}, 1));
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(target.GetDistance(100).GetPoint().radius, 100.0);
    EXPECT_TRUE(target.GetDistance(100).IsMarked());
    EXPECT_EQ(ForwardedIds(), (std::vector<uint8_t>{0x41}));
    EXPECT_TRUE(link_.IsDirectDelivery());
    EXPECT_EQ(link_.GetWaitTime(), 200u);
    // The system lock was given back.
    link_.LockSystem();
    link_.UnlockSystem();
}

TEST_F(RequestTest, WithoutMeasurementTheTargetStaysAsItWas) {
    Create();
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    target.MakeCircleContour(1500, 1500);
    // The result is 1 here too, so it does not tell whether a measurement came; only the target
    // shows that.
    EXPECT_EQ(proc_->RequestMeasurement(target), 1);  // times out
    EXPECT_NEAR(target.GetDistance(300).GetPoint().radius, 1500.0, 1e-6);

    // Only other messages: it gives up after the hundredth.
    CmdVQ4Processing::SetRequestWaitTime(5000);
    auto result = Request(target);
    ASSERT_TRUE(measuretest::WaitUntil([&] { return !link_.IsDirectDelivery(); }));
    // The wait for queueing stands before the loop and not in it, because the link goes back to
    // direct delivery once the request gives up. The long wait time leaves the message count, not
    // the clock, to end the request.
    for (int i = 0; i < 100; ++i) Deliver(0x41, {static_cast<uint8_t>(i)});
    ASSERT_EQ(result.wait_for(vq4test::kWaitDeadline), std::future_status::ready);
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(ForwardedIds().size(), 100u);
    EXPECT_NEAR(target.GetDistance(300).GetPoint().radius, 1500.0, 1e-6);
}

TEST_F(RequestTest, RefusedMeasurementReleasesTheLinkAndResetsTheTarget) {
    Create();
    ConVQ4ConfigArea target(ConArea::ObjectArea);
    target.MakeCircleContour(1500, 1500);
    auto result = Request(target);
    // Resolution 0 is refused. Unlike a request that gets no measurement, this one has already
    // touched the target, so the old 1500 mm are lost.
    DeliverWhenQueueing(0x21, Values(0, 1, 2, {1000, 1000}));
    EXPECT_THROW(result.get(), CmdVQ4Processing::EX_MessageNotValid);
    EXPECT_TRUE(link_.IsDirectDelivery());
    link_.LockSystem();
    link_.UnlockSystem();
    EXPECT_NE(target.GetDistance(300).GetPoint().radius, 1500.0);
}

}  // namespace
