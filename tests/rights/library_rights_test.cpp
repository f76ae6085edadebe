// The library's exported functions that change the configuration, a protective field, a
// password or the scanner, called by a program that has not logged in above level 1: each
// refuses with its module's refusal code, leaves the configuration as it was and sends the
// scanner nothing. The exports that read from the scanner into a file refuse below their
// action's level too, read nothing and write no file. Beside them, the exports that the
// program's own flows call below their action's level (start-up, offline limits, saving or
// discarding after the level fell) go on working at level 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cfgmanager/cfg_test_util.h"
#include "diagnosis/dgn_timing.h"
#include "emulator/config_handler.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "link/ptk_timing.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"
#include "support/scanner_line.h"
#include "support/wait.h"
#include "vq4/athdllinterface.h"
#include "vq4/coninterface.h"
#include "vq4/dgninterface.h"
#include "vq4/serviceinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vqcfginterface.h"

namespace {

constexpr unsigned char kPort = 31;
constexpr int kConfigRefused = -11;
constexpr int kDiagnosisRefused = -6;
constexpr int kServiceRefused = -6;
constexpr int kFailed = -1;
// A field of the configuration lies beyond the scanner's largest PSF distance.
constexpr int kFieldBeyondTheLimit = -10;

void AcceptEveryEcho(short*) {
    vqCfgSetConfirmation(1);
}

// What a refused call must leave as it was: the actual configuration, the values the rows
// write into the temporary set, where the configuration stands, the field limits of the status
// model, the teach-in and the files of the test's folder.
struct State {
    std::string actual;
    std::string temporary;
    std::vector<int> marks;
    std::vector<int> limits;
    int teachIn = 0;
    std::vector<std::string> files;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& os, const State& s) {
    os << "temporary " << s.temporary << ", marks";
    for (int m : s.marks) os << " " << m;
    os << ", limits";
    for (int l : s.limits) os << " " << l;
    os << ", teach-in " << s.teachIn << ", files";
    for (const std::string& f : s.files) os << " " << f;
    return os << ", actual of " << s.actual.size() << " bytes";
}

class LibraryRightsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = cfgtest::FreshDir("files");
        vq4test::ScannerLine::Hooks hooks;
        hooks.beforeDiagnosis = [this](vq4emu::ScannerEmulator& emu) {
            config_ = std::make_unique<vq4emu::ConfigHandler>(emu);
            config_->SetImage(cfgtest::PlausibleImage());
        };
        ASSERT_TRUE(line_.Open(kPort, dir_ / "error.log", hooks));
        // A scanner with every feature, seven couples: the file below fits it.
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        dynamic_cast<StsVQ4Info&>(*status.Get()).SetAdditionalFeature(0);
        ASSERT_EQ(initVqCfgManagerDLL(cfgtest::ShippedLayout().c_str(), &AcceptEveryEcho, 3), 0);
        ASSERT_EQ(initContourDLL(4), 0);
        ASSERT_EQ(createConConfigArea(&area_, 1), 0);
        ASSERT_EQ(conMakeCircleContour(area_, 1.5, 1.5), 0);
        // The start-up reads the scanner's configuration before anybody logs in.
        ASSERT_EQ(vqCfgLoad(), 0);
        file_ = dir_ / "plant.vq4";
        cfgtest::WriteConfigFile(file_, cfgtest::PlausibleImage(1500));
    }
    void TearDown() override {
        deleteConArea(&area_);
        EXPECT_EQ(doneContourDLL(), 0);
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        line_.Close();
    }

    State Now() {
        State s;
        {
            auto manager = MscSingleInstance<VqCfgConfigManager>::GetUser();
            std::ostringstream os;
            manager->WriteToStream(os);
            s.actual = os.str();
        }
        for (const char* name : {"NSK-DATA.NAME", "SK-DATA.PSF_WA_TIME"}) {
            char value[64] = "";
            vqCfgGetParameter(name, value, sizeof value, 1);
            s.temporary += std::string(value) + "|";
        }
        unsigned char device = 0, file = 0;
        vqCfgHasConfigChangedVsDevice(&device);
        vqCfgHasConfigChangedVsFile(&file);
        s.marks = {vqCfgDataFromFile(), vqCfgDataNotInDevice(), vqCfgDataNotInFile(), device, file};
        unsigned short maxOsf = 0;
        vqDgnGetMaxOSFDistance(&maxOsf);
        s.limits = {stsGetMinSFDistance(), stsGetMaxPSFDistance(), maxOsf};
        s.teachIn = vqCfgTeachInRunning();
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            s.files.push_back(entry.path().filename().string());
        std::sort(s.files.begin(), s.files.end());
        return s;
    }

    // The barrier after which the emulator's record of what the library sent may be read.
    std::vector<vq4emu::Request> Sent() {
        EXPECT_TRUE(line_.Emulator().WaitIdle());
        return line_.Emulator().Received();
    }

    // Pulls the line until the link has given it up, runs whileDown and puts the line back until
    // the link is up again. The link's supervision is short only while the line is pulled (it
    // takes the timing at its next round).
    void AcrossALineDrop(const std::function<void()>& whileDown) {
        PtkTiming& timing = ptkTiming();
        const uint32_t interval = timing.checkIntervalMs;
        const uint32_t rounds = timing.checkRounds;
        // The link reads these while it runs.
        std::atomic_ref<uint32_t>(timing.checkIntervalMs).store(20);
        std::atomic_ref<uint32_t>(timing.checkRounds).store(5);
        line_.Emulator().SetLinePulled(true);
        ASSERT_TRUE(vq4test::WaitUntil([] { return stsIsConnect() == 0; }));
        std::atomic_ref<uint32_t>(timing.checkIntervalMs).store(interval);
        std::atomic_ref<uint32_t>(timing.checkRounds).store(rounds);
        whileDown();
        line_.Emulator().SetLinePulled(false);
        ASSERT_TRUE(vq4test::WaitUntil([] { return stsIsConnect() == 1; }));
    }

    // The scanner reports its field limits, as every connection of the program reads them.
    void ScannerReportsLimits(uint16_t minimum, uint16_t maximum) {
        line_.Scanner().SetItem(23, {uint8_t(minimum >> 8), uint8_t(minimum & 0xFF)});
        line_.Scanner().SetItem(24, {uint8_t(maximum >> 8), uint8_t(maximum & 0xFF)});
    }

    // The library reads the limits the scanner reports, as the program does at every connection.
    static int ReadLimits() {
        unsigned short minimum = 0, maximum = 0;
        return vqReadSFDistanceValues(&minimum, &maximum);
    }

    // The configuration requests the library sent: entering or leaving configuration mode, reads,
    // writes, the answers to an echo and the standard configuration.
    std::vector<uint8_t> ConfigurationRequests() {
        std::vector<uint8_t> ids;
        for (const vq4emu::Request& r : Sent())
            if (r.frame.id == 0x11 || r.frame.id == 0x12 ||
                (r.frame.id >= 0x30 && r.frame.id <= 0x38))
                ids.push_back(r.frame.id);
        return ids;
    }

    std::shared_ptr<SystemDialogs::RecordingProvider> boxes_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{boxes_};
    cfgtest::fs::path dir_;
    cfgtest::fs::path file_;
    uint32_t area_ = 0;
    vq4test::ScannerLine line_;
    std::unique_ptr<vq4emu::ConfigHandler> config_;
};

// Every export that writes, or reads from the scanner into a file, with its action (or the
// parameter's change level) above level 1.
TEST_F(LibraryRightsTest, WritingExportsRefuseAtLevel1AndChangeAndSendNothing) {
    const std::string fieldName = vqCalcSFName(0, 1, "");
    const std::string path = file_.string();
    const std::vector<unsigned char> allFields(14, 1);
    const std::string report = (dir_ / "diagnosis.txt").string();
    const std::string service = (dir_ / "service.vqs").string();
    char value[256] = "";
    struct Row {
        const char* name;
        std::function<int()> call;
        int refused;
    };
    const Row rows[] = {
        {"vqCfgStore", [] { return vqCfgStore(); }, kConfigRefused},
        {"vqCfgLoadConfigDataFromFile", [&] { return vqCfgLoadConfigDataFromFile(path.c_str()); },
         kConfigRefused},
        {"vqCfgLoadConfigDataFromFileAndStoreWithoutDialog",
         [&] { return vqCfgLoadConfigDataFromFileAndStoreWithoutDialog(path.c_str()); },
         kConfigRefused},
        {"vqCfgSetParameter non-safety",
         [] { return vqCfgSetParameter("NSK-DATA.NAME", "HALL 3", 0); }, kConfigRefused},
        {"vqCfgSetParameter safety",
         [] { return vqCfgSetParameter("SK-DATA.PSF_WA_TIME", "7", 0); }, kConfigRefused},
        {"vqCfgSetParameter temporary",
         [] { return vqCfgSetParameter("SK-DATA.PSF_WA_TIME", "7", 1); }, kConfigRefused},
        {"vqCfgSetContourParameter",
         [&] { return vqCfgSetContourParameter(fieldName.c_str(), 0, area_, 0); }, kConfigRefused},
        {"vqCfgSetStandardConfig", [] { return vqCfgSetStandardConfig(); }, kConfigRefused},
        {"vqCfgStoreChangedSF", [] { return vqCfgStoreChangedSF(); }, kConfigRefused},
        {"vqCfgStoreCheckedSF", [&] { return vqCfgStoreCheckedSF(allFields.data(), 14); },
         kConfigRefused},
        {"vqCfgSetVQ4StandardConfig", [] { return vqCfgSetVQ4StandardConfig(); }, kConfigRefused},
        {"vqCfgSetVQ4StandardConfigWithoutDialog",
         [] { return vqCfgSetVQ4StandardConfigWithoutDialog(); }, kConfigRefused},
        {"vqCfgTeachInStart", [] { return vqCfgTeachInStart(5); }, kConfigRefused},
        {"vqDgnDeleteErrorList", [] { return vqDgnDeleteErrorList(); }, kDiagnosisRefused},
        {"vqDgnResetVQ", [] { return vqDgnResetVQ(); }, kDiagnosisRefused},
        {"vqDgnResetVQWithoutProgressDialog", [] { return vqDgnResetVQWithoutProgressDialog(); },
         kDiagnosisRefused},
        {"vqDgnSetBaudrate", [] { return vqDgnSetBaudrate(3); }, kDiagnosisRefused},
        {"vqDgnSetDeviceType", [] { return vqDgnSetDeviceType(0x00A4, 0x4306); },
         kDiagnosisRefused},
        {"vqDgnSetAutoRebootType", [] { return vqDgnSetAutoRebootType(1); }, kDiagnosisRefused},
        {"vqDgnSetAdditionalFeature", [] { return vqDgnSetAdditionalFeature(0x7FFFFFF7); },
         kDiagnosisRefused},
        {"vqDgnSetPassword", [] { return vqDgnSetPassword(2, "NEW PW 3"); }, kDiagnosisRefused},
        {"vqDgnStoreDiagnosisValuesToFile",
         [&] { return vqDgnStoreDiagnosisValuesToFile(report.c_str()); }, kDiagnosisRefused},
        // One value at a time is the same data as the file.
        {"vqDgnGetDiagnosisValue hour counter",
         [&] { return vqDgnGetDiagnosisValue("hourCounter", 0, value, sizeof value); },
         kDiagnosisRefused},
        {"vqDgnGetDiagnosisValue largest PSF distance",
         [&] { return vqDgnGetDiagnosisValue("maxPSFDistance", 0, value, sizeof value); },
         kDiagnosisRefused},
        // The limits the connected scanner reported are neither raised nor lowered.
        {"vqDgnSetSFDistances raised", [] { return vqDgnSetSFDistances(0, 65000); },
         kDiagnosisRefused},
        {"vqDgnSetSFDistances lowered", [] { return vqDgnSetSFDistances(10, 100); },
         kDiagnosisRefused},
        {"vqDgnSetMaxPSFDistance raised", [] { return vqDgnSetMaxPSFDistance(65000); },
         kDiagnosisRefused},
        {"vqDgnSetMaxPSFDistance lowered", [] { return vqDgnSetMaxPSFDistance(100); },
         kDiagnosisRefused},
        {"serviceDivideCoDiCollectionFile",
         [&] { return serviceDivideCoDiCollectionFile(service.c_str()); }, kServiceRefused},
    };
    // Logged in without a password; a service file to divide is made at this level. The level
    // message is the last thing sent.
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    ASSERT_EQ(serviceStoreCoDiCollectionToFile(service.c_str()), 0);
    // As every connection does: the scanner reports its field limits (70 mm, 3500 mm).
    line_.Scanner().SetItem(23, {0x00, 0x46});
    line_.Scanner().SetItem(24, {0x0D, 0xAC});
    line_.Scanner().SetItemText(3, "SN-0815");
    unsigned short minimum = 0, maximum = 0;
    ASSERT_EQ(vqReadSFDistanceValues(&minimum, &maximum), 0);
    ASSERT_EQ(stsGetMaxPSFDistance(), 3500);
    // Its identity stays readable at every level, as the diagnosis window lists it.
    ASSERT_EQ(vqDgnGetDiagnosisValue("serialNumber", 0, value, sizeof value), 0);
    EXPECT_STREQ(value, "SN-0815");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Sent();
        line_.Emulator().ClearReceived();
        boxes_->Clear();
        const State before = Now();
        EXPECT_EQ(row.call(), row.refused);
        EXPECT_EQ(Now(), before);
        EXPECT_TRUE(Sent().empty());
        EXPECT_TRUE(boxes_->Messages().empty());
    }
}

// Once the scanner reported its field limits, a program below the production right changes them
// neither while the line is down nor after it: at reconnection the library reads the scanner's
// own limits again before it checks a field against them, and refuses a field beyond them
// without sending any of it.
TEST_F(LibraryRightsTest, TheScannersLimitsStayItsOwnAcrossALineDrop) {
    ASSERT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    ScannerReportsLimits(70, 3500);
    ASSERT_EQ(ReadLimits(), 0);
    struct Setter {
        const char* name;
        std::function<int()> call;
    };
    // Raised last: a door left open would let the fields below pass.
    const Setter setters[] = {
        {"vqDgnSetSFDistances lowered", [] { return vqDgnSetSFDistances(10, 100); }},
        {"vqDgnSetMaxPSFDistance lowered", [] { return vqDgnSetMaxPSFDistance(100); }},
        {"vqDgnSetMaxPSFDistance raised", [] { return vqDgnSetMaxPSFDistance(65000); }},
        {"vqDgnSetSFDistances raised", [] { return vqDgnSetSFDistances(50, 65000); }},
    };
    ASSERT_NO_FATAL_FAILURE(AcrossALineDrop([&] {
        for (const Setter& setter : setters) {
            SCOPED_TRACE(setter.name);
            EXPECT_EQ(setter.call(), kDiagnosisRefused);
            EXPECT_EQ(stsGetMinSFDistance(), 70);
            EXPECT_EQ(stsGetMaxPSFDistance(), 3500);
        }
        // Meanwhile another scanner comes to the port, one with shorter limits.
        ScannerReportsLimits(60, 3000);
    }));
    // The level at which the lost limits let a 5 m field through to the scanner.
    ASSERT_EQ(athSetNewAuthorityLevel(3, vq4test::ScannerLine::kLevel3), 1);
    const vq4emu::Bytes image = config_->Image();
    struct Case {
        const char* what;
        uint16_t radius;
    };
    // The first check after the reconnection meets a field within the lost scanner's limits.
    const Case cases[] = {
        {"a field beyond the new scanner's limit only", 3200},
        {"a field of 5 m", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir_ / ("field" + std::to_string(c.radius) + ".vq4")).string();
        cfgtest::WriteConfigFile(path, cfgtest::PlausibleImage(c.radius));
        Sent();
        line_.Emulator().ClearReceived();
        EXPECT_EQ(vqCfgLoadConfigDataFromFileAndStoreWithoutDialog(path.c_str()),
                  kFieldBeyondTheLimit);
        EXPECT_EQ(ConfigurationRequests(), std::vector<uint8_t>{});
        EXPECT_EQ(config_->StoreCount(), 0);
        EXPECT_EQ(config_->Image(), image);
        EXPECT_EQ(stsGetMinSFDistance(), 60);
        EXPECT_EQ(stsGetMaxPSFDistance(), 3000);
    }
}

// A reconnected scanner that does not tell its limits: no field is checked against the limits of
// the connection before, so nothing is stored.
TEST_F(LibraryRightsTest, AFieldIsNotCheckedAgainstTheLimitsOfTheConnectionBefore) {
    ScannerReportsLimits(70, 3500);
    ASSERT_EQ(ReadLimits(), 0);
    ASSERT_NO_FATAL_FAILURE(AcrossALineDrop([] {}));
    ASSERT_EQ(athSetNewAuthorityLevel(3, vq4test::ScannerLine::kLevel3), 1);
    // No diagnosis read is answered from now on; the wait for one is short.
    line_.Scanner().SetNoAnswer(0x40, true);
    dgnTiming().readWaitMs = 200;
    const std::string path = (dir_ / "field2800.vq4").string();
    cfgtest::WriteConfigFile(path, cfgtest::PlausibleImage(2800));
    const vq4emu::Bytes image = config_->Image();
    Sent();
    line_.Emulator().ClearReceived();
    EXPECT_EQ(vqCfgLoadConfigDataFromFileAndStoreWithoutDialog(path.c_str()), kFailed);
    EXPECT_EQ(ConfigurationRequests(), std::vector<uint8_t>{});
    EXPECT_EQ(config_->StoreCount(), 0);
    EXPECT_EQ(config_->Image(), image);
    EXPECT_EQ(stsGetMaxPSFDistance(), 3500);
}

// A field set while the scanner allowed it stays in the configuration across a line drop; the
// scanner that answers after it has shorter limits. Each transfer checks the fields against the
// limits of the scanner that answers now: the operator is told that a field is too far, and
// nothing of it reaches the scanner.
TEST_F(LibraryRightsTest, TransfersCheckTheFieldsAgainstTheScannerThatAnswersNow) {
    // The boxes in the words the operator reads.
    LangReader language(std::string(std::getenv("VQ4_CONFIG_FILES")) + "/vq4language_english.cfg");
    ASSERT_EQ(athSetNewAuthorityLevel(3, vq4test::ScannerLine::kLevel3), 1);
    ScannerReportsLimits(70, 3500);
    ASSERT_EQ(ReadLimits(), 0);
    ASSERT_EQ(conMakeCircleContour(area_, 3.2, 3.2), 0);
    ASSERT_EQ(vqCfgSetContourParameter(vqCalcSFName(0, 1, ""), 0, area_, 0), 1);
    const vq4emu::Bytes image = config_->Image();
    const std::vector<unsigned char> allFields(14, 1);
    struct Transfer {
        const char* name;
        std::function<int()> call;
    };
    const Transfer transfers[] = {
        {"vqCfgStore", [] { return vqCfgStore(); }},
        {"vqCfgStoreCheckedSF", [&] { return vqCfgStoreCheckedSF(allFields.data(), 14); }},
    };
    for (const Transfer& transfer : transfers) {
        SCOPED_TRACE(transfer.name);
        // Each transfer meets the first check after a reconnection, the lost scanner's limits
        // still in force.
        ScannerReportsLimits(70, 3500);
        ASSERT_EQ(ReadLimits(), 0);
        ASSERT_NO_FATAL_FAILURE(AcrossALineDrop([&] { ScannerReportsLimits(60, 3000); }));
        Sent();
        line_.Emulator().ClearReceived();
        boxes_->Clear();
        EXPECT_EQ(transfer.call(), kFieldBeyondTheLimit);
        std::vector<std::string> told;
        for (const auto& box : boxes_->Messages()) told.push_back(box.text);
        EXPECT_EQ(told, std::vector<std::string>{"A distance of the protective field exceeds the "
                                                 "protective field range of the scanner."});
        EXPECT_EQ(ConfigurationRequests(), std::vector<uint8_t>{});
        EXPECT_EQ(config_->StoreCount(), 0);
        EXPECT_EQ(config_->Image(), image);
        EXPECT_EQ(stsGetMaxPSFDistance(), 3000);
    }
}

// The program calls these below their action's level on purpose; refusing them would break it.
TEST_F(LibraryRightsTest, FlowsOfTheProgramBelowTheLevelKeepWorkingAtLevel0) {
    const std::string saved = (dir_ / "saved.vq4").string();
    struct Row {
        const char* flow;
        std::function<int()> call;
    };
    const Row rows[] = {
        {"start-up and reconnection read the scanner's configuration", [] { return vqCfgLoad(); }},
        {"offline limits from the device info file", [] { return vqDgnSetMaxPSFDistance(4000); }},
        {"offline limits, OSF", [] { return vqDgnSetMaxOSFDistance(15000); }},
        {"measurement of the whole scan on the protective-field page",
         [] { return vqDgnSetOutputParameter(0, 528, 1); }},
        {"changes kept through a fall of the level are saved to a file",
         [&] { return vqCfgStoreConfigDataToFile(saved.c_str()); }},
        {"the not-saved question discards the changes", [] { return vqCfgLoadOldConfigData(); }},
    };
    ASSERT_EQ(athGetCurrentLevel(), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flow);
        EXPECT_EQ(row.call(), 0);
    }
}

}  // namespace
