// A file the operator chose that the library refuses (empty, damaged, not a file) is the
// operator's matter, not a fault of the library: the exports answer as before, the reason is
// kept for the program's box and logged as a refusal, and the error log (with it the program's
// error mark) stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "cfgmanager/cfg_test_util.h"
#include "foundation/log_directory.h"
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
        ASSERT_TRUE(line_.Open(kPort, dir_ / "error.log"));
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
    }

    cfgtest::fs::path dir_;
    uint32_t area_ = 0;
    vq4test::ScannerLine line_;
};

TEST_F(RefusalLogTest, RefusedFilesAreLoggedAsRefusalsWithTheirReasonNotAsFaults) {
    const std::string empty = (dir_ / "empty.vq4").string();
    std::ofstream(empty).close();
    const std::string damaged = (dir_ / "damaged.vq4").string();
    std::ofstream(damaged) << "{ 430 3 0 3fff\n00 01 02\n}\n";
    const std::string folder = dir_.string();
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
        {"a folder for an area file", [&] { return conLoadArea(area_, folder.c_str()); }, -3,
         "this is no file"},
    };
    const auto exceptionLog = MscLogDirectory::FileFor("exception.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string errorsBefore = cfgtest::ReadFile(dir_ / "error.log");
        const std::string logBefore = cfgtest::ReadFile(exceptionLog);
        mscTakeLastErrorReason();
        EXPECT_EQ(c.call(), c.result);
        // The program's box shows the reason.
        EXPECT_STRNE(mscTakeLastErrorReason(), "");
        const std::string logged = cfgtest::ReadFile(exceptionLog).substr(logBefore.size());
        EXPECT_NE(logged.find(std::string("refused: ") + c.reason), std::string::npos) << logged;
        EXPECT_EQ(logged.find('\n'), logged.size() - 1) << "one line: " << logged;
        EXPECT_EQ(cfgtest::ReadFile(dir_ / "error.log"), errorsBefore);
        EXPECT_EQ(stsError(), 0);
    }
}

}  // namespace
