// The program ended by the system (SIGTERM at a desktop logout, SIGINT from a terminal) ends as
// an exit does, without a question: the serial port is released for the next start and the
// settings are kept.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "app/hmi_main.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"

using namespace hmitest;

namespace {

constexpr int kPort = 11;

// Whether the line is held for exclusive use, asked as the next start would meet it: 1 or 0,
// or -errno when it cannot be asked. An ordinary user's open is refused as busy while the flag
// is on; the super user's open is not, so for it the flag itself is read.
int exclusive(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == EBUSY ? 1 : -errno;
    int flag = 0;
    const int r = ::ioctl(fd, TIOCGEXCL, &flag);
    const int error = errno;
    ::close(fd);
    return r == 0 ? (flag != 0 ? 1 : 0) : -error;
}

int storedSetting(const char* name) {
    const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
    int value = -1;
    if (initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()) != 0) return -1;
    pcCfgReadIntParameter(name, &value);
    donePcCfgManagerDLL();
    return value;
}

class SignalEndTest : public HmiTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        HmiTest::SetUp();
        const char* binaryDir = std::getenv("VQ4_BINARY_DIR");
        ASSERT_NE(nullptr, binaryDir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        // The port map goes where this process's library reads it.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(settingsHome()));
        emulator_.setProcessEnvironment(env);
        emulator_.start(QString::fromStdString(std::string(binaryDir) + "/bin/vq4_emulator"),
                        {"--port", QString::number(kPort), "--keepalive", "100"});
        ASSERT_TRUE(emulator_.waitForStarted(30000));
        std::string output;
        std::smatch match;
        const std::regex mapped("serial port " + std::to_string(kPort) + " -> (\\S+)");
        ASSERT_TRUE(waitFor([&] {
            output += emulator_.readAllStandardOutput().toStdString();
            return std::regex_search(output, match, mapped);
        })) << output;
        pty_ = match[1];

        const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
        ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
        ASSERT_EQ(0, pcCfgWriteIntParameter("COM", kPort));
        ASSERT_EQ(0, pcCfgWriteIntParameter("Window-Max", 0));
        donePcCfgManagerDLL();
        hmiHooks().duplicateInstance = [](const char*) { return 0; };
        hmiLibrary().link.isConnect = [] { return stsIsConnect(); };
        hmiLibrary().dialogs.showStatusInfo = [](unsigned short* minSF, unsigned short* maxPSF,
                                                 int) {
            vqDgnStoreVQID();
            return vqReadSFDistanceValues(minSF, maxPSF);
        };
    }
    void TearDown() override {
        if (emulator_.state() != QProcess::NotRunning) {
            emulator_.terminate();
            if (!emulator_.waitForFinished(30000)) emulator_.kill();
        }
        HmiTest::TearDown();
    }

    QProcess emulator_;
    std::string pty_;
};

}  // namespace

TEST_P(SignalEndTest, EndsAsAnExitWithoutQuestionsReleasesThePortAndKeepsTheSettings) {
    bool connected = false;
    int whileRunning = 0;
    hmiHooks().mainPanelShown = [&] {
        connected = waitFor([] { return stsIsConnect() == 1; });
        // The port is the program's alone while it runs.
        whileRunning = exclusive(pty_);
        // Where the operator left the window.
        uiSetPanelPos(session().panelMain, 61, 73);
        ::kill(::getpid(), GetParam());
        // Nothing else ends the loop.
    };
    struct sigaction before {};
    ::sigaction(GetParam(), nullptr, &before);
    char name[] = "hmi_tests";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, hmiMain(1, argv));
    EXPECT_TRUE(connected);
    EXPECT_EQ(whileRunning, 1);
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(exclusive(pty_), 0);
    EXPECT_EQ(storedSetting("Window-Left"), 73);
    EXPECT_EQ(storedSetting("Window-Top"), 61);
    // The signal ends only the program's run: it takes its former way again afterwards.
    struct sigaction now {};
    ::sigaction(GetParam(), nullptr, &now);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });
