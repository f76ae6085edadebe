// The PC settings exports where the caller or the store fails: a settings store that cannot be
// written at shut-down, and string reads into buffers of no usable length.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/err_handling.h"
#include "foundation/exception_report.h"
#include "platform/registry.h"
#include "support/wait.h"
#include "texts_test_util.h"
#include "vq4/mscinterface.h"
#include "vq4/pccfginterface.h"

using namespace texts_test;

namespace {

class PcCfgFaultsTest : public ::testing::Test {
  protected:
    static std::string App() { return TestKeyName("VQ4-texts-pccfg-faults"); }
    static std::string Key() { return std::string("Software\\Tarvo\\") + App(); }
    void SetUp() override {
        dir_ = FreshDir("pc-faults");
        RegistryStore::CurrentUser().DeleteKey(Key());
        WriteContainer(dir_ / "layout.cfg", "2 \"Window-Left\" 100\n1 \"LAST_CONFIG_PATH\" \"\"\n");
        ASSERT_EQ(initPcCfgManagerDLL(App().c_str(), (dir_ / "layout.cfg").string().c_str()), 0);
    }
    void TearDown() override { donePcCfgManagerDLL(); }

    std::filesystem::path dir_;
};

TEST_F(PcCfgFaultsTest, SettingsThatCannotBeStoredAtShutDownAreReported) {
    ErrHandling errors((dir_ / "error.log").string(), nullptr);
    ASSERT_EQ(pcCfgWriteIntParameter("Window-Left", 321), 0);
    // The key is gone from under the manager: nothing can be written into it any more.
    ASSERT_TRUE(RegistryStore::CurrentUser().DeleteKey(Key()));

    EXPECT_EQ(donePcCfgManagerDLL(), -1);
    EXPECT_TRUE(vq4test::WaitUntil([&] { return errors.GetTotalCount() >= 1; }));
    // The manager is gone all the same.
    int value = 0;
    EXPECT_EQ(pcCfgReadIntParameter("Window-Left", &value), -2);
    EXPECT_EQ(donePcCfgManagerDLL(), 0);
}

TEST_F(PcCfgFaultsTest, StringReadsNeedRoomForTheTerminatingZero) {
    ASSERT_EQ(pcCfgWriteStrParameter("LAST_CONFIG_PATH", "abcdefg"), 0);
    struct Case {
        int length;
        int result;
        const char* text;  // the buffer afterwards
    };
    const Case cases[] = {
        {-1, -4, "zzzzzzz"}, {-65536, -4, "zzzzzzz"}, {0, -4, "zzzzzzz"}, {65536, -4, "zzzzzzz"},
        {1, 0, ""},          {5, 0, "abcd"},          {65537, 0, ""},     {8, 0, "abcdefg"},
    };
    for (const Case& c : cases) {
        char buffer[8] = "zzzzzzz";
        EXPECT_EQ(pcCfgReadStrParameter("LAST_CONFIG_PATH", buffer, c.length), c.result)
            << c.length;
        EXPECT_STREQ(buffer, c.text) << c.length;
    }
    EXPECT_EQ(pcCfgReadStrParameter("LAST_CONFIG_PATH", nullptr, 8), -4);
}

// The writer refuses what the reader could not take back at the next start: a value of 16,383
// characters or more (after its blanks at both ends go) is refused, with its reason for the
// caller, and the value before stays.
TEST_F(PcCfgFaultsTest, StringsTheReaderCannotTakeBackAreRefusedByTheWriter) {
    const std::string longest(16382, 'a');
    struct Case {
        const char* what;
        std::string value;
        int result;
        std::string kept;  // the value afterwards, also after a round through the settings file
    };
    mscTakeLastErrorReason();
    const Case cases[] = {
        {"the longest the reader takes", longest, 0, longest},
        {"one character more", std::string(16383, 'b'), -3, longest},
        {"far too long", std::string(70000, 'c'), -3, longest},
        {"blanks around the longest", "  " + std::string(16382, 'd') + "\t ", 0,
         std::string(16382, 'd')},
        {"short again", "/data/", 0, "/data/"},
    };
    std::vector<char> buffer(20000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pcCfgWriteStrParameter("LAST_CONFIG_PATH", c.value.c_str()), c.result);
        EXPECT_EQ(std::string(mscTakeLastErrorReason()),
                  c.result == 0 ? "" : mscReasonInWords(kMscReasonSettingTooLong));
        ASSERT_EQ(pcCfgWriteParametersToRegistry(), 0);
        ASSERT_EQ(pcCfgReadParametersFromRegistry(), 0);
        ASSERT_EQ(pcCfgReadStrParameter("LAST_CONFIG_PATH", buffer.data(),
                                        static_cast<int>(buffer.size())),
                  0);
        EXPECT_EQ(std::string(buffer.data()), c.kept);
    }
}

}  // namespace
