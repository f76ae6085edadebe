#pragma once
// The operator program on an emulated scanner on a pseudo terminal, inside the test process: the
// program runs its loop around a scenario once the configuration has been loaded; the echo panels
// are real and answered by mouse, the library's own echo dialog, check list and questions through
// the seams as the operator would; and the images the scanner must hold after a write.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/hmi_echo_uir.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "configuration_page_peer.h"
#include "emulator/config_handler.h"
#include "emulator/scanner_emulator.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "pages/configuration/vq_config.h"
#include "support/box_text.h"
#include "transfer_messages.h"
#include "ui/ui.h"
#include "ui/ui_long_call.h"

namespace hmitest {

using vq4emu::ConfigHandler;

constexpr int kPort = 9;
using Strings = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

inline uint16_t word(const Bytes& image, uint32_t address) {
    return static_cast<uint16_t>(image[address] | image[address + 1] << 8);
}

inline uint32_t fieldBlock(int field) {
    return ConfigHandler::kFieldAreaStart + ConfigHandler::kFieldBlockSize * field;
}

constexpr uint32_t kStamp = 0x21E;      // date and time of the configuration
constexpr uint32_t kFieldStamp = 1058;  // date and time of a field, in its block

// What the scanner must hold after a write: the image before, with the given fields'
// distances and, when asked, the starting type 1; the time stamps the write took (not
// predictable) taken from the image after, and its checksum.
inline Bytes expectedImage(const Bytes& before, const Bytes& after,
                           const std::vector<std::pair<int, std::vector<uint16_t>>>& fields,
                           bool startingType) {
    Bytes image = before;
    const auto put = [&image](uint32_t address, uint16_t value) {
        image[address] = static_cast<uint8_t>(value);
        image[address + 1] = static_cast<uint8_t>(value >> 8);
    };
    if (startingType) put(0x206, 1);
    for (const auto& [field, distances] : fields)
        for (int i = 0; i < 529; ++i) put(fieldBlock(field) + 2 * i, distances[i]);
    std::copy_n(after.begin() + kStamp, 4, image.begin() + kStamp);
    for (int field = 0; field < 14; ++field) {
        const uint32_t stamp = fieldBlock(field) + kFieldStamp;
        std::copy_n(after.begin() + stamp, 4, image.begin() + stamp);
    }
    ConfigHandler::MakeConsistent(image);
    return image;
}

class TransferEmulatorTest : public HmiTest {
  protected:
    void SetUp() override {
        HmiTest::SetUp();
        vq4emu::ScannerEmulator::Options options;
        options.keepAliveIntervalMs = 100;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(options);
        vq4emu::DemoScanner::Options scene;
        scene.measureIntervalMs = 0;
        scene.switchSeconds = 0;
        scanner_ = std::make_unique<vq4emu::DemoScanner>(*emu_, scene);
        // The demo scanner's own configuration, as the operator meets it.
        ASSERT_TRUE(emu_->Start()) << emu_->Error();
        // The port map of this process's settings, before the library first reads them.
        const std::filesystem::path tarvo = std::filesystem::path(settingsHome()) / "Tarvo";
        std::filesystem::create_directories(tarvo);
        std::ofstream(tarvo / "settings.reg")
            << "Windows Registry Editor Version 5.00\n\n"
            << "[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\n"
            << "\"COM" << kPort << "\"=\"" << emu_->SlavePath() << "\"\n";
        const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
        ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
        ASSERT_EQ(0, pcCfgWriteIntParameter("COM", kPort));
        donePcCfgManagerDLL();

        hmiHooks().duplicateInstance = [](const char*) { return 0; };
        ProgramLibrary& lib = hmiLibrary();
        lib.link.isConnect = [] { return stsIsConnect(); };
        // The status information is read without its window.
        lib.dialogs.showStatusInfo = [](unsigned short* minSF, unsigned short* maxPSF, int) {
            vqDgnStoreVQID();
            int features = 0;
            vqDgnGetAdditionalFeatureAndSetStsInfo(&features);
            return vqReadSFDistanceValues(minSF, maxPSF);
        };
        // The operator's side of the library's windows.
        lib.dialogs.echoDialog = [this](int kind, const char* section) {
            echoDialogs.push_back(std::to_string(kind) + " " + section);
            return 1;
        };
        lib.dialogs.doneEchoDialog = [] { return 0; };
        lib.dialogs.openFileDialog = [this](const char*, const char*, const char*) { return file; };
        lib.dialogs.saveFileDialog = [this](const char*, const char*, const char*) { return file; };
        lib.dialogs.initChangedSfDialog = [] { return 0; };
        lib.dialogs.callCheckedChangedSfDialog = [this](unsigned char* fields, int count) {
            std::copy_n(ticks.begin(), count, fields);
            return 1;
        };
        lib.dialogs.doneChangedSfDialog = [] { return 0; };
        lib.dialogs.initNotSavedDialog = [] { return 0; };
        lib.dialogs.callNotSavedDialog = [this](const char*, int, int, int) {
            questions.push_back("not saved");
            return 0;
        };
        lib.dialogs.doneNotSavedDialog = [] { return 0; };
        lib.dialogs.initNotIdenticDialog = [] { return 0; };
        lib.dialogs.callNotIdenticDialog = [this] {
            questions.push_back("not identical");
            return 0;
        };
        lib.dialogs.doneNotIdenticDialog = [] { return 0; };
        file = settingsHome() + "/configs/site.vq4";
        std::filesystem::create_directories(settingsHome() + "/configs");
    }
    void TearDown() override {
        if (emu_) emu_->Stop();
        scanner_.reset();
        emu_.reset();
        HmiTest::TearDown();
    }

    // Runs the program; `scenario` runs in its loop once the configuration has been loaded.
    int runOnScanner(const std::function<void()>& scenario) {
        hmiHooks().mainPanelShown = [this, scenario] {
            uiSetPanelAttribute(session().panelMain, UI_ATTR_TITLE, "");
            const bool ready = waitFor(
                [] { return stsIsConnect() == 1 && stsConfigSource() == 1 && true; }, 30000);
            EXPECT_TRUE(ready) << "connected " << stsIsConnect() << ", configuration "
                               << stsConfigSource() << ", reference contour "
                               << stsIsRefcontAvailable();
            if (ready) {
                // The status processing stays out of the scripted exchanges.
                uiSuspendTimerCallbacks();
                answerEchoPanels({});
                scenario();
                probe_->stop();
                uiResumeTimerCallbacks();
            }
            uiPostToGui([] { uiQuitUserInterface(0); });
        };
        char name[] = "hmi_tests";
        char* argv[] = {name, nullptr};
        return hmiMain(1, argv);
    }

    // The echo panels answer in turn from `answers` (1 accept, 0 refuse; accept when out).
    void answerEchoPanels(std::vector<int> answers) {
        panelAnswers = std::move(answers);
        panelsShown.clear();
        if (!probe_) {
            probe_ = std::make_unique<QTimer>();
            probe_->setInterval(5);
            QObject::connect(probe_.get(), &QTimer::timeout, [this] { answerPanel(); });
        }
        probe_->start();
    }
    void answerPanel() {
        QWidget* modal = QApplication::activeModalWidget();
        // A box of the library: read and closed as the operator would.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(vq4test::BoxText(*box).toStdString());
            box->accept();
            return;
        }
        const int panel = modal != nullptr ? uiPanelFromWidget(modal) : 0;
        if (panel <= 0 || uiGetCtrlWidget(panel, ECHOPA_ACCEPT) == nullptr) return;
        if (!answered_.insert(panel).second) return;
        std::string name;
        uiGetCtrlVal(panel, ECHOPA_NAME, &name);
        const size_t turn = panelsShown.size();
        panelsShown.push_back(name);
        const bool accept = turn >= panelAnswers.size() || panelAnswers[turn] == 1;
        QTest::mouseClick(qobject_cast<QPushButton*>(
                              uiGetCtrlWidget(panel, accept ? ECHOPA_ACCEPT : ECHOPA_CANCEL)),
                          Qt::LeftButton);
    }

    Bytes scannerImage() {
        EXPECT_TRUE(emu_->WaitIdle());
        return scanner_->Config().Image();
    }
    // The distances (mm) of an area; the area is deleted.
    static std::vector<uint16_t> takeDistances(std::uint32_t& area) {
        ConPointRecord records[530] = {};
        conReadAreaValues(area, records, 530);
        deleteConArea(&area);
        std::vector<uint16_t> mm;
        for (int i = 0; i < 529; ++i)
            mm.push_back(static_cast<uint16_t>(std::lround(records[i].radius)));
        return mm;
    }
    // The PSF of a field index replaced by a circle of the radius (metres) in the program.
    std::vector<uint16_t> changeField(int field, double radius) {
        std::uint32_t area = 0;
        EXPECT_EQ(0, createConConfigArea(&area, 1));
        EXPECT_EQ(0, conMakeCircleContour(area, radius, radius));
        EXPECT_EQ(1, vqCfgSetContourParameter(vqCalcSFName(field, 1, ""), field, area, 0));
        return takeDistances(area);
    }
    static std::vector<uint16_t> fieldDistances(const Bytes& image, int field) {
        std::vector<uint16_t> mm;
        for (int i = 0; i < 529; ++i) mm.push_back(word(image, fieldBlock(field) + 2 * i) & 0x7FFF);
        return mm;
    }
    static bool changedVsDevice() {
        unsigned char changed = 0;
        vqCfgHasConfigChangedVsDevice(&changed);
        return changed != 0;
    }
    void login() {
        // Safety parameters change only at the customer's level.
        ASSERT_EQ(1, uiRunLongCall([] {
                      return athSetNewAuthorityLevel(3, vq4emu::DemoScanner::kLevel3Password);
                  }));
    }
    // Saves the scanner's configuration, loads the file back (a configuration from a file) and
    // changes a safety parameter and field 2 (its new distances).
    std::vector<uint16_t> loadSavedFileAndChange() {
        login();
        configurationPage().funcStoreConfigToFile();
        EXPECT_EQ(Strings{"MSG_OK_SAVE_CONFIG_DATA"}, messages());
        char directory[260] = "";
        pcCfgReadStrParameter("LAST_CONFIG_PATH", directory, sizeof directory);
        EXPECT_EQ(settingsHome() + "/configs/", directory);
        configurationPage().funcLoadConfigFromFile();
        EXPECT_EQ(Strings{"MSG_OK_LOAD_CONFIG_DATA"}, messages());
        EXPECT_EQ(1, vqCfgDataFromFile());
        EXPECT_EQ(1, vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0));
        return changeField(2, 2.0);
    }
    static std::string parameter(const char* name) {
        char value[64] = "";
        vqCfgGetParameter(name, value, sizeof value, 0);
        return value;
    }
    Strings messages() {
        Strings ids = transferMessageIds(shown);
        shown.clear();
        return ids;
    }

    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
    std::unique_ptr<vq4emu::DemoScanner> scanner_;
    std::unique_ptr<QTimer> probe_;
    std::set<int> answered_;
    std::vector<int> panelAnswers;
    Strings panelsShown;
    Strings echoDialogs;
    Strings boxes;  // texts of the library's boxes
    Strings questions;
    std::string file;
    std::vector<unsigned char> ticks = std::vector<unsigned char>(14, 0);
};

}  // namespace hmitest
