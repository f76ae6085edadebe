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

#include "dll_exports.h"
#include "hmi_test_support.h"
#include "pc_config.h"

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
        const char* binaryDir = std::getenv("VQ4_BINARY_DIR");
        ASSERT_NE(nullptr, binaryDir);
        const std::string emulator = std::string(binaryDir) + "/bin/vq4_emulator";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        // The port map goes where this process's library reads it.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(settingsHome()));
        emulator_.setProcessEnvironment(env);
        emulator_.start(QString::fromStdString(emulator),
                        {"--port", QString::number(kEmulatorPort), "--keepalive", "100"});
        ASSERT_TRUE(emulator_.waitForStarted(30000));
        std::smatch match;
        const std::regex mapped("serial port 2 -> (\\S+)");
        ASSERT_TRUE(waitFor(
            [&] {
                output_ += emulator_.readAllStandardOutput().toStdString();
                return std::regex_search(output_, match, mapped);
            },
            30000))
            << output_;
        pty_ = match[1];

        // The port in use names a device that does not exist.
        missing_ = settingsHome() + "/no-such-device";
        const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
        ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
        ASSERT_EQ(0, pcCfgWriteIntParameter("COM", kBrokenPort));
        donePcCfgManagerDLL();
        ASSERT_TRUE(addPortMapEntry(kBrokenPort, missing_));

        hmiHooks().duplicateInstance = [](const char*) { return 0; };
        HmiLibrary& lib = hmiLibrary();
        lib.isConnect = [] { return stsIsConnect(); };
        lib.initPcConfigDialog = [](int port, int baud, int type) {
            return initPcConfigDialogDLL(port, baud, type);
        };
        lib.callPcConfigDialog = [](int* port, int* baud, int* type) {
            return callPcConfigDialog(port, baud, type);
        };
        lib.donePcConfigDialog = [] { return donePcConfigDialogDLL(); };
    }
    void TearDown() override {
        if (emulator_.state() != QProcess::NotRunning) {
            emulator_.terminate();
            if (!emulator_.waitForFinished(30000)) emulator_.kill();
        }
        HmiTest::TearDown();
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
    std::string output_;
    std::string pty_;
    std::string missing_;
};

}  // namespace

TEST_F(PcSettingsProgramTest, APortThatCannotBeOpenedIsNamedAndTheNewPortConnectsAfterOk) {
    std::string listed;
    bool chosen = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QDialog* form = shownForm("PcConfigDialog");
        if (form == nullptr || chosen) return;
        chosen = true;
        auto* ports = form->findChild<QComboBox*>("com_box_");
        for (int i = 0; i < ports->count(); ++i) listed += ports->itemText(i).toStdString() + "|";
        ports->setFocus();
        QTest::keyClick(ports, Qt::Key_Home);
        for (int i = 0; i < ports->count() && !ports->currentText().startsWith("COM 2 "); ++i)
            QTest::keyClick(ports, Qt::Key_Down);
        QTest::mouseClick(form->findChild<QPushButton*>("ok_button_"), Qt::LeftButton);
    });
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
    EXPECT_NE(std::string::npos, listed.find("COM 5    " + missing_ + "    [No such file"))
        << listed;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(
        "The serial interface cannot be opened. Check the settings of the interface.\nCOM 5: " +
            missing_ + ": No such file or directory",
        shown[0].text);
    EXPECT_TRUE(connected);
    for (size_t i = 1; i < shown.size(); ++i)
        ADD_FAILURE() << shown[i].title << ": " << shown[i].text;

    // The new port was stored before the second pass read it.
    const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
    ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
    int port = 0;
    EXPECT_EQ(0, pcCfgReadIntParameter("COM", &port));
    EXPECT_EQ(kEmulatorPort, port);
    donePcCfgManagerDLL();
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
        HmiLibrary& lib = hmiLibrary();
        lib.initPreselectOfflineDialog = [&] {
            calls.push_back("init");
            return c.initResult;
        };
        lib.callPreselectOfflineDialog = [&] { return calls.push_back("call"), 0; };
        lib.donePreselectOfflineDialog = [&] { return calls.push_back("done"), 0; };
        EXPECT_EQ(c.result, funcPreselectOfflineDeviceType());
        EXPECT_EQ(c.calls, calls);
    }
    EXPECT_TRUE(shown.empty());
}
