// The progress window of a fetch and of a transfer against the scanner emulator, with the
// diagnosis side of the line open as in the program: it stays until the last exchange of the
// command is over (the scanner's identity read after the configuration included), so that the
// operator never looks at a program that shows nothing while it still talks to the scanner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cfgmanager/cfg_test_util.h"
#include "cfgmanager/vq_cfg_config_manager.h"
#include "emulator/config_handler.h"
#include "foundation/msc_single_instance.h"
#include "platform/system_dialogs.h"
#include "platform/vclwindowhooks.h"
#include "status/sts_vq4_info.h"
#include "support/scanner_line.h"
#include "vq4/athdllinterface.h"
#include "vq4/vqcfginterface.h"

namespace {

constexpr unsigned char kPort = 33;

void AcceptEveryEcho(short*) {
    vqCfgSetConfirmation(1);
}

// What the progress window saw: each opening, and the requests the scanner had received when it
// closed (after a barrier: every byte sent until then handled).
struct ProgressRecord {
    vq4test::ScannerLine* line = nullptr;
    std::vector<std::string> opened;
    std::vector<int> requestsAtClose;
};
ProgressRecord g_record;

int RecordOpen(const char* action) {
    g_record.opened.push_back(action != nullptr ? action : "");
    return 0;
}

int RecordClose() {
    EXPECT_TRUE(g_record.line->Emulator().WaitIdle());
    g_record.requestsAtClose.push_back(g_record.line->Emulator().RequestsReceived());
    return 0;
}

class ProgressWindowLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = cfgtest::FreshDir("progress");
        vq4test::ScannerLine::Hooks hooks;
        hooks.beforeDiagnosis = [this](vq4emu::ScannerEmulator& emu) {
            config_ = std::make_unique<vq4emu::ConfigHandler>(emu);
            config_->SetImage(cfgtest::PlausibleImage());
            // Back at once after configuration mode: the wait for it is not what is tested.
            config_->SetRestartSilenceMs(0);
        };
        ASSERT_TRUE(line_.Open(kPort, dir_ / "error.log", hooks));
        // Every feature and seven couples, as the configuration image has.
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        dynamic_cast<StsVQ4Info&>(*status.Get()).SetAdditionalFeature(0);
        ASSERT_EQ(initVqCfgManagerDLL(cfgtest::ShippedLayout().c_str(), &AcceptEveryEcho, 3), 0);
        savedTiming_ = VqCfgConfigManager::GetTiming();
        VqCfgConfigManager::GetTiming().reconnectPollMs = 1;
        g_record = ProgressRecord{};
        g_record.line = &line_;
        hooks_.initProgressDialog = RecordOpen;
        hooks_.doneProgressDialog = RecordClose;
        VclWindows::Install(&hooks_);
    }
    void TearDown() override {
        VclWindows::Install(nullptr);
        VqCfgConfigManager::GetTiming() = savedTiming_;
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        line_.Close();
    }

    // The command's result; the window opened once for the action and nothing reached the
    // scanner after it closed.
    void ExpectShownToTheEnd(int (*command)(), const char* action) {
        g_record.opened.clear();
        g_record.requestsAtClose.clear();
        const int before = line_.Emulator().RequestsReceived();
        EXPECT_EQ(command(), 0);
        ASSERT_TRUE(line_.Emulator().WaitIdle());
        EXPECT_EQ(std::vector<std::string>{action}, g_record.opened);
        ASSERT_EQ(1u, g_record.requestsAtClose.size());
        EXPECT_GT(g_record.requestsAtClose[0], before);
        EXPECT_EQ(line_.Emulator().RequestsReceived(), g_record.requestsAtClose[0])
            << "requests after the window closed";
    }

    std::filesystem::path dir_;
    vq4test::ScannerLine line_;
    std::unique_ptr<vq4emu::ConfigHandler> config_;
    VclWindowHooks hooks_{};
    VqCfgConfigManager::Timing savedTiming_;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scopedDialogs_{dialogs_};
};

TEST_F(ProgressWindowLineTest, AFetchAndATransferShowTheirWindowUntilTheLastExchange) {
    ExpectShownToTheEnd(vqCfgLoad, "LOAD_CONFIG_FROM_VQ");
    ASSERT_EQ(1, athSetNewAuthorityLevel(3, vq4test::ScannerLine::kLevel3));
    ASSERT_EQ(1, vqCfgSetParameter("NSK-DATA.NAME", "NIGHT", 0));
    ExpectShownToTheEnd(vqCfgStore, "STORE_CONFIG_TO_VQ");
}

}  // namespace
