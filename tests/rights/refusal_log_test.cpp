// What the library refuses because of the operator (a file that is empty, damaged, not in its
// format or no file, an echo not confirmed, a wrong password) is the operator's matter, not a
// fault of the library: the exports answer as before, the refusal is logged with its reason (a
// file's reason also kept for the program's box), and the error log (with it the program's error
// mark) stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "cfgmanager/cfg_test_util.h"
#include "cfgmanager/vq_cfg_config_manager.h"
#include "emulator/config_handler.h"
#include "foundation/log_directory.h"
#include "foundation/msc_single_instance.h"
#include "status/sts_vq4_info.h"
#include "support/scanner_line.h"
#include "vq4/athdllinterface.h"
#include "vq4/coninterface.h"
#include "vq4/mscinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vqcfginterface.h"

namespace {

constexpr unsigned char kPort = 32;

class RefusalLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = cfgtest::FreshDir("files");
        vq4test::ScannerLine::Hooks hooks;
        hooks.beforeDiagnosis = [this](vq4emu::ScannerEmulator& emu) {
            config_ = std::make_unique<vq4emu::ConfigHandler>(emu);
            config_->SetImage(cfgtest::PlausibleImage());
            // A transfer's restart is the demo scanner's tests' business: here it takes no time.
            config_->SetRestartSilenceMs(0);
        };
        VqCfgConfigManager::GetTiming().reconnectPollMs = 1;
        ASSERT_TRUE(line_.Open(kPort, dir_ / "error.log", hooks));
        // A scanner with every feature, seven couples: the plausible image fits it.
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        dynamic_cast<StsVQ4Info&>(*status.Get()).SetAdditionalFeature(0);
        // Without a confirmation callback every echo of the scanner stays unconfirmed.
        ASSERT_EQ(initVqCfgManagerDLL(cfgtest::ShippedLayout().c_str(), nullptr, 3), 0);
        ASSERT_EQ(initContourDLL(4), 0);
        ASSERT_EQ(createConConfigArea(&area_, 1), 0);
        ASSERT_EQ(athSetNewAuthorityLevel(3, vq4test::ScannerLine::kLevel3), 1);
    }
    void TearDown() override {
        deleteConArea(&area_);
        EXPECT_EQ(doneContourDLL(), 0);
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        line_.Close();
        VqCfgConfigManager::GetTiming() = savedTiming_;
    }

    // The lines the exception log and the error log gained while call ran.
    struct Logged {
        std::string exceptions;
        std::string errors;
    };
    Logged While(const std::function<void()>& call) {
        const auto exceptionLog = MscLogDirectory::FileFor("exception.log");
        const std::string exceptionsBefore = cfgtest::ReadFile(exceptionLog);
        const std::string errorsBefore = cfgtest::ReadFile(dir_ / "error.log");
        call();
        return {cfgtest::ReadFile(exceptionLog).substr(exceptionsBefore.size()),
                cfgtest::ReadFile(dir_ / "error.log").substr(errorsBefore.size())};
    }

    const VqCfgConfigManager::Timing savedTiming_ = VqCfgConfigManager::GetTiming();
    cfgtest::fs::path dir_;
    uint32_t area_ = 0;
    vq4test::ScannerLine line_;
    std::unique_ptr<vq4emu::ConfigHandler> config_;
};

TEST_F(RefusalLogTest, RefusedFilesAreLoggedAsRefusalsWithTheirReasonNotAsFaults) {
    const std::string empty = (dir_ / "empty.vq4").string();
    std::ofstream(empty).close();
    const std::string damaged = (dir_ / "damaged.vq4").string();
    std::ofstream(damaged) << "{ 430 3 0 3fff\n00 01 02\n}\n";
    const std::string folder = dir_.string();
    // A sound container around a text that is neither a configuration nor an area.
    const std::string foreign = (dir_ / "foreign.vq4").string();
    cfgtest::WriteContainer(foreign, "no configuration and no area\n");
    struct Case {
        const char* what;
        std::function<int()> call;
        int result;
        const char* reason;  // as the exception log names it
    };
    const Case cases[] = {
        {"empty configuration file", [&] { return vqCfgLoadConfigDataFromFile(empty.c_str()); }, -1,
         "the file is empty"},
        {"damaged configuration file", [&] { return vqCfgLoadConfigDataFromFile(damaged.c_str()); },
         -1, "invalid checksum in stream"},
        {"empty area file", [&] { return conLoadArea(area_, empty.c_str()); }, -1,
         "the file is empty"},
        {"damaged area file", [&] { return conLoadArea(area_, damaged.c_str()); }, -1,
         "invalid checksum in stream"},
        {"configuration file not in its format",
         [&] { return vqCfgLoadConfigDataFromFile(foreign.c_str()); }, -1,
         "the content of the file is not in its format"},
        {"area file not in its format", [&] { return conLoadArea(area_, foreign.c_str()); }, -1,
         "the content of the file is not in its format"},
        {"a folder for an area file", [&] { return conLoadArea(area_, folder.c_str()); }, -3,
         "this is no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mscTakeLastErrorReason();
        const Logged logged = While([&] { EXPECT_EQ(c.call(), c.result); });
        // The program's box shows the reason.
        EXPECT_STRNE(mscTakeLastErrorReason(), "");
        EXPECT_NE(logged.exceptions.find(std::string("refused: ") + c.reason), std::string::npos)
            << logged.exceptions;
        EXPECT_EQ(logged.exceptions.find('\n'), logged.exceptions.size() - 1)
            << "one line: " << logged.exceptions;
        EXPECT_EQ(logged.errors, "");
        EXPECT_EQ(stsError(), 0);
    }
}

// The operator's no to the scanner's echo and a wrong password are refusals too.
TEST_F(RefusalLogTest, RefusedEchoAndWrongPasswordAreLoggedAsRefusalsNotAsFaults) {
    ASSERT_EQ(vqCfgLoad(), 0);
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.PSF_WA_TIME", "7", 0), 1);
    struct Case {
        const char* what;
        std::function<int()> call;
        int result;
        const char* line;
    };
    const Case cases[] = {
        {"wrong password", [] { return athSetNewAuthorityLevel(2, "WRONG9"); }, 0,
         "log-in at level 2 refused: the password does not match"},
        {"echo not confirmed", [] { return vqCfgStore(); }, -3,
         "transfer refused: the operator did not confirm the scanner's echo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Logged logged = While([&] { EXPECT_EQ(c.call(), c.result); });
        EXPECT_NE(logged.exceptions.find(c.line), std::string::npos) << logged.exceptions;
        EXPECT_EQ(logged.exceptions.find("WRONG9"), std::string::npos) << "no password logged";
        EXPECT_EQ(logged.errors, "");
    }
}

}  // namespace
