// The store branches beside the confirmed write: an echo of a write that needed none, a
// protected write the scanner takes without an echo, and a field store without a confirmation
// hook; each against the scanner emulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "emulator/config_faults.h"
#include "store_rig.h"

using namespace cfgtest;
using ::testing::HasSubstr;

namespace {

constexpr uint8_t kRefuse = 0x35;

// A manager whose changed safety data go out as a range without confirmation, so that the
// scanner's echo of that protected write is one nobody asked for.
class UnconfirmedSafetyRange : public VqCfgVq4ConfigManager {
  public:
    using VqCfgVq4ConfigManager::VqCfgVq4ConfigManager;
    RangeList GetChangedRanges() override { return {AdressRange{512, 1023, 0}}; }
};

class StoreBranchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(rig.Start(), "");
        rig.Scanner().SetImage(PlausibleImage());
    }
    // A manager without confirmation hook, loaded from the scanner, the emulator's record
    // cleared.
    template <class M>
    std::unique_ptr<M> LoadedManager() {
        auto manager = std::make_unique<M>(ShippedLayout(), nullptr, 3);
        manager->LoadFromDevice();
        rig.Emulator().ClearReceived();
        return manager;
    }
    std::string StoreError(const std::function<void()>& store) {
        try {
            store();
        } catch (const EX_Base& ex) {
            return ex.GetMessage();
        }
        return "no error";
    }
    uint16_t ScannerWord(uint32_t address) { return GetWord(rig.Scanner().Image(), address); }

    FastTiming timing;
    World world;
    LinkRig rig;
};

TEST_F(StoreBranchTest, EchoOfAWriteThatNeededNoneIsRefusedAndConfigurationModeLeft) {
    auto manager = LoadedManager<UnconfirmedSafetyRange>();
    ASSERT_TRUE(manager->SetParameter("SK-DATA.STARTING_TYPE", "1", 0));

    EXPECT_THAT(StoreError([&] { manager->StoreToDevice(true); }),
                HasSubstr("Config-data should be confirmed."));
    // 0x35 goes before 0x12: once configuration mode is left, the refusal has been handled.
    ASSERT_TRUE(WaitUntil([&] { return rig.Scanner().LeaveCount() == 1; }));
    EXPECT_EQ(rig.Emulator().CountReceived(kRefuse), 1);
    EXPECT_EQ(rig.Scanner().DiscardCount(), 1);
    EXPECT_EQ(rig.Scanner().StoreCount(), 0);
    EXPECT_EQ(ScannerWord(0x206), 0);
    EXPECT_FALSE(rig.Scanner().InConfigMode());
    EXPECT_TRUE(manager->IsNotInDevice());
}

TEST_F(StoreBranchTest, FieldStoreWithoutConfirmationHookIsRefused) {
    auto manager = LoadedManager<VqCfgVq4ConfigManager>();
    ConVQ4ConfigArea area(1);
    area.MakeCircleContour(1500, 1500);
    ASSERT_TRUE(manager->SetContour(manager->CalcSFName(2, true), 2, area, 0));

    EXPECT_THAT(StoreError([&] { manager->StoreChangedSFs(); }),
                HasSubstr("Callback-function not set."));
    ASSERT_TRUE(WaitUntil([&] { return rig.Scanner().LeaveCount() == 1; }));
    EXPECT_EQ(rig.Emulator().CountReceived(kRefuse), 1);
    EXPECT_EQ(rig.Scanner().StoreCount(), 0);
    EXPECT_EQ(ScannerWord(kFieldStart + 2 * kFieldBlock + 528), 2000);
    EXPECT_TRUE(manager->GetLayout()
                    .FindParameter(manager->CalcSFName(2, true) + ".outline")
                    ->IsChangedVsDevice());
}

class LongRangeStoreTest : public StoreRigTest {};

// A scanner of the long range type may take a protected write at once (0x34): stored, no echo
// to confirm.
TEST_F(LongRangeStoreTest, ProtectedWriteTakenWithoutEchoCountsAsStored) {
    world.status.SetMaxPSFDistance(12000);  // range type 3
    vq4emu::AcceptProtectedWriteWithoutEcho scanner(rig->Emulator());
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);

    EXPECT_EQ(vqCfgStore(), 0);
    EXPECT_TRUE(StoreOperator::Get().requests.empty());
    EXPECT_EQ(ScannerWord(0x206), 1);
    EXPECT_EQ(rig->Scanner().StoreCount(), 1);
    EXPECT_EQ(rig->Emulator().CountReceived(kRefuse), 0);
    EXPECT_EQ(vqCfgDataNotInDevice(), 0);
    EXPECT_EQ(vqCfgIsSKDataNotStored(), 0);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE", 3), "1");
}

}  // namespace
