// Status reading: snapshot and code of each frame's status, the callbacks only on a change, the
// exchange of the protocol interface's status callback and the exports.
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <vector>

#include "measure/cmd_vq4_status.h"
#include "measure_test_util.h"
#include "vq4/cmdstatusinterface.h"

namespace {

using Snapshot = std::array<uint8_t, 9>;

std::mutex g_mutex;
std::vector<Snapshot> g_snapshots;
std::vector<int> g_codes;
std::vector<int> g_otherCalls;

void Clear() {
    std::lock_guard<std::mutex> lk(g_mutex);
    g_snapshots.clear();
    g_codes.clear();
    g_otherCalls.clear();
}

void RecordSnapshot(const unsigned char* s) {
    Snapshot copy;
    std::copy(s, s + 9, copy.begin());
    std::lock_guard<std::mutex> lk(g_mutex);
    g_snapshots.push_back(copy);
}

void RecordCode(const unsigned char* c) {
    std::lock_guard<std::mutex> lk(g_mutex);
    g_codes.push_back(*c);
}

void OtherCallback(const unsigned char*) {
    std::lock_guard<std::mutex> lk(g_mutex);
    g_otherCalls.push_back(1);
}

std::vector<Snapshot> Snapshots() {
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_snapshots;
}
std::vector<int> Codes() {
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_codes;
}

class StatusTest : public testing::Test {
  protected:
    StatusTest() { Clear(); }
    // The flags bytes of one frame; the protocol turns them into the status object.
    void Frame(uint8_t first, uint8_t second, uint8_t third) {
        rig_.Link().DeliverStatus(new PtkVQ4Status(first, second, third));
    }
    measuretest::LinkRig rig_;
};

TEST_F(StatusTest, CallbacksComeOnlyWhenSnapshotOrCodeChange) {
    CmdVQ4Status status(&RecordSnapshot, &RecordCode);
    status.StartReading();
    // Flag k comes from bit 0, 1, 5, 6, 2, 3, 4 of the second flags byte; bit 6 is flag 3.
    struct Step {
        uint8_t first, second, third;
        std::vector<Snapshot> snapshots;  // reported by this frame
        std::vector<int> codes;
    } steps[] = {
        {0x00, 0x00, 0x00, {}, {}},  // equals the all-zero start: nothing
        {0x00, 0x40, 0x00, {{0, 0, 0, 1, 0, 0, 0, 0, 0}}, {}},
        {0x00, 0x40, 0x00, {}, {}},   // the same again
        {0x04, 0x40, 0x00, {}, {4}},  // status bits 0x04
        {0x06, 0x40, 0x00, {}, {}},   // 6 is no reported code; the last stays 4
        {0x02, 0x40, 0x00, {}, {2}},
        {0x0A, 0x40, 0x00, {}, {}},  // 10: never reported
        {0x03, 0x40, 0x00, {}, {}},  // bit 0 is not a status bit: still 2
        {0x00, 0x7F, 0x15, {{1, 1, 1, 1, 1, 1, 1, 5, 2}}, {}},
    };
    std::vector<Snapshot> snapshots;
    std::vector<int> codes;
    for (const Step& s : steps) {
        Frame(s.first, s.second, s.third);
        snapshots.insert(snapshots.end(), s.snapshots.begin(), s.snapshots.end());
        codes.insert(codes.end(), s.codes.begin(), s.codes.end());
        EXPECT_EQ(Snapshots(), snapshots) << int(s.first) << " " << int(s.second);
        EXPECT_EQ(Codes(), codes) << int(s.first) << " " << int(s.second);
    }
    EXPECT_EQ(status.GetLastCode(), 2);
    // The library's own status path got nothing meanwhile.
    EXPECT_EQ(measuretest::LinkRig::ownStatuses, 0);
}

TEST_F(StatusTest, ReadingExchangesTheStatusCallbackAndKeepsTheSnapshot) {
    auto status = std::make_unique<CmdVQ4Status>(&RecordSnapshot, &RecordCode);
    EXPECT_THROW(CmdVQ4Status(nullptr, nullptr), MscSingleInstanceExceptions::EX_InstanceExists);
    Frame(0x04, 0x01, 0x00);
    EXPECT_EQ(measuretest::LinkRig::ownStatuses, 1);
    EXPECT_TRUE(Snapshots().empty());

    status->StartReading();
    status->StartReading();
    Frame(0x04, 0x01, 0x00);
    status->StopReading();
    EXPECT_EQ(rig_.Link().GetStatusCallback(), &measuretest::LinkRig::OwnStatus);
    Frame(0x00, 0x00, 0x00);
    EXPECT_EQ(measuretest::LinkRig::ownStatuses, 2);
    // Switched on again: the stored snapshot and code are still there.
    status->StartReading();
    Frame(0x04, 0x01, 0x00);
    EXPECT_EQ(Snapshots().size(), 1u);
    EXPECT_EQ(Codes(), (std::vector<int>{4}));

    // Deleting switches reading off; a status still on its way finds no object.
    status.reset();
    EXPECT_EQ(rig_.Link().GetStatusCallback(), &measuretest::LinkRig::OwnStatus);
    EXPECT_THROW(CmdVQ4Status::statusMessageStatic(new PtkVQ4Status()),
                 MscSingleInstanceExceptions::EX_InstanceNotExists);
}

// ---------------------------------------------------------------------------------------------
// Exports

class StatusExportTest : public testing::Test {
  protected:
    StatusExportTest() { Clear(); }
    ~StatusExportTest() override { EXPECT_EQ(doneCmdStatusDLL(), 0); }
};

TEST_F(StatusExportTest, WithoutLinkTheCallbacksAreKeptUntilALaterInitialisation) {
    EXPECT_EQ(cmdStatusStartReading(), -2);
    EXPECT_EQ(cmdStatusSetCallbackFunction(&RecordSnapshot, &RecordCode), -2);
    EXPECT_EQ(initCmdStatusDLL(&OtherCallback, &OtherCallback), -2);
    measuretest::LinkRig rig;
    EXPECT_EQ(initCmdStatusDLL(&RecordSnapshot, &RecordCode), 0);
    EXPECT_EQ(initCmdStatusDLL(&OtherCallback, &OtherCallback), 0);  // already: nothing changes
    EXPECT_EQ(cmdStatusStartReading(), 0);
    rig.Link().DeliverStatus(new PtkVQ4Status(0x04, 0x40, 0x00));
    EXPECT_EQ(Snapshots(), (std::vector<Snapshot>{{0, 0, 0, 1, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(Codes(), (std::vector<int>{4}));
    EXPECT_TRUE(g_otherCalls.empty());

    // Replacing the callbacks switches reading off.
    EXPECT_EQ(cmdStatusSetCallbackFunction(nullptr, &OtherCallback), 0);
    EXPECT_EQ(rig.Link().GetStatusCallback(), &measuretest::LinkRig::OwnStatus);
    EXPECT_EQ(cmdStatusStartReading(), 0);
    rig.Link().DeliverStatus(new PtkVQ4Status(0x02, 0x00, 0x00));  // snapshot and code change
    EXPECT_EQ(Snapshots().size(), 1u);
    EXPECT_EQ(g_otherCalls.size(), 1u);
    EXPECT_EQ(cmdStatusStopReading(), 0);
    EXPECT_EQ(doneCmdStatusDLL(), 0);
    EXPECT_EQ(cmdStatusStopReading(), -2);
}

TEST_F(StatusExportTest, ReadingCannotStartOnceTheLinkIsGone) {
    {
        measuretest::LinkRig rig;
        ASSERT_EQ(initCmdStatusDLL(&RecordSnapshot, &RecordCode), 0);
        ASSERT_EQ(cmdStatusStartReading(), 0);
    }
    EXPECT_EQ(cmdStatusStopReading(), 0);
    EXPECT_EQ(cmdStatusStartReading(), -2);
}

TEST_F(StatusExportTest, StatusOverTheWholeReceivePath) {
    measuretest::LinkRig rig;
    ASSERT_EQ(initCmdStatusDLL(&RecordSnapshot, &RecordCode), 0);
    ASSERT_EQ(cmdStatusStartReading(), 0);
    vq4emu::Frame f;
    f.id = 0x14;
    f.flags1 = 0x03;  // three flags bytes
    f.flags2 = 0x40;
    f.flags3 = 0x0B;
    rig.Feed(vq4emu::Encode(f));
    ASSERT_EQ(Snapshots().size(), 1u);
    EXPECT_EQ(Snapshots()[0], (Snapshot{0, 0, 0, 1, 0, 0, 0, 3, 1}));
}

}  // namespace
