// The operator program and its serial port: a port that cannot be opened is reported with its
// device and the system's reason, the PC communication settings dialog offers the emulated
// scanner's pseudo-terminal through the port map, and after OK the start-up runs again on the
// new port and connects. The offline device-type choice is offered only without a scanner.

#include <QComboBox>
#include <QDialog>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/app_commands.h"
#include "app/authority.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/pc_config.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"

using namespace hmitest;

namespace {

constexpr int kEmulatorPort = 2;
constexpr int kBrokenPort = 5;

// The library's form as the program sees it: a top-level window found by its name.
QDialog* shownForm(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

class PcSettingsProgramTest : public HmiTest {
  protected:
    void SetUp() override {
        HmiTest::SetUp();
        pty_ = startEmulator(emulator_, kEmulatorPort);
        ASSERT_FALSE(pty_.empty());
        hmiHooks().duplicateInstance = [](const char*) { return 0; };
        ProgramLibrary& lib = hmiLibrary();
        lib.link.isConnect = [] { return stsIsConnect(); };
        lib.dialogs.initPcConfigDialog = [](int port, int baud, int type) {
            return initPcConfigDialogDLL(port, baud, type);
        };
        lib.dialogs.callPcConfigDialog = [](int* port, int* baud, int* type) {
            return callPcConfigDialog(port, baud, type);
        };
        lib.dialogs.donePcConfigDialog = [] { return donePcConfigDialogDLL(); };
        // The status information of each connection is read without its window.
        lib.dialogs.showStatusInfo = [](unsigned short* minSF, unsigned short* maxPSF, int) {
            vqDgnStoreVQID();
            return vqReadSFDistanceValues(minSF, maxPSF);
        };
    }
    void TearDown() override {
        for (QProcess* emulator : {&emulator_, &second_}) {
            if (emulator->state() == QProcess::NotRunning) continue;
            emulator->terminate();
            if (!emulator->waitForFinished(30000)) emulator->kill();
        }
        HmiTest::TearDown();
    }

    // Starts an emulator whose pty the port map names as `port`; its pty, empty on failure.
    std::string startEmulator(QProcess& process, int port) {
        const char* binaryDir = std::getenv("VQ4_BINARY_DIR");
        if (binaryDir == nullptr) return {};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        // The port map goes where this process's library reads it.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(settingsHome()));
        process.setProcessEnvironment(env);
        process.start(QString::fromStdString(std::string(binaryDir) + "/bin/vq4_emulator"),
                      {"--port", QString::number(port), "--keepalive", "100"});
        if (!process.waitForStarted(30000)) return {};
        std::string output;
        std::smatch match;
        const std::regex mapped("serial port " + std::to_string(port) + " -> (\\S+)");
        const bool ready = waitFor(
            [&] {
                output += process.readAllStandardOutput().toStdString();
                return std::regex_search(output, match, mapped);
            },
            30000);
        EXPECT_TRUE(ready) << output;
        return ready ? std::string(match[1]) : std::string();
    }

    static void storePort(int port) {
        const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
        ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
        ASSERT_EQ(0, pcCfgWriteIntParameter("COM", port));
        donePcCfgManagerDLL();
    }

    static int storedPort() {
        const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
        int port = 0;
        if (initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()) != 0) return -1;
        pcCfgReadIntParameter("COM", &port);
        donePcCfgManagerDLL();
        return port;
    }

    // Chooses the port in the shown settings dialog with the keyboard and confirms it; the
    // texts of the list go to `listed`.
    static bool chooseInDialog(const std::string& port, std::string& listed) {
        QDialog* form = shownForm("PcConfigDialog");
        if (form == nullptr) return false;
        auto* ports = form->findChild<QComboBox*>("com_box_");
        for (int i = 0; i < ports->count(); ++i) listed += ports->itemText(i).toStdString() + "|";
        ports->setFocus();
        QTest::keyClick(ports, Qt::Key_Home);
        const QString prefix = QString::fromStdString(port + " ");
        for (int i = 0; i < ports->count() && !ports->currentText().startsWith(prefix); ++i)
            QTest::keyClick(ports, Qt::Key_Down);
        QTest::mouseClick(form->findChild<QPushButton*>("ok_button_"), Qt::LeftButton);
        return true;
    }

    // A second entry beside the emulator's in the settings file (the store reads a file that
    // another process changed before its next operation).
    static bool addPortMapEntry(int port, const std::string& device) {
        const std::filesystem::path file =
            std::filesystem::path(settingsHome()) / "Tarvo" / "settings.reg";
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        std::string all = text.str();
        const std::string own = "\"COM" + std::to_string(kEmulatorPort) + "\"=";
        const size_t at = all.find(own);
        if (at == std::string::npos) return false;
        const size_t end = all.find('\n', at);
        all.insert(end == std::string::npos ? all.size() : end + 1,
                   "\"COM" + std::to_string(port) + "\"=\"" + device + "\"\n");
        const std::filesystem::path temporary = file.string() + ".test";
        std::ofstream(temporary) << all;
        std::error_code ec;
        std::filesystem::rename(temporary, file, ec);
        return !ec;
    }

    QProcess emulator_;
    QProcess second_;
    std::string pty_;
    std::string missing_;
};

}  // namespace

TEST_F(PcSettingsProgramTest, APortThatCannotBeOpenedIsNamedAndTheNewPortConnectsAfterOk) {
    // The port in use names a device that does not exist.
    missing_ = settingsHome() + "/no-such-device";
    storePort(kBrokenPort);
    ASSERT_TRUE(addPortMapEntry(kBrokenPort, missing_));

    std::string listed;
    bool chosen = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout,
                     [&] { chosen = chosen || chooseInDialog("COM 2", listed); });
    driver.start();

    bool connected = false;
    hmiHooks().mainPanelShown = [&] {
        connected = waitFor([] { return stsIsConnect() == 1; }, 60000);
        uiPostToGui([] { uiQuitUserInterface(0); });
    };
    char name[] = "hmi_tests";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, hmiMain(1, argv));
    driver.stop();

    ASSERT_TRUE(chosen);
    // The emulator's pty is offered through the port map, the broken port with its reason.
    EXPECT_NE(std::string::npos, listed.find("COM 2    " + pty_)) << listed;
    EXPECT_NE(std::string::npos,
              listed.find("COM 5    " + missing_ + "    [no such device (No such file"))
        << listed;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(
        "The serial interface cannot be opened. Check the settings of the interface.\nCOM 5: " +
            missing_ + ": no such device (No such file or directory)",
        shown[0].text);
    EXPECT_TRUE(connected);
    for (size_t i = 1; i < shown.size(); ++i)
        ADD_FAILURE() << shown[i].title << ": " << shown[i].text;
    // The new port was stored before the second pass read it.
    EXPECT_EQ(kEmulatorPort, storedPort());
}

TEST_F(PcSettingsProgramTest, TheMenuSwitchesTheRunningLinkToAnotherPort) {
    constexpr int kSecondPort = 3;
    const std::string second = startEmulator(second_, kSecondPort);
    ASSERT_FALSE(second.empty());
    storePort(kEmulatorPort);
    grantAll();

    std::string listed;
    bool chosen = false;
    bool connected = false;
    int answered = -9;
    hmiHooks().mainPanelShown = [&] {
        connected = waitFor(
            [] {
                return stsIsConnect() == 1 &&
                       funcMenuItemAllowed(MENU_MAIN_OPTIONS_PC_CONFIG_INTE) == 1;
            },
            60000);
        if (connected) {
            QTimer driver;
            driver.setInterval(20);
            QObject::connect(&driver, &QTimer::timeout,
                             [&] { chosen = chosen || chooseInDialog("COM 3", listed); });
            driver.start();
            IntefaceCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
            driver.stop();
            // The first scanner is gone: only the second one can answer now.
            emulator_.terminate();
            emulator_.waitForFinished(30000);
            unsigned short minSF = 0;
            unsigned short maxPSF = 0;
            waitFor([&] { return (answered = vqReadSFDistanceValues(&minSF, &maxPSF)) >= 0; },
                    60000);
        }
        uiPostToGui([] { uiQuitUserInterface(0); });
    };
    char name[] = "hmi_tests";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, hmiMain(1, argv));

    EXPECT_TRUE(connected);
    ASSERT_TRUE(chosen);
    EXPECT_NE(std::string::npos, listed.find("COM 2    " + pty_)) << listed;
    EXPECT_NE(std::string::npos, listed.find("COM 3    " + second)) << listed;
    EXPECT_GE(answered, 0);
    EXPECT_TRUE(shown.empty()) << shown[0].text;
    EXPECT_EQ(kSecondPort, storedPort());
}

TEST_F(HmiTest, TheOfflineDeviceTypeChoiceIsOfferedOnlyWithoutAScanner) {
    struct Case {
        int connected;
        int initResult;
        int result;
        std::vector<std::string> calls;
    } cases[] = {
        {1, 0, 0, {}},
        {0, -3, 0, {"init"}},
        {0, 0, 1, {"init", "call", "done"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        connected = c.connected;
        ProgramLibrary& lib = hmiLibrary();
        lib.dialogs.initPreselectOfflineDialog = [&] {
            calls.push_back("init");
            return c.initResult;
        };
        lib.dialogs.callPreselectOfflineDialog = [&] { return calls.push_back("call"), 0; };
        lib.dialogs.donePreselectOfflineDialog = [&] { return calls.push_back("done"), 0; };
        EXPECT_EQ(c.result, funcPreselectOfflineDeviceType());
        EXPECT_EQ(c.calls, calls);
    }
    EXPECT_TRUE(shown.empty());
}
