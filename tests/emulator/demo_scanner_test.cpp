// The demo scanner of scripts/run.sh as the library meets it on a pseudo terminal: a
// configuration that the layout allows, an answer to every diagnosis value, and a restart after
// configuration mode that the link sees as the scanner's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "config/vq_cfg_config_layout.h"
#include "diagnosis/dgn_manager.h"
#include "diagnosis/dgn_timing.h"
#include "emulator/scanner_emulator.h"
#include "foundation/lang_reader.h"
#include "foundation/startup.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "platform/serial_port.h"
#include "support/scanner_line.h"
#include "support/wait.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"

namespace {

namespace fs = std::filesystem;
using vq4emu::DemoScanner;
using Layout = VqCfgConfigLayout;

constexpr unsigned char kPort = 7;

std::string ConfigFiles() {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    return dir ? dir : "";
}

uint32_t ImageValue(const vq4emu::Bytes& image, const Layout::Parameter& p) {
    const uint32_t a = p.GetAddress();
    switch (p.GetType()) {
        case Layout::BYTE:
        case Layout::BYTE_SELECTION:
            return image[a];
        case Layout::DWORD:
            return image[a] | image[a + 1] << 8 | image[a + 2] << 16 | uint32_t(image[a + 3]) << 24;
        default:
            return image[a] | image[a + 1] << 8;
    }
}

// Every number of the demo image lies within the bounds its layout entry gives, and every
// selection holds one of its items: the change window offers nothing else, so a value outside
// could not be typed back.
TEST(DemoScannerImageTest, EveryValueIsOneTheLayoutAllows) {
    const Layout layout(ConfigFiles() + "/vq4cfglayout.cfg");
    const vq4emu::Bytes image = DemoScanner::Image();
    Layout::SerialIterator it(layout);
    int checked = 0;
    while (it.HasMore()) {
        const Layout::Parameter* p = it.Next();
        if (!p) break;
        const uint32_t type = p->GetType();
        const uint32_t value = ImageValue(image, *p);
        if (type == Layout::WORD_SELECTION || type == Layout::BYTE_SELECTION) {
            bool listed = false;
            for (const Layout::Parameter* item : p->GetMembers())
                listed = listed || item->GetCount() == value;
            EXPECT_TRUE(listed) << p->GetFullName() << " = " << value;
            ++checked;
        } else if ((type == Layout::WORD || type == Layout::BYTE || type == Layout::DWORD) &&
                   (p->GetMinimum() != 0 || p->GetMaximum() != -1)) {
            EXPECT_GE(static_cast<int64_t>(value), p->GetMinimum()) << p->GetFullName();
            EXPECT_LE(static_cast<int64_t>(value), p->GetMaximum()) << p->GetFullName();
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

// The library's status, link, diagnosis and authority modules on the demo scanner.
class DemoScannerTest : public testing::Test {
  protected:
    void SetUp() override {
        savedPtk_ = ptkTiming();
        savedSettings_ = PtkVQ4::GetSettings();
        savedDgn_ = dgnTiming();
        // No byte pauses: what is looked at here is the scanner's answers, not the line.
        ptkTiming().sendPauseMs = 2;
        PtkVQ4::GetSettings().defaultWriteDelay = 0;
        dgnTiming().configSwitchPauseMs = 50;
        dgnTiming().levelPauseMs = 20;
        vq4test::ScannerLine::UseDeviceInfo(fs::current_path(), "DEFLT2", "DEFLT3");
        language_ = std::make_unique<LangReader>(ConfigFiles() + "/vq4language_english.cfg");
    }
    void TearDown() override {
        Close();
        language_.reset();
        Startup::SetDeviceInfoFilePath("");
        ptkTiming() = savedPtk_;
        PtkVQ4::GetSettings() = savedSettings_;
        dgnTiming() = savedDgn_;
    }

    testing::AssertionResult Open(const DemoScanner::Options& options) {
        vq4emu::ScannerEmulator::Options o;
        o.keepAliveIntervalMs = 100;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(o);
        scanner_ = std::make_unique<DemoScanner>(*emu_, options);
        if (!emu_->Start()) return testing::AssertionFailure() << emu_->Error();
        serialPortSetDeviceOverride(kPort, emu_->SlavePath());
        if (initStsInterfaceDLL(nullptr) != 0) return testing::AssertionFailure() << "status";
        closing_.push_back(doneStsInterfaceDLL);
        if (initPtkVQInterfaceDLL(kPort, 57600, 232, 5) != 0)
            return testing::AssertionFailure() << "link";
        closing_.push_back(donePtkVQInterfaceDLL);
        if (!vq4test::WaitUntil([] { return stsIsConnect() == 1; }))
            return testing::AssertionFailure() << "the scanner was not connected";
        if (initVqDiagnosisDLL() != 0) return testing::AssertionFailure() << "diagnosis";
        closing_.push_back(doneVqDiagnosisDLL);
        if (initAuthorityDLL() != 0) return testing::AssertionFailure() << "authority";
        closing_.push_back(doneAuthorityDLL);
        return testing::AssertionSuccess();
    }
    void Close() {
        for (auto it = closing_.rbegin(); it != closing_.rend(); ++it) EXPECT_EQ((*it)(), 0);
        closing_.clear();
        serialPortSetDeviceOverride(kPort, "");
        if (emu_) emu_->Stop();
        scanner_.reset();
        emu_.reset();
    }

    PtkTiming savedPtk_;
    PtkVQ4::Settings savedSettings_;
    DgnTiming savedDgn_;
    std::unique_ptr<LangReader> language_;
    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
    std::unique_ptr<DemoScanner> scanner_;
    std::vector<int (*)()> closing_;
};

// The diagnosis values window reads the manager's values one by one: each has an answer of the
// size its text form needs, so no row shows a failure and none stays empty.
TEST_F(DemoScannerTest, EveryDiagnosisValueIsAnswered) {
    ASSERT_TRUE(Open({}));
    auto user = MscSingleInstance<DgnManager>::GetUser();
    DgnManager& manager = *user.Get();
    manager.BeforeLoading();
    ASSERT_EQ(manager.GetValues().size(), 41u);
    for (const DgnManager::DiagEntry& entry : manager.GetValues()) {
        SCOPED_TRACE(entry.GetName());
        ASSERT_EQ(entry.GetNumberOfElements(), 0);
        DgnManager::Bytes answer;
        EXPECT_NO_THROW(answer = manager.ReadValue(entry.GetID(), 0));
        EXPECT_FALSE(answer.empty());
    }
    manager.AfterLoading();
}

// Leaving configuration mode restarts the scanner: the line falls silent long enough for the
// link to report it lost, and the scanner comes back, so that the library's wait for the
// restart ends when the scanner is back instead of running out. The link here reports a silent
// line lost after 2.4 s instead of the program's 4 s, so that a loaded machine's late wake-ups
// cannot make it miss the 5 s of the restart.
TEST_F(DemoScannerTest, LeavingConfigurationModeRestartsTheScanner) {
    ptkTiming().checkIntervalMs = 150;
    ASSERT_TRUE(Open({}));
    // A restart is the service level's (RESET_VAQUOLEX).
    ASSERT_EQ(athSetNewAuthorityLevel(3, DemoScanner::kLevel3Password), 1);
    std::atomic<bool> done{false};
    std::atomic<bool> lost{false};
    // The drop is brief: look for it until it shows or the restart has returned.
    std::thread watch([&] {
        vq4test::WaitUntil([&] {
            if (stsIsConnect() == 0) lost = true;
            return lost || done;
        });
    });
    const int result = vqDgnResetVQWithoutProgressDialog();
    done = true;
    watch.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(lost) << "the link never saw the scanner go";
    EXPECT_EQ(stsIsConnect(), 1);
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Diagnosis().Restarts(), 1);
}

}  // namespace
