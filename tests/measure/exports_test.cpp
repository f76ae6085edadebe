// The measurement and teach-in exports on a protocol interface without a line.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <iterator>
#include <mutex>
#include <vector>

#include "contour/con_vq4_areas.h"
#include "measure/cmd_vq4_processing.h"
#include "measure/teach_in_thread.h"
#include "measure_test_util.h"
#include "vq4/cmdprocessinterface.h"
#include "vq4/coninterface.h"

namespace {

using measuretest::Bytes;
using measuretest::FullScan;
using measuretest::Motion;
using measuretest::MotionRow;
using measuretest::Values;

// What the callbacks of the caller received.
struct Received {
    std::vector<ConPointRecord> points;
    // The defaults of -1 cannot be mistaken for a real index, since 0 is a valid start.
    int32_t start = -1;
    int32_t stop = -1;
    int32_t resolution = -1;
    // Kept apart from the values, because an empty vector could not tell a null pointer from a
    // count of 0.
    bool motionPointer = false;
    std::vector<uint32_t> motion = {};
};

// The callbacks have no context argument, so their results go into globals guarded by this mutex.
// It is not recursive: MeasurementCount and MotionCount lock it themselves and must be called
// before a test takes the lock.
std::mutex g_mutex;
std::vector<Received> g_measurements;  // by the measurement callback
std::vector<Received> g_motions;       // by the motion callback

void OnMeasurement(const ConPointRecord* p, uint32_t count, int32_t start, int32_t stop,
                   int32_t resolution) {
    std::lock_guard<std::mutex> lk(g_mutex);
    // Copies the records, so the checks do not depend on how long the caller's buffer lives. The
    // motion fields keep their defaults.
    g_measurements.push_back({std::vector<ConPointRecord>(p, p + count), start, stop, resolution});
}

void OnMotion(const ConPointRecord* p, uint32_t count, int32_t start, int32_t stop,
              int32_t resolution, const uint32_t* motion, uint32_t motionCount) {
    std::lock_guard<std::mutex> lk(g_mutex);
    Received r{std::vector<ConPointRecord>(p, p + count), start, stop, resolution,
               motion != nullptr};
    // With a null pointer the count is ignored and the vector stays empty.
    if (motion) r.motion.assign(motion, motion + motionCount);
    g_motions.push_back(std::move(r));
}

// Packed members are read by value: a reference to them would be misaligned.
double Rad(const ConPointRecord& r) {
    return r.radius;
}
double Ang(const ConPointRecord& r) {
    return r.angle;
}
int Flags(const ConPointRecord& r) {
    return r.flags;
}

size_t MeasurementCount() {
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_measurements.size();
}
size_t MotionCount() {
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_motions.size();
}

// Opens the contour module for each test but leaves the processing module closed, so a test can
// check calls made without it. InitMotion opens it on a link rig. The module state is shared by
// the whole process, which is why it is reset both before and after a test.
class ExportTest : public testing::Test {
  protected:
    ExportTest() {
        {
            // The inner block releases the lock before the module calls that follow.
            std::lock_guard<std::mutex> lk(g_mutex);
            g_measurements.clear();
            g_motions.clear();
        }
        CmdVQ4Processing::ResetSharedState();
        // A copy of the timing; the destructor writes it back through the reference that GetTiming
        // returns.
        timing_ = TeachInThread::GetTiming();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a constructor or destructor.
        EXPECT_EQ(initContourDLL(4), 0);
    }
    ~ExportTest() override {
        // Runs while rig_ still exists, as members are destroyed after this body. The processing
        // module closes before the contour module. A test may already have closed it itself, and a
        // second call must return 0 as well.
        EXPECT_EQ(doneCmdProcessDLL(), 0);
        EXPECT_EQ(doneContourDLL(), 0);
        TeachInThread::GetTiming() = timing_;
        CmdVQ4Processing::ResetSharedState();  // the motion state last told, the scan counter
    }

    void InitMotion() {
        // The rig must come first: without a protocol interface the init call below returns -2.
        rig_ = std::make_unique<measuretest::LinkRig>();
        ASSERT_EQ(initCmdProcessMotionDLL(&OnMotion), 0);
    }
    uint32_t NewArea() {
        uint32_t handle = 0;
        EXPECT_EQ(createConConfigArea(&handle, 0), 0);
        return handle;
    }
    double AreaRadius(uint32_t handle, uint32_t index) {
        // One record more than the 529 slots of a scan. Index 264, used by the tests below, is the
        // middle of the scan at -5.04 + 264 * 0.36 = 90 degrees.
        std::vector<ConPointRecord> r(530);
        EXPECT_EQ(conReadAreaValues(handle, r.data(), 530), 0);
        return r[index].radius;
    }
    // Needs InitMotion first, since rig_ is empty until then. The tests check the callback results
    // directly after this call.
    void Deliver(uint8_t id, const Bytes& data) { rig_->Deliver(id, data); }
    bool Reading() {
        // Reading counts as on while the link's message callback is the module's static receiver.
        return rig_->Link().GetMessageCallback() == &CmdVQ4Processing::rxMessageStatic;
    }

    measuretest::TestLanguage language_;
    std::unique_ptr<measuretest::LinkRig> rig_;
    TeachInThread::Timing timing_;
};

TEST_F(ExportTest, EveryCallNeedsTheModuleExceptRunningAndObjectCount) {
    ConPointRecord r{};
    EXPECT_EQ(cmdStartReading(), -2);
    EXPECT_EQ(cmdStopReading(), -2);
    EXPECT_EQ(cmdSetCallbackFunction(&OnMeasurement), -2);
    EXPECT_EQ(cmdSetMotionCallbackFunction(&OnMotion), -2);
    EXPECT_EQ(cmdRequestMeasurement(1), -2);
    EXPECT_EQ(cmdGetMeasureDistanceValue(0, &r), -2);
    EXPECT_EQ(cmdTeachInStart(1, 5, 0, 0.0, 360.0), -2);
    EXPECT_EQ(cmdTeachInStop(), -2);
    // With no module the teach-in state is 0, not an error code, so a caller can poll it at any
    // time.
    EXPECT_EQ(cmdTeachInRunning(), 0);
    EXPECT_GT(getNumberOfObjects(), 0);
    EXPECT_EQ(getNumberOfObjects(), MscBase::GetNumberOfObjects());

    // No protocol interface yet.
    EXPECT_EQ(initCmdProcessMotionDLL(&OnMotion), -2);
    // The failed init must not leave an instance behind, or later calls would no longer return -2.
    EXPECT_FALSE(MscSingleInstance<CmdVQ4Processing>::Exists());
    InitMotion();
    CmdVQ4Processing* first = MscSingleInstance<CmdVQ4Processing>::InstancePtr.load();
    ASSERT_NE(first, nullptr);
    // Both init functions reuse the existing instance, as the pointer check below confirms. Inits
    // are not counted: after three of them a single done call removes the module.
    EXPECT_EQ(initCmdProcessMotionDLL(&OnMotion), 0);
    EXPECT_EQ(initCmdProcessDLL(&OnMeasurement), 0);
    EXPECT_EQ(MscSingleInstance<CmdVQ4Processing>::InstancePtr.load(), first);
    EXPECT_EQ(doneCmdProcessDLL(), 0);
    EXPECT_FALSE(MscSingleInstance<CmdVQ4Processing>::Exists());
    EXPECT_EQ(cmdStartReading(), -2);
}

TEST_F(ExportTest, MotionCallbackGetsTheRecordsAndTheMotionValuesWhenThereAreAny) {
    InitMotion();
    ASSERT_EQ(cmdStartReading(), 0);
    // Six values at resolution 2 from index 11 to 21 land in slots 10, 12 and so on up to 20. 1001
    // and 2001 are odd, so they arrive as 1000 and 2000 with the marked flag.
    Deliver(0x21, Values(2, 11, 21, {1001, 1200, 1400, 1600, 1800, 2001}));
    const std::vector<MotionRow> rows = {{10, 20, 30, 4}, {40, 50, 60, 70}, {80, 90, 100, 110}};
    Deliver(0x23, Motion(9, 0x3A5, 0x012, FullScan(3000), rows));
    ASSERT_EQ(MotionCount(), 2u);
    // Locked after MotionCount, which takes the same mutex. The references below point into
    // g_motions and stay valid while nothing is added.
    std::lock_guard<std::mutex> lk(g_mutex);
    const Received& plain = g_motions[0];
    // The callback gets all 529 slots even though the frame covers slots 10 to 20; start and stop
    // tell the measured part.
    ASSERT_EQ(plain.points.size(), 529u);
    EXPECT_EQ(plain.start, 10);
    EXPECT_EQ(plain.stop, 20);
    EXPECT_EQ(plain.resolution, 2);
    // Message 0x21 carries no motion values, so the callback gets a null pointer rather than a
    // list of zeros.
    EXPECT_FALSE(plain.motionPointer);
    EXPECT_TRUE(plain.motion.empty());
    EXPECT_EQ(Rad(plain.points[10]), 1000.0);
    EXPECT_EQ(Flags(plain.points[10]), 4);  // marked
    EXPECT_NEAR(Ang(plain.points[10]), -5.04 + 10 * 0.36, 1e-9);
    EXPECT_EQ(Rad(plain.points[12]), 1200.0);
    EXPECT_EQ(Flags(plain.points[12]), 0);
    EXPECT_EQ(Rad(plain.points[20]), 2000.0);
    EXPECT_EQ(Rad(plain.points[9]), 0.0);
    EXPECT_NEAR(Ang(plain.points[0]), -5.04, 1e-9);
    EXPECT_NEAR(Ang(plain.points[528]), 185.04, 1e-9);

    const Received& moving = g_motions[1];
    EXPECT_EQ(moving.start, 0);
    EXPECT_EQ(moving.stop, 528);
    EXPECT_EQ(moving.resolution, 1);
    ASSERT_TRUE(moving.motionPointer);
    // The same three groups of five as in the decoder: a leading number followed by the four
    // fields of a row.
    EXPECT_EQ(moving.motion, (std::vector<uint32_t>{265, 10, 20, 30, 4, 0x3A5, 40, 50, 60, 70,
                                                    0x012, 80, 90, 100, 110}));
}

// Each record carries its slot's external angle, to the last bit as the contour model converts
// the slot's internal angle, whatever part of the scan the frame covers and however many frames
// came before; its radius and flag follow the decoded distance.
TEST_F(ExportTest, EveryRecordCarriesItsSlotsExternalAngleExactly) {
    InitMotion();
    ASSERT_EQ(cmdStartReading(), 0);
    const struct {
        uint8_t id;
        Bytes data;
    } frames[] = {
        {0x21, FullScan(3000)},
        {0x21, Values(4, 1, 529, std::vector<uint16_t>(133, 2500))},
        {0x21, Values(2, 11, 21, {1001, 1200, 1400, 1600, 1800, 2001})},
        {0x21, FullScan(1234)},
    };
    // All frames go through one module before anything is checked. They cover the full scan, a
    // stride of 4 and a short part, then the full scan again, so an angle that depended on an
    // earlier frame would show.
    for (const auto& f : frames) Deliver(f.id, f.data);
    ASSERT_EQ(MotionCount(), std::size(frames));
    // A fresh area supplies the slot angles, independent of what the module has decoded.
    const ConVQ4MeasureArea slots;
    std::lock_guard<std::mutex> lk(g_mutex);
    for (size_t k = 0; k < std::size(frames); ++k) {
        const Received& r = g_motions[k];
        ASSERT_EQ(r.points.size(), 529u);
        for (uint32_t i = 0; i < 529; ++i) {
            const double expected =
                ConArea::InternalToExternalAngle(slots.GetAngleFromIndex(i), slots);
            // Compares exactly rather than with a tolerance, and ASSERT ends the test at the first
            // of up to 2116 differing angles.
            ASSERT_EQ(Ang(r.points[i]), expected) << "frame " << k << ", slot " << i;
        }
    }
    // Slot 4 is the second value of the frame with resolution 4.
    EXPECT_EQ(Rad(g_motions[1].points[4]), 2500.0);
    EXPECT_EQ(Rad(g_motions[3].points[528]), 1234.0);
    EXPECT_EQ(Flags(g_motions[2].points[10]), 4);
}

TEST_F(ExportTest, WithBothCallbacksOnlyTheMeasurementCallbackIsCalled) {
    InitMotion();
    // Set before reading starts, because replacing a callback can switch reading off, as the next
    // test shows.
    ASSERT_EQ(cmdSetCallbackFunction(&OnMeasurement), 0);
    ASSERT_EQ(cmdStartReading(), 0);
    Deliver(0x21, FullScan(3000));
    EXPECT_EQ(MeasurementCount(), 1u);
    EXPECT_EQ(MotionCount(), 0u);
    std::lock_guard<std::mutex> lk(g_mutex);
    EXPECT_EQ(g_measurements[0].points.size(), 529u);
    EXPECT_EQ(Rad(g_measurements[0].points[300]), 3000.0);
}

TEST_F(ExportTest, ReplacingACallbackSwitchesReadingOff) {
    InitMotion();
    ASSERT_EQ(cmdStartReading(), 0);
    EXPECT_TRUE(Reading());
    // Even setting the same function again switches reading off, so a caller has to start it again
    // afterwards.
    EXPECT_EQ(cmdSetMotionCallbackFunction(&OnMotion), 0);
    EXPECT_FALSE(Reading());
    Deliver(0x21, FullScan(3000));
    EXPECT_EQ(MotionCount(), 0u);
    // With reading off, the message goes to the rig's own count and not to the motion callback.
    EXPECT_EQ(measuretest::LinkRig::ownMessages, 1);
    ASSERT_EQ(cmdStartReading(), 0);
    EXPECT_EQ(cmdStopReading(), 0);
    EXPECT_FALSE(Reading());
    // Reading is on again here so that the check after the done call shows that closing the module
    // takes its receiver off the link.
    ASSERT_EQ(cmdStartReading(), 0);
    EXPECT_EQ(doneCmdProcessDLL(), 0);
    EXPECT_FALSE(Reading());
}

TEST_F(ExportTest, DistanceValueOfTheLastMeasurement) {
    InitMotion();
    // Recognisable contents that show whether the call wrote to the record. Before the first
    // measurement it returns 0 and leaves them as they are.
    ConPointRecord r{123.0, 45.0, 99};
    EXPECT_EQ(cmdGetMeasureDistanceValue(5, &r), 0);
    EXPECT_EQ(Rad(r), 123.0);  // nothing handed out yet: nothing written
    EXPECT_EQ(Flags(r), 99);
    ASSERT_EQ(cmdStartReading(), 0);
    // Indices 6 and 7 are slots 5 and 6; 2501 is read as 2500 with the marked flag.
    Deliver(0x21, Values(1, 6, 7, {2501, 2600}));
    // A null record is accepted with 0 once there is a measurement.
    EXPECT_EQ(cmdGetMeasureDistanceValue(5, nullptr), 0);
    EXPECT_EQ(cmdGetMeasureDistanceValue(5, &r), 0);
    EXPECT_EQ(Rad(r), 2500.0);
    EXPECT_NEAR(Ang(r), -5.04 + 5 * 0.36, 1e-9);
    EXPECT_EQ(Flags(r), 4);
    // Slot 528 is the last valid index. It lies outside the measured part, so it reads radius 0
    // without a flag, while 600 is past the area and returns -1.
    EXPECT_EQ(cmdGetMeasureDistanceValue(528, &r), 0);
    EXPECT_EQ(Rad(r), 0.0);
    EXPECT_EQ(Flags(r), 0);
    EXPECT_EQ(cmdGetMeasureDistanceValue(600, &r), -1);
    EXPECT_EQ(cmdGetMeasureDistanceValue(0xFFFF, &r), -1);
}

TEST_F(ExportTest, SingleMeasurementIntoAnAreaHandle) {
    InitMotion();
    // A longer wait gives this thread time to deliver the answer on a slow machine.
    CmdVQ4Processing::SetRequestWaitTime(2000);
    const uint32_t handle = NewArea();
    uint32_t deleted = NewArea();
    ASSERT_EQ(deleteConArea(&deleted), 0);
    EXPECT_EQ(cmdRequestMeasurement(deleted), -3);
    EXPECT_EQ(cmdRequestMeasurement(0), -3);

    auto result =
        std::async(std::launch::async, [handle] { return cmdRequestMeasurement(handle); });
    // Direct delivery going off shows that the request has begun; a scan delivered before that
    // could miss it.
    ASSERT_TRUE(measuretest::WaitUntil([&] { return !rig_->Link().IsDirectDelivery(); }));
    Deliver(0x21, FullScan(2222));
    EXPECT_EQ(result.get(), 0);
    // The wait time is a static setting, so it is put back for the tests that follow.
    CmdVQ4Processing::SetRequestWaitTime(CmdVQ4Processing::kRequestWaitMs);
    EXPECT_EQ(AreaRadius(handle, 264), 2222.0);
    // The stream's callback saw nothing of it: reading was off.
    EXPECT_EQ(MotionCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Teach-in

class TeachInExportTest : public ExportTest {
  protected:
    // Runs after the base constructor has saved the original timing, so the destructor restores
    // that and not these short values.
    TeachInExportTest() {
        TeachInThread::GetTiming().stepMs = 10;
        TeachInThread::GetTiming().steps = 500;  // 5 s unless a test shortens it
        TeachInThread::GetTiming().idleStepMs = 10;
    }
    // Waits until the teach-in thread has started the teach-in.
    bool Teaching() {
        // cmdTeachInStart returns before the thread has begun teaching, and cmdTeachInRunning can
        // already be 1 by then. Scans meant to count must wait for this.
        return measuretest::WaitUntil([] {
            auto* p = MscSingleInstance<CmdVQ4Processing>::InstancePtr.load();
            // The pointer is checked because the module may not exist when the poll runs.
            return p && p->IsTeaching();
        });
    }
};

TEST_F(TeachInExportTest, CompletedTeachInWritesTheAreaAndStopsWithZero) {
    InitMotion();
    const uint32_t handle = NewArea();
    EXPECT_EQ(cmdTeachInStop(), -3);
    // A handle that this test did not create gives -4, while a second start during a teach-in
    // gives -3.
    EXPECT_EQ(cmdTeachInStart(handle + 100, 3, 100, 0.0, 360.0), -4);
    ASSERT_EQ(cmdTeachInStart(handle, 3, 100, 0.0, 360.0), 0);
    EXPECT_EQ(cmdTeachInStart(handle, 3, 100, 0.0, 360.0), -3);
    EXPECT_EQ(cmdTeachInRunning(), 1);
    ASSERT_TRUE(Teaching());
    EXPECT_TRUE(Reading());
    // A teach-in with count 3 takes four scans: three leave it running and the fourth completes
    // it.
    for (int i = 0; i < 3; ++i) Deliver(0x21, FullScan(1800));
    EXPECT_EQ(cmdTeachInRunning(), 1);
    Deliver(0x21, FullScan(1800));
    // The end is noticed on the teach-in thread, so the test polls instead of checking at once.
    ASSERT_TRUE(measuretest::WaitUntil([] { return cmdTeachInRunning() == 0; }));
    EXPECT_EQ(cmdTeachInStop(), 0);
    // The first stop collects the result and removes the thread object; after that there is no
    // teach-in left to stop.
    EXPECT_EQ(cmdTeachInStop(), -3);
    // The taught radius is the measured 1800 less the 100 given at the start.
    EXPECT_EQ(AreaRadius(handle, 264), 1700.0);
    EXPECT_FALSE(Reading());  // the teach-in had switched it on
    EXPECT_FALSE(MscSingleInstance<TeachInThread>::Exists());
}

TEST_F(TeachInExportTest, TeachInWithoutScansTimesOutAndFails) {
    InitMotion();
    // Must be set before the start: 5 steps of 10 ms end the teach-in after about 50 ms.
    TeachInThread::GetTiming().steps = 5;  // 50 ms in place of a minute
    const uint32_t handle = NewArea();
    const double before = AreaRadius(handle, 264);
    ASSERT_EQ(cmdTeachInStart(handle, 3, 0, 0.0, 360.0), 0);
    ASSERT_TRUE(measuretest::WaitUntil([] { return cmdTeachInRunning() == 0; }));
    // A teach-in that ended by itself still needs the stop call, which reports the failure as -4.
    EXPECT_EQ(cmdTeachInStop(), -4);
    EXPECT_EQ(AreaRadius(handle, 264), before);
    // Measurements after the failure write nothing.
    for (int i = 0; i < 5; ++i) Deliver(0x21, FullScan(1800));
    EXPECT_EQ(AreaRadius(handle, 264), before);
}

TEST_F(TeachInExportTest, StopBeforeTheEndFailsAndLeavesTheArea) {
    InitMotion();
    const uint32_t handle = NewArea();
    const double before = AreaRadius(handle, 264);
    ASSERT_EQ(cmdTeachInStart(handle, 3, 0, 0.0, 360.0), 0);
    ASSERT_TRUE(Teaching());
    Deliver(0x21, FullScan(1800));
    // One scan of the four needed has arrived, so stopping now counts as a failure.
    EXPECT_EQ(cmdTeachInStop(), -4);
    EXPECT_EQ(cmdTeachInRunning(), 0);
    // Five more scans would have been enough to finish the teach-in, so the unchanged radius shows
    // that it no longer listens.
    for (int i = 0; i < 5; ++i) Deliver(0x21, FullScan(1800));
    EXPECT_EQ(AreaRadius(handle, 264), before);
    // A new teach-in may start at once.
    ASSERT_EQ(cmdTeachInStart(handle, 1, 0, 0.0, 360.0), 0);
    ASSERT_TRUE(Teaching());
    // Count 1 takes two scans, and with 0 to subtract the area gets the full 1500.
    Deliver(0x21, FullScan(1500));
    Deliver(0x21, FullScan(1500));
    ASSERT_TRUE(measuretest::WaitUntil([] { return cmdTeachInRunning() == 0; }));
    EXPECT_EQ(cmdTeachInStop(), 0);
    EXPECT_EQ(AreaRadius(handle, 264), 1500.0);
}

TEST_F(TeachInExportTest, DeletingTheTargetAreaCancelsTheTeachIn) {
    InitMotion();
    // Not const, because deleteConArea takes the address of the handle.
    uint32_t handle = NewArea();
    ASSERT_EQ(cmdTeachInStart(handle, 2, 0, 0.0, 360.0), 0);
    ASSERT_TRUE(Teaching());
    // Count 2 takes three scans. This first one is taken with the target in place; the three after
    // the deletion would be more than enough to complete it.
    Deliver(0x21, FullScan(1800));
    ASSERT_EQ(deleteConArea(&handle), 0);
    // The measurements that would have completed it find no target (the sanitizer watches).
    for (int i = 0; i < 3; ++i) Deliver(0x21, FullScan(1800));
    ASSERT_TRUE(measuretest::WaitUntil([] { return cmdTeachInRunning() == 0; }));
    // Deleting the area ends the teach-in as a failure, and its result is still collected by the
    // stop call.
    EXPECT_EQ(cmdTeachInStop(), -4);
}

TEST_F(TeachInExportTest, DeletingTheTargetBeforeTheThreadStartsIsSafe) {
    InitMotion();
    uint32_t handle = NewArea();
    ASSERT_EQ(cmdTeachInStart(handle, 2, 0, 0.0, 360.0), 0);
    // There is no wait for Teaching here, so the deletion may come before or after the thread
    // begins. The expected result is the same in both orders.
    ASSERT_EQ(deleteConArea(&handle), 0);
    for (int i = 0; i < 4; ++i) Deliver(0x21, FullScan(1800));
    ASSERT_TRUE(measuretest::WaitUntil([] { return cmdTeachInRunning() == 0; }));
    EXPECT_EQ(cmdTeachInStop(), -4);
}

TEST_F(TeachInExportTest, DoneEndsARunningTeachIn) {
    InitMotion();
    const uint32_t handle = NewArea();
    ASSERT_EQ(cmdTeachInStart(handle, 2, 0, 0.0, 360.0), 0);
    ASSERT_TRUE(Teaching());
    // Closing the module has to end the teach-in thread and take the receiver off the link before
    // it returns; the checks below follow without a wait.
    EXPECT_EQ(doneCmdProcessDLL(), 0);
    EXPECT_FALSE(MscSingleInstance<TeachInThread>::Exists());
    EXPECT_FALSE(Reading());
    EXPECT_EQ(cmdTeachInRunning(), 0);
    // Returns -2 because the module is gone, not the -3 of an open module without a teach-in.
    EXPECT_EQ(cmdTeachInStop(), -2);
}

}  // namespace
