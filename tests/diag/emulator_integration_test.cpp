// Diagnosis, authority and status end to end: the exported functions over the real termios
// port and protocol engine against the scanner emulator on a pseudo terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "diag_test_util.h"
#include "emulator/diag_handler.h"
#include "emulator/scanner_emulator.h"
#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "foundation/log_directory.h"
#include "foundation/msc_thread.h"
#include "foundation/startup.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "platform/serial_port.h"
#include "support/scanner_line.h"
#include "support/wait.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"

namespace {

using namespace diagtest;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr unsigned char kPort = 9;
constexpr int kAccessCode = 0xBB77;

// The passwords of this test's scanner, device info file and maker's secrets.
const std::string kLevel2 = "MAINT2";
const std::string kLevel3 = "CUST03";
const std::string kDefault2 = "DEFLT2";
const std::string kDefault3 = "DEFLT3";
const std::string kLevel5 = "PROD55";
const std::string kNewLevel3 = "NEW PW 3";
const std::vector<std::string> kAllPasswords = {kLevel2,   kLevel3, kDefault2,
                                                kDefault3, kLevel5, kNewLevel3};

using vq4test::WaitUntil;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EmulatorTest : public testing::Test {
  protected:
    void SetUp() override {
        // Shorter than the line's own waits where a wait runs out on purpose; still generous
        // where an answer is expected, so that a loaded machine does not fail a test.
        ptkTiming().defaultAckWaitMs = 2000;
        ptkTiming().checkIntervalMs = 20;
        ptkTiming().checkRounds = 12;
        DgnTiming& t = dgnTiming();
        t.readWaitMs = 3000;
        t.writeWaitMs = 3000;
        t.configSwitchWaitMs = 3000;
        // The scanner's own pauses after the level message and the switch to configuration
        // mode stay (shorter): they keep acknowledged frames apart, as on the real line.
        t.configSwitchPauseMs = 100;
        t.lookUpTableStopWaitMs = 3000;
        t.standardConfigPauseMs = 0;
        t.restartDropPolls = 100;
        t.restartReturnPolls = 300;
        t.levelPauseMs = 100;
        t.errorListWaitMs = 3000;

        dir_ = FreshDir("files");
        vq4test::ScannerLine::UseDeviceInfo(dir_, kDefault2, kDefault3);
        WriteContainer(dir_ / "vq4authority.cfg",
                       "level-5-password \"" + TestHash(kLevel5) + "\"\n");
        const char* configFiles = std::getenv("VQ4_CONFIG_FILES");
        ASSERT_NE(configFiles, nullptr);
        language_ =
            std::make_unique<LangReader>(std::string(configFiles) + "/vq4language_english.cfg");

        vq4test::ScannerLine::Hooks hooks;
        hooks.scanner = [](vq4emu::DiagScanner& s) {
            // Leaving configuration mode restarts the scanner: the line is quiet for a while.
            s.SetRestartSilenceMs(500);
            s.SetItemText(1, "VQ4-R");
            s.SetItemText(2, "long range");
            s.SetItemText(7, "V7.2");
            s.SetItem(12, {0x12, 0x34, 'S', 'N', '1'});
            s.SetItem(23, {0x00, 0xC8});
            s.SetItem(24, {0x0F, 0xA0});
            s.SetItem(29, {0x00, 0x01, 0x03, 0xE8, 0x00, 0x32, 0x00, 0x64});
            s.SetItem(30, {0x00, 0xA3, 0x42, 0x05});
            s.SetItem(36, {0xFF, 0xFF, 0xFF, 0xF7});
        };
        ASSERT_TRUE(line_.Open(kPort, "error.log", hooks));
        emu_ = &line_.Emulator();
        scanner_ = &line_.Scanner();
    }

    void TearDown() override {
        line_.Close();
        language_.reset();
    }

    // Level 5 through the maker's shortcut, for the writes that need it.
    void EnterLevel5() { ASSERT_EQ(athSetNewAuthorityLevel(133, kLevel5.c_str()), 1); }

    std::string Text(int (*fn)(char*, unsigned int)) {
        char buffer[200];
        EXPECT_EQ(fn(buffer, sizeof buffer), 0);
        return buffer;
    }

    vq4test::ScannerLine line_;
    fs::path dir_;
    std::unique_ptr<LangReader> language_;
    vq4emu::ScannerEmulator* emu_ = nullptr;  // the line's
    vq4emu::DiagScanner* scanner_ = nullptr;  // the line's
};

TEST_F(EmulatorTest, LoginToLevel3WithTheScannersPasswordAndAWrongOneRefused) {
    EXPECT_EQ(athGetCurrentLevel(), 0);
    EXPECT_EQ(athSetNewAuthorityLevel(3, "cust03"), 1);
    EXPECT_EQ(athGetCurrentLevel(), 3);
    EXPECT_TRUE(WaitUntil([&] { return scanner_->Level() == 3; }));
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->LevelPassword(), kLevel3);
    const char* desc = nullptr;
    ASSERT_EQ(athGetCurrentLevelDesc(&desc), 0);
    EXPECT_STREQ(desc, "Customer");

    ASSERT_TRUE(emu_->WaitIdle());
    const int messages = scanner_->LevelMessages();
    EXPECT_EQ(athSetNewAuthorityLevel(2, "CUST03"), 0);  // level 3's password for level 2
    EXPECT_EQ(athSetNewAuthorityLevel(3, "CUST04"), 0);
    EXPECT_EQ(athSetNewAuthorityLevel(3, kDefault3.c_str()), 0);  // the scanner can be asked
    EXPECT_EQ(athGetCurrentLevel(), 3);
    // Reading the scanner's password sends the level in force; a refusal sends no new level.
    EXPECT_TRUE(WaitUntil([&] { return scanner_->LevelMessages() == messages + 3; }));
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Level(), 3);

    // A scanner that keeps its passwords in zero-filled fields.
    scanner_->SetPadPasswords(true);
    EXPECT_EQ(athSetNewAuthorityLevel(2, "maint2"), 1);
    EXPECT_EQ(athGetCurrentLevel(), 2);
}

TEST_F(EmulatorTest, WithoutTheScannerTheDefaultPasswordsCount) {
    emu_->Unplug();
    ASSERT_TRUE(WaitUntil([] { return stsIsConnect() == 0; }));
    EXPECT_EQ(athSetNewAuthorityLevel(2, kLevel2.c_str()), 0);
    EXPECT_EQ(athSetNewAuthorityLevel(2, "deflt2"), 1);  // not sent: nobody to send it to
    EXPECT_EQ(athGetCurrentLevel(), 2);
}

TEST_F(EmulatorTest, IdentityNameAndTitle) {
    EXPECT_EQ(Text(&vqDgnGetVQName), "VQ4-R");
    EXPECT_EQ(Text(&vqDgnGetVQDescription), "long range");
    EXPECT_EQ(Text(&vqDgnGetApplicationTitle), "VQ4-R - long range");
    vqDgnStoreVQID();
    EXPECT_EQ(vqDgnCompareVQID(), 1);
    scanner_->SetItem(12, {0x12, 0x34, 'S', 'N', '2'});
    EXPECT_EQ(vqDgnCompareVQID(), 0);  // another scanner on the line

    char value[64];
    // Values beyond the identity shown at every level need the diagnosis right.
    EnterLevel5();
    EXPECT_EQ(vqDgnGetDiagnosisValue("vqID", 0, value, sizeof value), 0);
    EXPECT_STREQ(value, "CRC: 4660  #: SN2");
    EXPECT_EQ(vqDgnGetDiagnosisValue("softwareVersion", 0, value, sizeof value), 0);
    EXPECT_STREQ(value, "V7.2");
    EXPECT_EQ(stsMemorizeFwVersion(value), 0);

    unsigned short minSF = 0, maxPSF = 0;
    EXPECT_EQ(vqReadSFDistanceValues(&minSF, &maxPSF), 0);
    EXPECT_EQ(minSF, 200);
    EXPECT_EQ(maxPSF, 4000);
    unsigned short type = 0, version = 0;
    EXPECT_EQ(vqDgnReadDeviceType(&type, &version), 0);
    EXPECT_EQ(type, 0x00A3);
    EXPECT_EQ(version, 0x4205);
    int feature = 0;
    EXPECT_EQ(vqDgnGetAdditionalFeatureAndSetStsInfo(&feature), 0);
    EXPECT_EQ(feature, -9);
    EXPECT_EQ(stsGetNrOfProtectedAreas(), 14);
    scanner_->SetItem(37, {0x00, 0x01, 0x02});
    EXPECT_EQ(vqDgnGetFirmwareFeature(&feature), 0);
    EXPECT_EQ(feature, -1);  // not four bytes: unknown
}

TEST_F(EmulatorTest, ReportOfAllValuesAndTheStatusInformation) {
    // The report of all values is the customer's right.
    ASSERT_EQ(athSetNewAuthorityLevel(3, kLevel3.c_str()), 1);
    ASSERT_EQ(vqDgnBeforLoading(), 0);
    const std::string report = (dir_ / "diagnosis.txt").string();
    EXPECT_EQ(vqDgnStoreDiagnosisValuesToFile(report.c_str()), 0);
    EXPECT_EQ(vqDgnAfterLoading(), 0);
    std::istringstream lines(ReadAll(report));
    int count = 0;
    std::string first;
    for (std::string line; std::getline(lines, line); ++count)
        if (count == 0) first = line;
    EXPECT_EQ(count, 41);
    EXPECT_EQ(first.rfind("Software version: ", 0), 0u);
    EXPECT_NE(first.find("V7.2"), std::string::npos);

    unsigned short minSF = 0, maxPSF = 0;
    EXPECT_EQ(stsShowStatusInfoDialog(&minSF, &maxPSF, 0), 0);
    EXPECT_EQ(maxPSF, 4000);
    EXPECT_EQ(stsToleranceZone(999, 1), 100);
}

TEST_F(EmulatorTest, ErrorListReadStoredAndCleared) {
    scanner_->SetErrorList({{5, 7, 2, 1441}, {12, 0, 99, 0}}, 2);
    EXPECT_EQ(vqDgnLoadErrorList(), 0);
    const char* const* list = nullptr;
    unsigned short count = 0;
    ASSERT_EQ(vqDgnGetErrorList(&list, &count), 0);
    ASSERT_EQ(count, 2);
    const std::string first = list[0];
    EXPECT_NE(first.find("[function : 2; , number : 5; , parameter : 7]"), std::string::npos)
        << first;
    EXPECT_EQ(first.find("<"), std::string::npos);  // 0x50 carries no time stamps

    stsMemorizeFwVersion("V7.2");
    EXPECT_EQ(vqDgnLoadErrorListWithTimestamp(), 0);
    ASSERT_EQ(vqDgnGetErrorList(&list, &count), 0);
    EXPECT_NE(std::string(list[0]).find("<1 day, 1 minute>"), std::string::npos) << list[0];
    const std::string file = (dir_ / "errors.txt").string();
    EXPECT_EQ(vqDgnStoreErrorListToFile(file.c_str()), 0);
    EXPECT_EQ(ReadAll(file).rfind("total number: 2\n\n  0: ", 0), 0u);

    // Clearing is the maker's. In operation mode 2 it goes through configuration mode: the
    // scanner restarts.
    EnterLevel5();
    emu_->SetStatus(2, 0, 0);
    char mode[64];
    ASSERT_TRUE(WaitUntil([&] {
        stsGetOperationMode(mode, sizeof mode);
        return std::string(mode) == "Protective operation";
    }));
    EXPECT_EQ(vqDgnDeleteErrorList(), 0);
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->ErrorListClears(), 1);
    EXPECT_EQ(scanner_->Restarts(), 1);
    EXPECT_EQ(stsIsConnect(), 1);  // waited for the scanner to come back
    ASSERT_EQ(vqDgnGetErrorList(&list, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(EmulatorTest, PasswordWriteThenLoginWithTheNewPassword) {
    ASSERT_EQ(athSetNewAuthorityLevel(3, kLevel3.c_str()), 1);
    EXPECT_EQ(vqDgnSetPassword(2, "new pw 3"), 0);
    ASSERT_TRUE(emu_->WaitIdle());
    const auto writes = scanner_->Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].code, 105);
    EXPECT_EQ(writes[0].element, 1);
    EXPECT_EQ(scanner_->Restarts(), 1);
    EXPECT_EQ(vqDgnSetPassword(2, "short"), -7);
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    EXPECT_EQ(athSetNewAuthorityLevel(3, kLevel3.c_str()), 0);
    EXPECT_EQ(athSetNewAuthorityLevel(3, kNewLevel3.c_str()), 1);
}

TEST_F(EmulatorTest, MakerWritesNeedLevel5) {
    EXPECT_EQ(vqDgnSetDeviceType(0x00A4, 0x4306), -6);
    EnterLevel5();
    EXPECT_TRUE(WaitUntil([&] { return scanner_->Level() == 5; }));
    EXPECT_EQ(vqDgnSetDeviceType(0x00A4, 0x4306), 0);
    EXPECT_EQ(vqDgnSetAutoRebootType(1), 0);
    EXPECT_EQ(vqDgnSetAdditionalFeature(0x7FFFFFF7), 0);
    unsigned short type = 0, version = 0;
    EXPECT_EQ(vqDgnReadDeviceType(&type, &version), 0);
    EXPECT_EQ(type, 0x00A4);
    int feature = 0;
    EXPECT_EQ(vqDgnGetAdditionalFeature(&feature), 0);
    EXPECT_EQ(feature, 0x7FFFFFF7);
    char value[32];
    EXPECT_EQ(vqDgnGetDiagnosisValue("autoRebootType", 0, value, sizeof value), 0);
    EXPECT_STREQ(value, "8787 (ENABLED)");
    // Every protected request carried the password of level 5.
    ASSERT_TRUE(emu_->WaitIdle());
    for (const auto& [id, password] : scanner_->ProtectedPasswords())
        EXPECT_EQ(password, kLevel5) << std::hex << int(id);
}

TEST_F(EmulatorTest, ResetLookUpTableAndOutputWords) {
    ASSERT_EQ(athSetNewAuthorityLevel(3, kLevel3.c_str()), 1);
    EXPECT_EQ(vqDgnResetVQ(), 0);
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Restarts(), 1);
    EXPECT_EQ(stsIsConnect(), 1);
    // A scanner that does not restart: the wait for the drop runs out.
    scanner_->SetRestartSilenceMs(0);
    dgnTiming().restartDropPolls = 20;
    EXPECT_EQ(vqDgnResetVQWithoutProgressDialog(), 0);
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Restarts(), 2);

    EXPECT_EQ(vqDgnCalActionLookUpTableStart(kAccessCode), 0);
    EXPECT_TRUE(WaitUntil([&] { return scanner_->LookUpTableStarts() == 1; }));
    EXPECT_EQ(vqDgnCalActionLookUpTableStop(kAccessCode), 0);
    scanner_->SetLookUpTableResult(2);
    EXPECT_EQ(vqDgnCalActionLookUpTableStop(kAccessCode), -10);

    EXPECT_EQ(vqDgnSetOutputParameter(0, 528, 1), 0);
    EXPECT_EQ(vqDgnSetBaudrate(3), 0);
    EXPECT_TRUE(WaitUntil([&] { return scanner_->Baudrates().size() == 1; }));
    ASSERT_TRUE(emu_->WaitIdle());
    ASSERT_EQ(scanner_->OutputParameters().size(), 1u);
    EXPECT_EQ(scanner_->OutputParameters()[0], (Bytes{0, 0, 0x02, 0x10, 0, 1}));
    EXPECT_EQ(vqDgnWindowCheckAdjustment(), -4);  // no dialog layer in this program
    EXPECT_EQ(vqDgnLoadDiagnosis(), 0);
}

TEST_F(EmulatorTest, NakSilenceAndForeignMessages) {
    // Other frames before each answer are handed on and the answer still counts.
    scanner_->SetForeignBeforeAnswer(5);
    char value[32];
    EXPECT_EQ(vqDgnGetDiagnosisValue("systemName", 0, value, sizeof value), 0);
    EXPECT_STREQ(value, "VQ4-R");
    scanner_->SetForeignBeforeAnswer(0);

    // The level message is refused: the read gives up, reported.
    emu_->NakNext(1);
    EXPECT_EQ(vqDgnGetDiagnosisValue("systemName", 0, value, sizeof value), -1);
    // A read that is never answered ends after the (shortened) wait.
    dgnTiming().readWaitMs = 300;
    scanner_->SetNoAnswer(0x40, true);
    const auto start = Clock::now();
    EXPECT_EQ(vqDgnGetDiagnosisValue("systemName", 0, value, sizeof value), -1);
    EXPECT_LT(Clock::now() - start, vq4test::kWaitDeadline);  // ended, not hung on the line
    EXPECT_EQ(vqDgnCompareVQID(), -1);
    scanner_->SetNoAnswer(0x40, false);
    EXPECT_EQ(vqDgnGetDiagnosisValue("systemName", 0, value, sizeof value), 0);

    // No error list answer: the list stays as it was.
    scanner_->SetErrorList({{1, 1, 1, 0}}, 1);
    ASSERT_EQ(vqDgnLoadErrorList(), 0);
    scanner_->SetNoAnswer(0x50, true);
    scanner_->SetErrorList({}, 0);
    dgnTiming().errorListWaitMs = 300;
    EXPECT_EQ(vqDgnLoadErrorList(), -3);
    const char* const* list = nullptr;
    unsigned short count = 0;
    ASSERT_EQ(vqDgnGetErrorList(&list, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(fs::exists(MscLogDirectory::Path() / "exception.log"));
}

// Every log the library writes while passwords are entered, read, written and refused: none of
// them may hold a password, neither as text nor as a dump of its bytes.
TEST_F(EmulatorTest, NoLogFileHoldsAPassword) {
    const auto start = fs::file_time_type::clock::now() - std::chrono::seconds(2);
    // Every log switched on, the link's receive log of single bytes included.
    PtkVQ4::GetSettings().frameLog = true;
    PtkVQ4::GetSettings().byteLog = true;
    MscLockTrace::Enable();
    mscSetExceptionLogPath("");

    ASSERT_EQ(athSetNewAuthorityLevel(3, "cust03"), 1);
    EXPECT_EQ(athSetNewAuthorityLevel(2, "WRONG2"), 0);
    EXPECT_EQ(vqDgnSetPassword(2, kNewLevel3.c_str()), 0);
    EXPECT_EQ(athSetNewAuthorityLevel(3, kNewLevel3.c_str()), 1);
    EnterLevel5();
    char value[32];
    dgnTiming().readWaitMs = 300;
    scanner_->SetNoAnswer(0x40, true);  // failures go to the exception log and the error log
    EXPECT_EQ(vqDgnGetDiagnosisValue("systemName", 0, value, sizeof value), -1);
    scanner_->SetNoAnswer(0x40, false);
    emu_->NakNext(1);
    EXPECT_EQ(athUpdateAccessLevel(), -1);
    doneErrHandlerDLL();  // flushes the error log

    // The logs lie in the log directory; the working directory is scanned too, for anything
    // written there by mistake.
    std::set<fs::path> files;
    for (const fs::path& root : {fs::current_path(), MscLogDirectory::Path()})
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.last_write_time() >= start &&
                entry.path().string().find("/scratch/") == std::string::npos)
                files.insert(fs::canonical(entry.path()));
    int scanned = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        ++scanned;
        const std::string text = ReadAll(file);
        // Byte dumps: the values of every "0x.." written in the file, in order.
        std::string dumped;
        static const std::regex hex("0x([0-9a-fA-F]{2})");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), hex);
             it != std::sregex_iterator(); ++it)
            dumped.push_back(static_cast<char>(std::stoi((*it)[1].str(), nullptr, 16)));
        for (const auto& password : kAllPasswords) {
            EXPECT_EQ(text.find(password), std::string::npos) << password << " in " << name;
            EXPECT_EQ(dumped.find(password), std::string::npos)
                << password << " dumped in " << name;
        }
    }
    EXPECT_GE(scanned, 3);  // the protocol logs and the exception log at least
    ASSERT_EQ(initErrHandlerDLL("error.log", "", nullptr), 0);
}

}  // namespace
