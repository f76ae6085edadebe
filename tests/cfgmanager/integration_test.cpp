// The configuration exports against the scanner emulator on a pty: load, change and store with
// the operator's confirmation, the stores of protective fields, the scanner's standard
// configuration, and a scanner unplugged in the middle of a store.
#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "cfg_link_rig.h"
#include "cfg_test_util.h"
#include "contour/con_vq4_areas.h"
#include "foundation/log_directory.h"
#include "foundation/msc_progress.h"
#include "platform/system_dialogs.h"
#include "vq4/vqcfginterface.h"

using namespace cfgtest;

namespace {

// Identifiers of the requests that the tests look for at the emulator. The tests below find
// protected data written between addresses 512 and 1024, and image data below that.
constexpr uint8_t kProtectedData = 0x32;
constexpr uint8_t kImageData = 0x31;
constexpr uint8_t kEndOfWrite = 0x33;

// Copies of the 14 flags of each confirmation request. The length of this list also selects the
// next entry of g_answers, so a test that sets new answers after a store has to clear it first.
std::vector<std::vector<short>> g_requests;
std::vector<int> g_answers;  // one per request; 1 when they run out
std::function<void()> g_whileShown;  // what happens while the operator looks at the echo

// Plays the operator in three steps: record the request, run the hook, answer. The hook comes
// before the answer so that a test can break the line while the answer is still outstanding. With
// g_answers = {1, 0} the first request is accepted and the second refused.
void Confirm(short* flags) {
    g_requests.emplace_back(flags, flags + 14);
    if (g_whileShown) g_whileShown();
    const size_t i = g_requests.size() - 1;
    vqCfgSetConfirmation(i < g_answers.size() ? g_answers[i] : 1);
}

// Needs a started module, since the instance pointer is not checked. The cast to a reference
// throws std::bad_cast if the manager is of another type, so a wrong layout cannot pass unnoticed.
VqCfgVq4ConfigManager& Manager() {
    return dynamic_cast<VqCfgVq4ConfigManager&>(
        *MscSingleInstance<VqCfgConfigManager>::InstancePtr.load());
}

// Builds the 14 flags a request is expected to carry. Flags({1, 4, 9}) has a 1 at these three
// fields, and Flags({}, 99) is 99 followed by 13 zeros, the form of the request for the protected
// configuration data.
std::vector<short> Flags(std::initializer_list<int> ones, short first = 0) {
    std::vector<short> flags(14, 0);
    for (int i : ones) flags[i] = 1;
    if (first) flags[0] = first;
    return flags;
}

// Each test starts with the scanner's configuration loaded and in step with the emulator, and with
// the traces of that load removed, so the counts and blocks a test checks come from its own calls.
class TransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_requests.clear();
        g_answers.clear();
        g_whileShown = nullptr;
        rig = std::make_unique<LinkRig>();
        ASSERT_EQ(rig->Start(), "");
        // The emulator needs its image before vqCfgLoad, which fetches it.
        rig->Scanner().SetImage(scannerImage);
        ASSERT_EQ(initVqCfgManagerDLL(ShippedLayout().c_str(), &Confirm, 3), 0);
        ASSERT_EQ(vqCfgLoad(), 0);
        // The emulator may still be working on the end of the load. Clearing before it is idle
        // could leave late requests in the records and spoil the counts of the test.
        ASSERT_TRUE(rig->Emulator().WaitIdle());
        rig->Scanner().ClearWrittenBlocks();
        rig->Emulator().ClearReceived();
    }
    // The manager ends while the link still exists, and only then is the link taken down.
    void TearDown() override {
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        rig.reset();
        // Some tests break the line, which makes link errors an expected result there. They are
        // therefore reported only beside a failure, where they help to explain it.
        if (HasFailure()) {
            std::lock_guard<std::mutex> lk(RigLinkErrorMutex());
            for (const auto& e : RigLinkErrors()) ADD_FAILURE() << "link: " << e;
        }
        // The errors are cleared in either case, or a later failing test would report them as its
        // own. The lock taken above was released at the end of its block, so taking the mutex
        // again does not deadlock.
        std::lock_guard<std::mutex> lk(RigLinkErrorMutex());
        RigLinkErrors().clear();
    }

    // Id 0 reads the configuration being edited, and id 3 the one last known from the scanner:
    // after a refused store the first still has the new value and the second the old one.
    std::string Get(const char* name, unsigned char id = 0) {
        char buffer[64] = {};
        EXPECT_EQ(vqCfgGetParameter(name, buffer, sizeof buffer, id), 1) << name;
        return buffer;
    }
    // Waits for the emulator to become idle, so that a write still in progress is not missed, and
    // reads a 16-bit word at a byte address of the scanner's image.
    uint16_t ScannerWord(uint32_t address) {
        EXPECT_TRUE(rig->Emulator().WaitIdle());
        return GetWord(rig->Scanner().Image(), address);
    }
    // Writes a circle of the radius into field n of the actual configuration.
    void ChangeField(uint16_t n, double radius) {
        // Even field numbers are PSF and odd ones OSF, and the area has to be created for the
        // matching kind. The ASSERT below leaves only this helper, so after a failure the calling
        // test still runs on.
        ConVQ4ConfigArea area(n % 2 == 0 ? 1 : 0);
        area.MakeCircleContour(radius, radius);
        ASSERT_TRUE(Manager().SetContour(Manager().CalcSFName(n, true), n, area, 0));
    }
    // Tells whether the outline of field n still waits to be stored. The parameter found is used
    // without a check, so n must be a field of the layout.
    bool OutlineChanged(uint16_t n) {
        return Manager()
            .GetLayout()
            .FindParameter(Manager().CalcSFName(n, true) + ".outline")
            ->IsChangedVsDevice();
    }
    // Gives the fields in the order of their blocks, with neighbouring blocks of one field taken
    // together: blocks of 1, 1, 4, 4 give {1, 4}. A field that is returned to later appears twice,
    // so a mixed order would show.
    std::vector<uint8_t> FieldsWritten() {
        std::vector<uint8_t> fields;
        EXPECT_TRUE(rig->Emulator().WaitIdle());
        for (const auto& b : rig->Scanner().WrittenBlocks())
            if (fields.empty() || fields.back() != b.field) fields.push_back(b.field);
        return fields;
    }

    // The link is held by pointer because a test may replace it while it runs, and because
    // TearDown drops it before the other members go. scannerImage is also what a test compares
    // with to show that the scanner was left alone.
    FastTiming timing;
    World world;
    Bytes scannerImage = PlausibleImage();
    std::unique_ptr<LinkRig> rig;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scopedDialogs{dialogs};
};

// The mirror image of loading from a file: the data equals the scanner's and is missing in a file,
// and the source is 1 instead of 2.
TEST_F(TransferTest, LoadTakesTheScannersConfiguration) {
    EXPECT_EQ(vqCfgIsDataValid(), 1);
    EXPECT_EQ(Get("NSK-DATA.NAME"), "VQ4 TEST");
    EXPECT_EQ(vqCfgDataFromFile(), 0);
    EXPECT_EQ(vqCfgDataNotInDevice(), 0);
    EXPECT_EQ(vqCfgDataNotInFile(), 1);
    EXPECT_EQ(world.status.GetConfigSource(), 1);
    EXPECT_TRUE(Manager().IsInSyncWithDevice());
    EXPECT_EQ(world.status.GetApplicationPSFLimit(), 0);  // application 1: no limit
}

// Nothing to store is neither success nor an error: the result is 1 with an information box, and
// the scanner is not even entered, as its count of 0 shows.
TEST_F(TransferTest, StoreWithoutChangeSendsNothing) {
    EXPECT_EQ(vqCfgStore(), 1);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, "msg-cfg-not-changed-transfer");
    EXPECT_EQ(dialogs->Messages()[0].icon, SystemDialogs::Icon::Information);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    EXPECT_EQ(rig->Scanner().EnterCount(), 0);
    // The store of changed fields makes the same check for the fields alone and has its own
    // message.
    EXPECT_EQ(vqCfgStoreChangedSF(), 1);
    EXPECT_EQ(dialogs->Messages().back().text, "msg-sf-not-changed-transfer");
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    EXPECT_EQ(rig->Scanner().EnterCount(), 0);
    EXPECT_TRUE(rig->Scanner().WrittenBlocks().empty());
}

// Follows a change to protected data through the whole exchange: write, echo shown to the
// operator, acceptance, storing in the scanner, and the reload that brings both sides together
// again.
TEST_F(TransferTest, ConfirmedSafetyChangeIsStored) {
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    EXPECT_EQ(vqCfgIsSKDataNotStored(), 1);
    EXPECT_EQ(vqCfgStore(), 0);

    ASSERT_EQ(g_requests.size(), 1u);
    // The 99 in entry 0 marks a request about the configuration data; requests about protective
    // fields carry a 1 for each field instead.
    EXPECT_EQ(g_requests[0], Flags({}, 99));
    EXPECT_EQ(ScannerWord(0x206), 1);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    EXPECT_EQ(rig->Scanner().StoreCount(), 1);
    // Only protected blocks are sent, and they stay inside the range from 512 up to 1024, so the
    // change has written neither the unprotected part nor a field.
    for (const auto& b : rig->Scanner().WrittenBlocks()) {
        EXPECT_EQ(b.id, kProtectedData);
        EXPECT_GE(b.address, 512);
        EXPECT_LT(b.address + b.data.size(), 1025u);
    }
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    // One entry and one leave: the scanner is not left in its configuration state.
    EXPECT_EQ(rig->Scanner().EnterCount(), 1);
    EXPECT_EQ(rig->Scanner().LeaveCount(), 1);
    EXPECT_EQ(vqCfgDataNotInDevice(), 0);
    EXPECT_EQ(vqCfgIsSKDataNotStored(), 0);
    unsigned char changed = 1;
    vqCfgHasConfigChangedVsDevice(&changed);
    EXPECT_EQ(changed, 0);
    // The flags end every exchange with entry 0 = 99 and the others 0.
    EXPECT_EQ(std::vector<short>(Manager().GetConfirmFlags(), Manager().GetConfirmFlags() + 14),
              Flags({}, 99));
    // The configuration was reloaded from the scanner afterwards.
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "1");
    // Id 3 has followed as well, so the copy used for comparison now holds the stored value.
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE", 3), "1");
}

// A refusal has to leave three things in order: the scanner keeps its old value and discards the
// echoed data, the edit is not lost, and it stays marked so that it can be stored again.
TEST_F(TransferTest, RefusedSafetyChangeStaysMarked) {
    g_answers = {0};
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    EXPECT_EQ(vqCfgStore(), -3);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(ScannerWord(0x206), 0);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    EXPECT_EQ(rig->Scanner().StoreCount(), 0);
    // At least one, since the number of discards is not part of the rule; what counts is that the
    // written data was dropped and not stored.
    EXPECT_GE(rig->Scanner().DiscardCount(), 1);
    EXPECT_EQ(vqCfgDataNotInDevice(), 1);
    unsigned char changed = 0;
    vqCfgHasConfigChangedVsDevice(&changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "1");
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE", 3), "0");
}

// The progress says what a store waits for: the scanner's check after the write, and the
// restart afterwards, with the new data or, refused, with the configuration it had; the bar
// starts again for the restart rather than sitting full.
TEST_F(TransferTest, TheProgressSaysWhatTheStoreWaitsFor) {
    // An action together with the percentage that was showing when it was announced.
    struct Step {
        std::string action;
        int32_t percent;
    };
    const struct {
        const char* name;
        int answer;
        int result;
        const char* restart;
    } cases[] = {{"accepted", 1, 0, "SCANNER_RESTARTS"},
                 {"refused", 0, -3, "SCANNER_KEEPS_CONFIG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_requests.clear();
        g_answers = {c.answer};
        // The values differ between the cases, because the first one stores "1". Setting "1" again
        // would leave nothing to transfer, and the second store would end without asking.
        ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", c.answer == 1 ? "1" : "2", 0), 1);
        std::vector<Step> steps;
        int32_t percent = -1;
        // The status callback keeps the latest percentage, and the action callback notes it with
        // each new action. That is how the bar's position at a given action can be checked
        // afterwards.
        MscProgress::SetStatusCallback([&percent](uint16_t p) { percent = p; });
        MscProgress::SetActionCallback([&](std::string key) { steps.push_back({key, percent}); });
        EXPECT_EQ(vqCfgStore(), c.result);
        // Both callbacks refer to local variables of this loop pass, so they have to be removed
        // before these go out of scope.
        MscProgress::SetActionCallback(nullptr);
        MscProgress::SetStatusCallback(nullptr);
        std::vector<std::string> actions;
        for (const Step& s : steps) actions.push_back(s.action);
        // Position of the first such action, or the number of actions if it is missing. A missing
        // action would therefore look like a very late one, which is why the last action of the
        // chain is also compared with the size.
        const auto at = [&](const std::string& key) {
            return std::find(actions.begin(), actions.end(), key) - actions.begin();
        };
        ASSERT_LT(at("WAIT_FOR_SCANNER_CHECK"), at("RECV_ECHO_DATA"))
            << ::testing::PrintToString(actions);
        ASSERT_LT(at("RECV_ECHO_DATA"), at(c.restart)) << ::testing::PrintToString(actions);
        ASSERT_LT(at(c.restart), static_cast<long>(actions.size()));
        // steps and actions have the same indices. The 0 shows that the bar had been set back
        // before the restart was announced.
        EXPECT_EQ(0, steps[at(c.restart)].percent);
        // The restart belongs to the store, so it must not be shown as a lost connection that is
        // being waited for.
        EXPECT_EQ(actions.end(), std::find(actions.begin(), actions.end(), "WAIT_FOR_CONNECTION"));
    }
}

// A change outside the protected data needs no answer from the operator. It goes out as image
// data, in blocks that end at address 512 at the latest.
TEST_F(TransferTest, NonSafetyChangeIsWrittenWithoutConfirmation) {
    ASSERT_EQ(vqCfgSetParameter("NSK-DATA.OUTPUT_START", "12", 0), 1);
    EXPECT_EQ(vqCfgStore(), 0);
    EXPECT_TRUE(g_requests.empty());
    EXPECT_EQ(ScannerWord(0x060), 12);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    for (const auto& b : rig->Scanner().WrittenBlocks()) {
        EXPECT_EQ(b.id, kImageData);
        EXPECT_LT(b.address + b.data.size(), 513u);
    }
}

// The scanner keeps its image consistent after an unprotected write as after any other: the
// store reloads it at once, and a later fetch brings the new text back.
TEST_F(TransferTest, AStoredDescriptionIsFetchedBack) {
    const std::string description = "hall 3, gate east";
    ASSERT_EQ(vqCfgSetParameter("NSK-DATA.DESCRIPTION", description.c_str(), 0), 1);
    EXPECT_EQ(vqCfgStore(), 0);
    EXPECT_TRUE(g_requests.empty());
    EXPECT_EQ(vqCfgIsDataValid(), 1);
    EXPECT_EQ(vqCfgDataNotInDevice(), 0);

    // A separate fetch after the store's own reload, so the text compared below has come from the
    // scanner and is not merely left over from the edit.
    EXPECT_EQ(vqCfgLoad(), 0);
    EXPECT_EQ(vqCfgIsDataValid(), 1);
    EXPECT_EQ(Get("NSK-DATA.DESCRIPTION"), description);
    unsigned char changed = 1;
    vqCfgHasConfigChangedVsDevice(&changed);
    EXPECT_EQ(changed, 0);
    // What the scanner holds passes the image check: block numbers and its own CRC.
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    // MakeConsistent changes nothing in an image that is already consistent, so comparing the
    // scanner's image with its treated copy proves the point without calculating the check values
    // here.
    Bytes consistent = rig->Scanner().Image();
    MakeConsistent(consistent);
    EXPECT_EQ(rig->Scanner().Image(), consistent);
}

// A configuration from a file counts as different throughout, so the whole image is written and
// not just the words that differ. The operator confirms twice, first the configuration data and
// then the fields.
TEST_F(TransferTest, FileConfigurationIsWrittenWholeAndConfirmedFieldByField) {
    Bytes image = PlausibleImage(1800);
    PutWord(image, 0x206, 1);
    MakeConsistent(image);
    const fs::path file = FreshDir("file") / "config.vq4";
    WriteConfigFile(file, image);
    ASSERT_EQ(vqCfgLoadConfigDataFromFile(file.string().c_str()), 0);

    EXPECT_EQ(vqCfgStore(), 0);
    ASSERT_EQ(g_requests.size(), 2u);
    // The order is fixed: the request with 99 for the configuration data comes first, and the one
    // that names all 14 fields follows.
    EXPECT_EQ(g_requests[0], Flags({}, 99));
    EXPECT_EQ(g_requests[1], Flags({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(ScannerWord(0x206), 1);
    EXPECT_EQ(ScannerWord(kFieldStart + 2 * kFieldBlock + 100), 1800);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    // The complete image goes out in 31 blocks. A store that left out parts that happen to be
    // equal would send fewer.
    EXPECT_EQ(rig->Scanner().WrittenBlocks().size(), 31u);
    // Once stored, the configuration counts as the scanner's and no longer as the file's.
    EXPECT_EQ(vqCfgDataFromFile(), 0);
    EXPECT_EQ(world.status.GetConfigSource(), 1);
}

// The first request is accepted and the second refused. The acceptance alone must not store
// anything: the scanner still has the radius 2000, not the 1800 of the file.
TEST_F(TransferTest, RefusingOneFieldOfAWholeStoreRefusesTheStore) {
    const fs::path file = FreshDir("file") / "config.vq4";
    WriteConfigFile(file, PlausibleImage(1800));
    ASSERT_EQ(vqCfgLoadConfigDataFromFile(file.string().c_str()), 0);
    g_answers = {1, 0};
    EXPECT_EQ(vqCfgStore(), -3);
    EXPECT_EQ(g_requests.size(), 2u);
    EXPECT_EQ(ScannerWord(kFieldStart + 100), 2000);
    // The configuration is still the one from the file, so the store can be tried again without
    // loading it anew.
    EXPECT_EQ(vqCfgDataFromFile(), 1);
}

TEST_F(TransferTest, ChangedFieldsAreWrittenInOneStayWithTheCrcOnlyAtTheEnd) {
    // The radii differ by field, 1300, 1600 and 2100 for fields 1, 4 and 9, so data that ended up
    // in the wrong field would show in the check below.
    for (uint16_t n : {1, 4, 9}) ChangeField(n, 1200 + 100 * n);
    EXPECT_EQ(vqCfgStoreChangedSF(), 0);

    EXPECT_EQ(FieldsWritten(), (std::vector<uint8_t>{1, 4, 9}));
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    // One end-of-write message for three fields, and one entry and leave. Closing each field on
    // its own would show here as three.
    EXPECT_EQ(rig->Emulator().CountReceived(kEndOfWrite), 1);
    EXPECT_EQ(rig->Scanner().EnterCount(), 1);
    EXPECT_EQ(rig->Scanner().LeaveCount(), 1);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0], Flags({1, 4, 9}));
    // The field flags are back to 0 after the exchange, so the next request does not name fields
    // of this one.
    EXPECT_EQ(
        std::vector<short>(Manager().GetFieldConfirmFlags(), Manager().GetFieldConfirmFlags() + 14),
        Flags({}));
    for (uint16_t n : {1, 4, 9}) {
        EXPECT_FALSE(OutlineChanged(n)) << n;
        EXPECT_EQ(ScannerWord(kFieldStart + n * kFieldBlock + 2 * 264), 1200 + 100 * n) << n;
    }
    // Field 2 was not changed and still has its radius of 2000 in the scanner.
    EXPECT_EQ(ScannerWord(kFieldStart + 2 * kFieldBlock + 2 * 264), 2000);
    EXPECT_EQ(vqCfgDataNotInDevice(), 0);
}

// Before the final confirmation no field counts as stored.
TEST_F(TransferTest, RefusedFieldStoreLeavesEveryFieldMarked) {
    // One refusal covers the three fields together. Each outline stays marked, so a later store
    // sends them all again, and the flags of the request are cleared just as after an acceptance.
    g_answers = {0};
    for (uint16_t n : {1, 4, 9}) ChangeField(n, 1500);
    EXPECT_EQ(vqCfgStoreChangedSF(), -3);
    for (uint16_t n : {1, 4, 9}) EXPECT_TRUE(OutlineChanged(n)) << n;
    EXPECT_EQ(vqCfgDataNotInDevice(), 1);
    EXPECT_EQ(ScannerWord(kFieldStart + kFieldBlock + 2 * 264), 2000);
    EXPECT_EQ(
        std::vector<short>(Manager().GetFieldConfirmFlags(), Manager().GetFieldConfirmFlags() + 14),
        Flags({}));
}

// Three edits are waiting, but only field 2 is selected. The scanner must receive this one alone,
// and the other two must survive the reload that follows the store.
TEST_F(TransferTest, CheckedFieldsAreStoredOnTopOfTheOldConfiguration) {
    ChangeField(2, 1500);
    ChangeField(6, 1600);
    ASSERT_EQ(vqCfgSetParameter("NSK-DATA.OUTPUT_START", "12", 0), 1);
    // One byte for each field, where 1 selects it; the length goes with it to the export.
    unsigned char selection[14] = {};
    selection[2] = 1;
    EXPECT_EQ(vqCfgStoreCheckedSF(selection, 14), 0);
    EXPECT_EQ(FieldsWritten(), (std::vector<uint8_t>{2}));
    EXPECT_EQ(ScannerWord(kFieldStart + 2 * kFieldBlock + 2 * 264), 1500);
    EXPECT_EQ(ScannerWord(kFieldStart + 6 * kFieldBlock + 2 * 264), 2000);
    // Edits that were not selected stay, still to be stored.
    EXPECT_EQ(Get("NSK-DATA.OUTPUT_START"), "12");
    EXPECT_TRUE(OutlineChanged(6));
}

// The radius of 5000 is beyond what the scanner accepts. The check takes place before the
// transfer, so the scanner is never entered.
TEST_F(TransferTest, CheckedFieldsBeyondTheScannersAreRefused) {
    world.status.SetMaxDistanceCheck(false);  // keeps the contour beyond the limit
    ChangeField(2, 5000);
    world.status.SetMaxDistanceCheck(true);
    unsigned char selection[14] = {};
    selection[2] = 1;
    EXPECT_EQ(vqCfgStoreCheckedSF(selection, 14), -10);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    // The same text as for a file with too large a distance, but under the caption of a field
    // transfer.
    EXPECT_EQ(dialogs->Messages()[0].caption, "MSG_ERROR_TRANSFER_SF_DATA");
    EXPECT_EQ(dialogs->Messages()[0].text, "msg-incompatible-psfdist");
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    EXPECT_EQ(rig->Scanner().EnterCount(), 0);
}

// The loaded configuration came from this scanner, but the features are changed afterwards. The
// store therefore has to check against the scanner as it is now, and it stops with -9 before
// entering it.
TEST_F(TransferTest, StoreChecksTheConfigurationAgainstTheConnectedScanner) {
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    world.status.SetAdditionalFeature(1 << 3);  // four couples: switch definitions too large
    EXPECT_EQ(vqCfgStore(), -9);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].caption, "MSG_ERROR_TRANSFER_CONFIG_DATA");
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    EXPECT_EQ(rig->Scanner().EnterCount(), 0);
}

// The edit is made first, while the level still allows it. That way vqCfgStore has something to
// send, and the -11 comes from the level and not from an unchanged configuration.
TEST_F(TransferTest, RightsOfTheTransfers) {
    ASSERT_EQ(vqCfgSetParameter("NSK-DATA.OUTPUT_START", "12", 0), 1);
    world.control.SetCurrentLevel(1);
    EXPECT_EQ(vqCfgStore(), -11);
    EXPECT_EQ(vqCfgStoreChangedSF(), -11);
    EXPECT_EQ(vqCfgSetStandardConfig(), -11);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    EXPECT_EQ(rig->Scanner().EnterCount(), 0);
    EXPECT_TRUE(dialogs->Messages().empty());
    // Level 2 is enough because the waiting change is not a protected one.
    world.control.SetCurrentLevel(2);
    EXPECT_EQ(vqCfgStore(), 0);
}

// The same work as a load followed by a store, but no box is shown, so the result alone has to
// tell the caller what went wrong.
TEST_F(TransferTest, LoadAndStoreWithoutDialog) {
    const fs::path file = FreshDir("file") / "config.vq4";
    WriteConfigFile(file, PlausibleImage(1700));
    EXPECT_EQ(vqCfgLoadConfigDataFromFileAndStoreWithoutDialog(file.string().c_str()), 0);
    EXPECT_EQ(ScannerWord(kFieldStart + 100), 1700);

    // Clearing the requests starts the answers from the first entry again, because the answer is
    // chosen by the number of requests so far.
    g_requests.clear();
    g_answers = {0};
    WriteConfigFile(file, PlausibleImage(1600));
    // A refusal gives -15 here and not the -3 of vqCfgStore, since -3 from this function means
    // that the file cannot be opened, as the call with "no such file" shows.
    EXPECT_EQ(vqCfgLoadConfigDataFromFileAndStoreWithoutDialog(file.string().c_str()), -15);
    EXPECT_EQ(ScannerWord(kFieldStart + 100), 1700);

    // Application 64 needs a reference contour in every protective field.
    Bytes image = PlausibleImage(1600);
    // The image carries no reference contours, so changing the application word is enough to make
    // it incomplete. It is made consistent again so that this is the only reason for the -8.
    PutWord(image, 0x200, 64);
    MakeConsistent(image);
    WriteConfigFile(file, image);
    EXPECT_EQ(vqCfgLoadConfigDataFromFileAndStoreWithoutDialog(file.string().c_str()), -8);
    EXPECT_EQ(vqCfgLoadConfigDataFromFileAndStoreWithoutDialog("no such file"), -3);
    EXPECT_TRUE(dialogs->Messages().empty());
}

// The scanner puts its own standard image in place, so the test gives it one with a radius that
// differs from the loaded 2000.
TEST_F(TransferTest, StandardConfigurationOfTheScanner) {
    rig->Scanner().SetStandardImage(PlausibleImage(1000));
    EXPECT_EQ(vqCfgSetStandardConfig(), 0);
    EXPECT_EQ(ScannerWord(kFieldStart + 100), 1000);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    EXPECT_EQ(rig->Scanner().EnterCount(), 1);
    EXPECT_EQ(rig->Scanner().LeaveCount(), 1);
    // The program's copy is fetched explicitly here, and the contour is then read from it to show
    // that the new radius has arrived.
    EXPECT_EQ(vqCfgLoad(), 0);
    ConVQ4ConfigArea field(1);
    ASSERT_TRUE(Manager().GetContour(0, field, 0));
    EXPECT_DOUBLE_EQ(field.GetMaxRadius(), 1000.0);
}

// The line is pulled while the operator looks at the echo, and the acceptance never reaches the
// scanner. When the line is back, the program reads the configuration again as at every
// reconnection: the read's own acceptance must not store the echoed write, and the operator
// hears that the transfer was not stored.
TEST_F(TransferTest, LinePulledDuringTheEchoKeepsTheScannersConfiguration) {
    // A protected change, because only such a store shows an echo and waits for the operator.
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    // A short wait for acknowledgements lets the broken store give up quickly; it is set back once
    // the line is up again.
    ptkTiming().defaultAckWaitMs = 300;
    // The link reads these while it runs.
    std::atomic_ref<uint32_t>(ptkTiming().checkIntervalMs).store(20);
    std::atomic_ref<uint32_t>(ptkTiming().checkRounds).store(5);
    VqCfgVQ4ConfigData::GetTiming().longWaitMs = 300;
    LinkRig* line = rig.get();
    // The hook runs inside the confirmation callback before the answer is given, so the acceptance
    // goes out on a line that is already dead.
    g_whileShown = [line] { line->Emulator().SetLinePulled(true); };
    // Only the failure matters here; which error the lost line leads to is left open.
    EXPECT_LT(vqCfgStore(), 0);
    // The link has to notice the loss before the line is restored. Otherwise no reconnection would
    // take place, and that is the situation under test.
    ASSERT_TRUE(vq4test::WaitUntil([] { return !RigConnected().load(); }));
    rig->Emulator().SetLinePulled(false);
    ASSERT_TRUE(vq4test::WaitUntil([] { return RigConnected().load(); }));
    ptkTiming().defaultAckWaitMs = 3000;
    // The failed store may have shown boxes of its own, so the boxes of the load are counted from
    // here.
    const size_t boxes = dialogs->Messages().size();

    ASSERT_EQ(vqCfgLoad(), 0);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    // The read has sent an acceptance too, and a count of 0 shows that it did not store the write
    // left over from the broken transfer. The comparison of the whole image confirms it.
    EXPECT_EQ(rig->Scanner().StoreCount(), 0);
    EXPECT_EQ(rig->Scanner().Image(), scannerImage);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "0");
    ASSERT_EQ(dialogs->Messages().size(), boxes + 1);
    EXPECT_EQ(dialogs->Messages().back().text, "msg-cfg-transfer-broken-not-stored");
    EXPECT_EQ(dialogs->Messages().back().icon, SystemDialogs::Icon::Error);

    // Told once: the next load has nothing to tell.
    ASSERT_EQ(vqCfgLoad(), 0);
    EXPECT_EQ(dialogs->Messages().size(), boxes + 1);
}

// Something else holds the record's place (a folder of its name): the store goes on as before,
// the log says once why no record is kept, and the reads after it tell of no broken transfer.
TEST_F(TransferTest, ATakenRecordPlaceNeitherStopsAStoreNorTellsOfABrokenTransfer) {
    // The record of an unconfirmed transfer lies in the log directory under a name that contains
    // the port. This must match the name the program uses, or the test blocks nothing.
    const fs::path record = MscLogDirectory::Path() /
                            ("unconfirmed-transfer-port" + std::to_string(LinkRig::kPort) + ".txt");
    // The folder is not empty, so it can be neither overwritten as a file nor taken away by a
    // plain remove.
    fs::create_directories(record / "the operator's");
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    EXPECT_EQ(vqCfgStore(), 0);
    EXPECT_EQ(rig->Scanner().StoreCount(), 1);
    const size_t boxes = dialogs->Messages().size();

    // Two reads, because a record place that stays taken could be mistaken for an unconfirmed
    // transfer at each of them. The edited value has arrived, and no box is added.
    for (int read = 1; read <= 2; ++read) {
        SCOPED_TRACE("read " + std::to_string(read));
        ASSERT_EQ(vqCfgLoad(), 0);
        EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "1");
        ASSERT_EQ(dialogs->Messages().size(), boxes) << dialogs->Messages().back().text;
    }
    // Counts the log lines that contain both the message and the path of the record, so other
    // entries in the same log do not matter. Each match adds 1.
    int written = 0;
    int removed = 0;
    std::ifstream log(MscLogDirectory::Path() / "exception.log");
    for (std::string line; std::getline(log, line);) {
        written += line.find("cannot be written") != std::string::npos &&
                   line.find(record.string()) != std::string::npos;
        removed += line.find("cannot be removed") != std::string::npos &&
                   line.find(record.string()) != std::string::npos;
    }
    // One line for writing and one for removing, although the store and both reads have passed by
    // then: the log is not filled with repetitions.
    EXPECT_EQ(written, 1);
    EXPECT_EQ(removed, 1);
    // The foreign content has survived, so the program did not clear the folder to make room for
    // its record.
    EXPECT_TRUE(fs::exists(record / "the operator's"));
}

TEST_F(TransferTest, UnpluggedInTheMiddleOfAStore) {
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    ptkTiming().defaultAckWaitMs = 300;
    LinkRig* unplugged = rig.get();
    // Replaces the emulator's reaction to protected data: the first such block pulls the plug and
    // gets no reply, so the store breaks off after it has begun but before anything is confirmed.
    rig->Emulator().SetHandler(kProtectedData,
                               [unplugged](const vq4emu::Request&, vq4emu::Responder&) {
                                   unplugged->Emulator().Unplug();
                               });
    EXPECT_LT(vqCfgStore(), 0);
    unsigned char changed = 0;
    // The edit and its marks survive the failure, so the operator can store it again.
    vqCfgHasConfigChangedVsDevice(&changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(vqCfgDataNotInDevice(), 1);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "1");

    // The scanner comes back with what it holds; the next load shows it.
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    // The image is copied before the link goes, because it belongs to the scanner inside it.
    const Bytes held = rig->Scanner().Image();
    // The old link must be gone before a new one is made, since both would use the same fixed
    // port. Assigning directly would create the second while the first still exists.
    rig.reset();
    rig = std::make_unique<LinkRig>();
    ASSERT_EQ(rig->Start(), "");
    rig->Scanner().SetImage(held);
    ptkTiming().defaultAckWaitMs = 2000;
    // The manager was not restarted, so this load has to replace the edit that was never stored
    // with the scanner's old value and clear the marks with it.
    ASSERT_EQ(vqCfgLoad(), 0);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "0");
    vqCfgHasConfigChangedVsDevice(&changed);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(vqCfgDataNotInDevice(), 0);
}

}  // namespace
