// The program ended by the system (SIGTERM at a desktop logout, SIGINT from a terminal) ends as
// an exit does, without a question: the serial port is released for the next start and the
// settings are kept.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/hmi_chain.h"
#include "app/hmi_main.h"
#include "hmi_test_support.h"
#include "library/dialogs.h"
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

class SignalEndFixture : public HmiTest {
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
            ::kill(static_cast<pid_t>(emulator_.processId()), SIGCONT);
            emulator_.terminate();
            if (!emulator_.waitForFinished(30000)) emulator_.kill();
        }
        HmiTest::TearDown();
    }

    QProcess emulator_;
    std::string pty_;
};

class SignalEndTest : public SignalEndFixture, public ::testing::WithParamInterface<int> {};

// Moments at which something would hold the end: the log-in window open on the demo scanner,
// which then falls silent (the status information would be read from it next); a step of the
// start-up chain on the simulated scanner, which answers no request; a box about an unreadable
// setting open while the program starts on the simulated scanner.
enum class Moment { LoginWindow, StartupChain, SettingsBox };

struct EndCase {
    const char* name;
    Moment moment;
    int signal;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class SignalMomentTest : public SignalEndFixture, public ::testing::WithParamInterface<EndCase> {
  protected:
    // The signal, once, when `now` first holds; checked inside whatever loop runs then.
    void raiseWhen(std::function<bool()> now) {
        const auto begun = std::chrono::steady_clock::now();
        QObject::connect(&watch_, &QTimer::timeout, [this, now, begun] {
            // A moment that never comes fails the test instead of holding it.
            if (!raised_ && std::chrono::steady_clock::now() - begun > vq4test::kWaitDeadline) {
                watch_.stop();
                uiQuitUserInterface(0);
                return;
            }
            if (raised_ || !now()) return;
            watch_.stop();
            if (GetParam().moment == Moment::LoginWindow)
                ::kill(static_cast<pid_t>(emulator_.processId()), SIGSTOP);
            raise();
        });
        watch_.start(10);
    }
    void raise() {
        raised_ = true;
        raisedAt_ = std::chrono::steady_clock::now();
        ::kill(::getpid(), GetParam().signal);
    }

    QTimer watch_;
    bool raised_ = false;
    std::chrono::steady_clock::time_point raisedAt_;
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
        uiSetPanelAttribute(session().panelMain, UI_ATTR_FRAME_LEFT, 73);
        uiSetPanelAttribute(session().panelMain, UI_ATTR_FRAME_TOP, 61);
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

// The end comes at once whatever runs: the call that waits for the scanner stops at its wait, no
// later one waits, the windows close as the operator's exit closes them, the port is released and
// the settings are kept. A call on a scanner that does not answer lasts at least one
// acknowledgement wait of the link unless the end cuts it; an end that waited for it (and for the
// calls after it) took that long and more. The bound is that wait, not a speed goal: the end
// itself takes a small part of it however busy the machine.
TEST_P(SignalMomentTest, EndsWithoutWaitingForTheScannerReleasesThePortAndKeepsTheSettings) {
    constexpr auto kAcknowledgementWait = std::chrono::milliseconds(5000);
    const EndCase& c = GetParam();
    std::vector<char*> args;
    char name[] = "hmi_tests";
    char source[] = "-source";
    char simulate[] = "simulate";
    args.push_back(name);
    if (c.moment != Moment::LoginWindow) {
        args.push_back(source);
        args.push_back(simulate);
    }
    args.push_back(nullptr);
    bool loginShown = false;
    switch (c.moment) {
        case Moment::LoginWindow:
            hmiLibrary().dialogs.initAuthorityDialog = [&loginShown] {
                loginShown = true;
                return library::defaultDialogs().initAuthorityDialog();
            };
            raiseWhen([&loginShown] {
                return loginShown && QApplication::activeModalWidget() != nullptr;
            });
            // Where the operator left the window.
            hmiHooks().mainPanelShown = [] {
                uiSetPanelAttribute(session().panelMain, UI_ATTR_FRAME_LEFT, 73);
                uiSetPanelAttribute(session().panelMain, UI_ATTR_FRAME_TOP, 61);
            };
            break;
        case Moment::StartupChain:
            for (HmiInitStep& step : hmiInitSteps()) {
                if (std::strcmp(step.name, "authority") != 0) continue;
                step.run = [this, real = step.run](int argc, char** argv) {
                    raise();
                    return real(argc, argv);
                };
            }
            break;
        case Moment::SettingsBox: {
            // A remembered folder too long for the settings reader.
            std::ofstream(std::filesystem::path(settingsHome()) / "Tarvo" / "settings.reg",
                          std::ios::app)
                << "\n[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-configprogram]\n"
                << "\"LAST_AREA_PATH\"=\"" << std::string(20000, 'x') << "\"\n";
            raiseWhen([] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible()) return true;
                return false;
            });
            break;
        }
    }
    EXPECT_EQ(0, hmiMain(static_cast<int>(args.size()) - 1, args.data()));
    const auto took = std::chrono::steady_clock::now() - raisedAt_;
    ASSERT_TRUE(raised_) << c.name << ": the moment never came";
    EXPECT_LT(took, kAcknowledgementWait)
        << c.name << ": ended after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    // No window is left open, none waits for an answer.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(asked.empty()) << asked.front();
    if (c.moment == Moment::LoginWindow) {
        EXPECT_EQ(exclusive(pty_), 0);
        EXPECT_EQ(storedSetting("Window-Left"), 73);
        EXPECT_EQ(storedSetting("Window-Top"), 61);
    }
    EXPECT_EQ(storedSetting("COM"), kPort);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SignalMomentTest,
    ::testing::Values(EndCase{"LoginWindowSIGTERM", Moment::LoginWindow, SIGTERM},
                      EndCase{"LoginWindowSIGINT", Moment::LoginWindow, SIGINT},
                      EndCase{"StartupChainOnTheSimulatedScanner", Moment::StartupChain, SIGTERM},
                      EndCase{"SettingsBox", Moment::SettingsBox, SIGTERM}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });
