#include "diagnosis_test_rig.h"

#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "authority/ath_secret.h"
#include "dialogs/vclprogressviewer.h"
#include "foundation/msc_save_stream.h"
#include "foundation/startup.h"
#include "platform/serial_port.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/pccfginterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"

namespace diagtest {

namespace {
constexpr unsigned char kPort = 12;
const std::string kLevel2 = "MAINT2";
const std::string kLevel3 = "CUST03";

std::string ConfigFiles() {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    return dir ? dir : "";
}
}  // namespace

void WriteContainer(const std::filesystem::path& path, const std::string& data) {
    MscSaveOFStream out(path, std::ios::binary | std::ios::trunc, true);
    if (!out.IsOpen()) throw std::runtime_error("cannot write " + path.string());
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.Close();
}

std::string TestHash(const std::string& secret) {
    return AthSecret::Hash(secret, AthSecret::Cost::Minimum);
}

void WhenShownImpl(std::function<QWidget*()> find, std::function<void(QWidget&)> action) {
    // Polls from the event loop of the modal window until it is up, then acts once.
    auto* timer = new QTimer();
    const auto started = std::chrono::steady_clock::now();
    QObject::connect(timer, &QTimer::timeout, [timer, find, action, started] {
        if (QWidget* w = find()) {
            timer->stop();
            timer->deleteLater();
            action(*w);
        } else if (std::chrono::steady_clock::now() - started >
                   std::chrono::milliseconds(vq4test::kWaitMs)) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the window was not shown";
        }
    });
    timer->start(5);
}

void Screenshot(QWidget& window, const std::string& name) {
    const char* dir = std::getenv("DIAG_SCREENSHOTS");
    if (!dir || !*dir) return;
    QApplication::processEvents();
    window.grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    if (bytes.empty()) return lines;
    EXPECT_EQ(bytes.back(), '\n') << path;
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << "line ends are LF only";
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::unique_ptr<dialogs_test::ScopedLanguage> ScannerRigTest::Language() {
    return dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
}

void ScannerRigTest::WriteSecrets(bool withCalibration) {
    std::string secrets = "level-5-password \"" + TestHash(kLevel5) + "\"\n";
    if (withCalibration)
        secrets += "window-calibration-password \"" + TestHash(kCalibration) + "\"\n";
    WriteContainer(files_ / "vq4authority.cfg", secrets);
}

void ScannerRigTest::SetUp() {
    savedPtk_ = ptkTiming();
    savedSettings_ = PtkVQ4::GetSettings();
    savedDgn_ = dgnTiming();
    ptkTiming().sendPauseMs = 2;
    // Generous where an answer is expected, so that a loaded machine fails nothing.
    ptkTiming().defaultAckWaitMs = 5000;
    ptkTiming().checkIntervalMs = 50;
    ptkTiming().checkRounds = 100;
    ptkTiming().startPauseMs = 0;
    ptkTiming().recoveryPauseMs = 0;
    PtkVQ4::GetSettings().defaultWriteDelay = 0;
    DgnTiming& t = dgnTiming();
    t.readWaitMs = 10000;
    t.writeWaitMs = 10000;
    t.configSwitchWaitMs = 10000;
    t.configSwitchPauseMs = 50;
    t.restartPollMs = 10;
    t.levelPauseMs = 20;
    t.errorListWaitMs = 10000;
    VclProgressItf::openPauseMs = 0;

    provider_ = std::make_unique<SystemDialogs::ScopedProvider>(dialogs_);
    language_ = Language();
    files_ = dialogs_test::FreshDir("files");
    std::string info;
    for (int i = 1; i <= 6; ++i) info += "\"label\" 0 0 8 0 0 0\n";
    info += "\"" + TestHash("DEFLT2") + "\" 0 0 8 0 0 0\n";
    info += "\"" + TestHash("DEFLT3") + "\" 0 0 8 0 0 0\n";
    info += "\"4000\" 0 0 8 0 0 0\n\"15000\" 0 0 8 0 0 0\n";
    WriteContainer(files_ / "vq4info_test.dat", info);
    WriteSecrets(true);
    Startup::SetDeviceInfoFilePath((files_ / "vq4info_test.dat").string());

    vq4emu::ScannerEmulator::Options o;
    o.keepAliveIntervalMs = 20;
    emu_ = std::make_unique<vq4emu::ScannerEmulator>(o);
    ASSERT_TRUE(emu_->Start()) << emu_->Error();
    scanner_ = std::make_unique<vq4emu::DiagScanner>(*emu_);
    scanner_->SetLevelPassword(1, kLevel2);
    scanner_->SetLevelPassword(2, kLevel3);
    serialPortSetDeviceOverride(kPort, emu_->SlavePath());

    ASSERT_EQ(
        initPcCfgManagerDLL("VQ4-diagnosis-test", (ConfigFiles() + "/vq4_pccfglayout.cfg").c_str()),
        0);
    ASSERT_EQ(initErrHandlerDLL((files_ / "error.log").c_str(),
                                (ConfigFiles() + "/vq4error_list.cfg").c_str(), nullptr),
              0);
    ASSERT_EQ(initStsInterfaceDLL(nullptr), 0);
    ASSERT_EQ(initPtkVQInterfaceDLL(kPort, 57600, 232, 5), 0);
    ASSERT_TRUE(vq4test::WaitUntil([] { return stsIsConnect() == 1; }));
    ASSERT_EQ(initVqDiagnosisDLL(), 0);
    ASSERT_EQ(initAuthorityDLL(), 0);
}

void ScannerRigTest::TearDown() {
    EXPECT_EQ(doneAuthorityDLL(), 0);
    EXPECT_EQ(doneVqDiagnosisDLL(), 0);
    EXPECT_EQ(donePtkVQInterfaceDLL(), 0);
    EXPECT_EQ(doneStsInterfaceDLL(), 0);
    EXPECT_EQ(doneErrHandlerDLL(), 0);
    EXPECT_EQ(donePcCfgManagerDLL(), 0);
    serialPortSetDeviceOverride(kPort, "");
    scanner_.reset();
    emu_.reset();
    Startup::SetDeviceInfoFilePath("");
    language_.reset();
    provider_.reset();
    ptkTiming() = savedPtk_;
    PtkVQ4::GetSettings() = savedSettings_;
    dgnTiming() = savedDgn_;
}

void ScannerRigTest::EnterLevel(int level) {
    switch (level) {
        case 2:
            ASSERT_EQ(athSetNewAuthorityLevel(2, kLevel2.c_str()), 1);
            break;
        case 3:
            ASSERT_EQ(athSetNewAuthorityLevel(3, kLevel3.c_str()), 1);
            break;
        case 5:
            ASSERT_EQ(athSetNewAuthorityLevel(133, kLevel5.c_str()), 1);
            break;
        default:
            FAIL() << "no way to level " << level;
    }
    ASSERT_EQ(athGetCurrentLevel(), level);
}

FakeDgnManager::FakeDgnManager(const std::vector<std::pair<std::string, uint16_t>>& values) {
    for (const auto& [name, id] : values) AddValue(DiagEntry(name, id, 0, 0));
}

DgnManager::Bytes FakeDgnManager::ReadValue(uint16_t id, uint16_t) {
    ++readCount;
    const Answer& a = reads.at(id);
    if (a.fails) throw std::runtime_error("the scanner did not answer");
    return a.bytes;
}

DgnManager::Bytes FakeDgnManager::WriteValue(uint16_t id, const std::string&, uint16_t) {
    const Answer& a = writes.at(id);
    if (a.fails) throw std::runtime_error("the scanner did not answer");
    return a.bytes;
}

}  // namespace diagtest
