// The program ended by the system (SIGTERM at a desktop logout, SIGINT from a terminal) ends as
// an exit does, without a question: the serial port is released for the next start and the
// settings are kept.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/hmi_chain.h"
#include "app/hmi_main.h"
#include "diagnosis_page_peer.h"
#include "emulator/scanner_emulator.h"
#include "foundation/vq4_message_ids.h"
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

// Lines of a log of the library in this test process's state directory (0 when there is none).
int logLines(const char* name) {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::ifstream log(std::filesystem::path(state != nullptr ? state : "") / "Tarvo" / name);
    int lines = 0;
    for (std::string line; std::getline(log, line);) ++lines;
    return lines;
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
            // A remembered folder too long for the settings reader. A folder no other test
            // spoils: the library tells of a value once per file and process, and the program's
            // tests share one settings file when they run whole.
            std::ofstream(std::filesystem::path(settingsHome()) / "Tarvo" / "settings.reg",
                          std::ios::app)
                << "\n[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-configprogram]\n"
                << "\"LAST_CONFIG_PATH\"=\"" << std::string(20000, 'x') << "\"\n";
            raiseWhen([] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible()) return true;
                return false;
            });
            break;
        }
    }
    const int errorLines = logLines("error.log");
    EXPECT_EQ(0, hmiMain(static_cast<int>(args.size()) - 1, args.data()));
    const auto took = std::chrono::steady_clock::now() - raisedAt_;
    ASSERT_TRUE(raised_) << c.name << ": the moment never came";
    EXPECT_LT(took, kAcknowledgementWait)
        << c.name << ": ended after "
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    // No window is left open, none waits for an answer; the end is no fault.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(logLines("error.log"), errorLines) << c.name;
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

// The operator's exit answered with yes while the log-in window of the start-up is open (the
// session's end request reaches the program then, whatever window is open): the log-in window
// closes, nothing further of the start-up opens (the status information would be next), and the
// program ends without anyone closing a window.
TEST_F(SignalEndFixture, ExitConfirmedDuringTheStartUpOpensNothingFurther) {
    bool loginShown = false;
    int statusShown = 0;
    hmiLibrary().dialogs.initAuthorityDialog = [&loginShown] {
        loginShown = true;
        return library::defaultDialogs().initAuthorityDialog();
    };
    hmiLibrary().dialogs.showStatusInfo = [&statusShown](unsigned short*, unsigned short*, int) {
        ++statusShown;
        return 0;
    };
    bool exitAsked = false;
    bool leftOpen = false;
    std::chrono::steady_clock::time_point confirmedAt;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!exitAsked) {
            if (!loginShown || QApplication::activeModalWidget() == nullptr) return;
            exitAsked = true;
            uiDeliverEndTask();  // answered yes
            confirmedAt = std::chrono::steady_clock::now();
            return;
        }
        // Whatever is still open after the deadline is closed here, so the test ends.
        if (std::chrono::steady_clock::now() - confirmedAt < vq4test::kWaitDeadline) return;
        leftOpen = true;
        watch.stop();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    watch.start(10);
    char name[] = "hmi_tests";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, hmiMain(1, argv));
    ASSERT_TRUE(exitAsked) << "the log-in window never came";
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(leftOpen) << "a window of the start-up waited for the operator after the yes";
    EXPECT_EQ(statusShown, 0);
    EXPECT_EQ(exclusive(pty_), 0);
}

// ---- an end while the program talks with the scanner -------------------------------------------

namespace {

bool makeRaw(int fd) {
    struct termios t;
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// The line between the program and the emulated scanner, tapped: every byte passes on as it
// comes, and the bytes of the program are counted and shown to a watcher. Written() counts also
// what the program wrote and the tap has not read yet, so it is exact at the moment it is asked.
class LineTap {
  public:
    using Watcher = std::function<void(uint8_t byte)>;

    explicit LineTap(std::string scannerPath) : scannerPath_(std::move(scannerPath)) {}
    ~LineTap() { stop(); }
    LineTap(const LineTap&) = delete;
    LineTap& operator=(const LineTap&) = delete;

    bool start() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
        char name[128] = {};
        if (::ptsname_r(master_, name, sizeof name) != 0) return false;
        pcPath_ = name;
        // Keeps the program's end alive while the program closes and opens it again.
        keep_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
        scanner_ = ::open(scannerPath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (keep_ < 0 || scanner_ < 0 || !makeRaw(keep_) || !makeRaw(scanner_)) return false;
        running_ = true;
        relay_ = std::thread([this] { run(); });
        return true;
    }
    void stop() {
        if (running_.exchange(false) && relay_.joinable()) relay_.join();
        for (int* fd : {&master_, &keep_, &scanner_})
            if (*fd >= 0) ::close(std::exchange(*fd, -1));
    }
    const std::string& pcPath() const { return pcPath_; }
    // Runs on the tap's thread for every byte of the program, before it passes on.
    void watch(Watcher watcher) {
        std::lock_guard<std::mutex> lock(mutex_);
        watcher_ = std::move(watcher);
    }
    uint64_t written() const {
        std::lock_guard<std::mutex> lock(mutex_);
        int pending = 0;
        if (::ioctl(master_, FIONREAD, &pending) != 0) pending = 0;
        return relayed_ + static_cast<uint64_t>(pending);
    }

  private:
    static void passOn(int fd, const uint8_t* data, size_t n) {
        for (size_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, data + done, n - done);
            if (w > 0) {
                done += static_cast<size_t>(w);
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            } else {
                struct pollfd p = {fd, POLLOUT, 0};
                ::poll(&p, 1, 10);
            }
        }
    }
    void run() {
        uint8_t buffer[4096];
        while (running_) {
            struct pollfd p[2] = {{master_, POLLIN, 0}, {scanner_, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            if (p[0].revents & POLLIN) {
                std::unique_lock<std::mutex> lock(mutex_);
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) {
                    relayed_ += static_cast<uint64_t>(n);
                    const Watcher watcher = watcher_;
                    lock.unlock();
                    if (watcher)
                        for (ssize_t i = 0; i < n; ++i) watcher(buffer[i]);
                    passOn(scanner_, buffer, static_cast<size_t>(n));
                }
            } else if (p[0].revents & (POLLHUP | POLLERR)) {
                // The program has closed its end for a moment: serve the scanner's end alone
                // until it opens again, as a closed end reports itself at every look.
                ::poll(&p[1], 1, 20);
            }
            if (p[1].revents & POLLIN) {
                const ssize_t n = ::read(scanner_, buffer, sizeof buffer);
                if (n > 0) passOn(master_, buffer, static_cast<size_t>(n));
            }
        }
    }

    std::string scannerPath_;
    std::string pcPath_;
    int master_ = -1;
    int keep_ = -1;
    int scanner_ = -1;
    std::atomic<bool> running_{false};
    std::thread relay_;
    mutable std::mutex mutex_;
    uint64_t relayed_ = 0;
    Watcher watcher_;
};

// Records every window that comes on the screen.
class WindowsShown : public QObject {
  public:
    WindowsShown() { qApp->installEventFilter(this); }
    ~WindowsShown() override { qApp->removeEventFilter(this); }
    std::vector<std::string> names;
    std::function<void(QWidget*)> onShow;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow()) {
            const QString title = widget->windowTitle();
            names.push_back(widget->metaObject()->className() +
                            (title.isEmpty() ? std::string() : " \"" + title.toStdString() + "\""));
            if (onShow) onShow(widget);
        }
        return false;
    }
};

// Where an end comes while the program reads from the emulated scanner.
enum class Exchange {
    StatusRequest,      // the status information after the start waits for the answer to a request
    StatusSend,         // the status information sends a request, byte by byte
    ProgressPause,      // the status information's progress window has just opened
    ServiceFileValues,  // the diagnosis values of a service file are read
    StartupChain        // a step of the start-up chain begins, the scanner's reading still to come
};

struct ExchangeCase {
    const char* name;
    Exchange moment;
};

void PrintTo(const ExchangeCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr int kTapPort = 12;

// The program on the emulated scanner inside the test process, the line tapped; what the line,
// the logs and the screen hold at the moment the library's end is in force.
class ExchangeFixture : public HmiTest {
  protected:
    void SetUp() override {
        HmiTest::SetUp();
        vq4emu::ScannerEmulator::Options options;
        options.keepAliveIntervalMs = 100;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(options);
        vq4emu::DemoScanner::Options scene;
        scene.measureIntervalMs = 0;
        scene.switchSeconds = 0;
        scene.restartMs = 0;
        scanner_ = std::make_unique<vq4emu::DemoScanner>(*emu_, scene);
        ASSERT_TRUE(emu_->Start()) << emu_->Error();
        tap_ = std::make_unique<LineTap>(emu_->SlavePath());
        ASSERT_TRUE(tap_->start());
        const std::filesystem::path tarvo = std::filesystem::path(settingsHome()) / "Tarvo";
        std::filesystem::create_directories(tarvo);
        std::ofstream(tarvo / "settings.reg")
            << "Windows Registry Editor Version 5.00\n\n"
            << "[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\n"
            << "\"COM" << kTapPort << "\"=\"" << tap_->pcPath() << "\"\n";
        const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
        ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
        ASSERT_EQ(0, pcCfgWriteIntParameter("COM", kTapPort));
        ASSERT_EQ(0, pcCfgWriteIntParameter("Window-Max", 0));
        donePcCfgManagerDLL();

        hmiHooks().duplicateInstance = [](const char*) { return 0; };
        ProgramLibrary& lib = hmiLibrary();
        lib.link.isConnect = [] { return stsIsConnect(); };
        // What the line and the logs hold at the moment the library's end is in force.
        lib.link.endCallWaits = [this](int end) {
            const int r = ptkEndCallWaits(end);
            if (end != 0 && !ended_.load()) {
                bytesAtEnd_ = tap_->written();
                requestsAtEnd_ = emu_->RequestsReceived();
                windowsAtEnd_ = windows_.names.size();
                shownAtEnd_ = shown.size();
                ended_ = true;
            }
            return r;
        };
        const auto real = lib.dialogs.showStatusInfo;
        lib.dialogs.showStatusInfo = [this, real](unsigned short* minSF, unsigned short* maxPSF,
                                                  int buttons) {
            statusReadBegun_ = true;
            return real(minSF, maxPSF, buttons);
        };
    }
    void TearDown() override {
        if (tap_) tap_->watch(nullptr);
        if (emu_) emu_->Stop();
        tap_.reset();
        scanner_.reset();
        emu_.reset();
        HmiTest::TearDown();
    }

    // The signal from a thread of the scanner's side; the program goes on until it takes it.
    void raiseOnce() {
        if (raised_.exchange(true)) return;
        ::kill(::getpid(), SIGTERM);
    }
    // The end comes while the program waits for the answer to the request count-th of `id` since
    // `begun` was set; the scanner does not answer it.
    void endAtRequest(uint8_t id, int count, const std::atomic<bool>& begun) {
        const vq4emu::Handler answer = emu_->GetHandler(id);
        // The emulator runs a copy of the handler for each request: the count lives here.
        emu_->SetHandler(id, [this, answer, count, &begun](const vq4emu::Request& request,
                                                           vq4emu::Responder& out) {
            if (raised_.load() || !begun.load() || ++requestsSeen_ < count) {
                if (answer) answer(request, out);
                return;
            }
            raiseOnce();
            // The program reads the signal on its loop; the answer stays out until then.
            vq4test::WaitUntil([this] { return ended_.load(); });
        });
    }

    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
    std::unique_ptr<vq4emu::DemoScanner> scanner_;
    std::unique_ptr<LineTap> tap_;
    WindowsShown windows_;
    std::atomic<bool> statusReadBegun_{false};
    std::atomic<bool> serviceValuesBegun_{false};
    std::atomic<bool> raised_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> requestsSeen_{0};
    int zerosBefore_ = 0;  // the tap's: zero bytes of the program just before the current one
    uint64_t bytesAtEnd_ = 0;
    int requestsAtEnd_ = 0;
    size_t windowsAtEnd_ = 0;
    size_t shownAtEnd_ = 0;
    std::vector<uint8_t> afterEnd_;
};

class EndDuringExchangeTest : public ExchangeFixture,
                              public ::testing::WithParamInterface<ExchangeCase> {};

}  // namespace

// An end while the program reads from the scanner takes effect on the line: no request begins
// after it, a frame on its way stops at its next byte, and what the end cut short is no fault of
// the line or the library, so the error log a service technician reads gains no line. Nothing of
// the interrupted work opens afterwards: no window, no message about a read that did not finish.
// The scanner's side counts what reached it, so the bounds hold however slow the machine is:
// without the library's end the reading goes on, request after request, each of them paced
// byte by byte.
TEST_P(EndDuringExchangeTest, NoRequestBeginsAfterTheEndAndNothingIsLoggedAsAFault) {
    const ExchangeCase& c = GetParam();
    const int errorLines = logLines("error.log");
    std::string serviceFile = settingsHome() + "/site.svc";
    switch (c.moment) {
        case Exchange::StatusRequest:
            endAtRequest(Vq4MessageId::kDiagnosisRead, 3, statusReadBegun_);
            break;
        case Exchange::StatusSend:
            // At the identifier of an access-level telegram, with the rest of its bytes to come.
            tap_->watch([this](uint8_t byte) {
                if (statusReadBegun_.load() && zerosBefore_ >= 2 &&
                    byte == Vq4MessageId::kAccessLevel)
                    raiseOnce();
                zerosBefore_ = byte == 0 ? zerosBefore_ + 1 : 0;
            });
            break;
        case Exchange::ProgressPause:
            break;
        case Exchange::ServiceFileValues:
            endAtRequest(Vq4MessageId::kDiagnosisRead, 5, serviceValuesBegun_);
            break;
        case Exchange::StartupChain:
            tap_->watch([this](uint8_t byte) {
                if (ended_.load()) afterEnd_.push_back(byte);
            });
            for (HmiInitStep& step : hmiInitSteps()) {
                if (std::strcmp(step.name, "authority") != 0) continue;
                // The step begins once the end is in force, so that everything the line
                // carries afterwards began after it.
                step.run = [this, real = step.run](int argc, char** argv) {
                    raiseOnce();
                    EXPECT_TRUE(vq4test::WaitUntil([this] {
                        QCoreApplication::processEvents();
                        return ended_.load();
                    }));
                    return real(argc, argv);
                };
            }
            break;
    }
    if (c.moment == Exchange::ProgressPause) {
        // The pause the window takes before the reading begins, so that it is seen.
        windows_.onShow = [this](QWidget* window) {
            if (statusReadBegun_.load() && window->objectName() == "ProgressDialog") raiseOnce();
        };
    }
    hmiLibrary().dialogs.saveFileDialog = [&serviceFile](const char*, const char*, const char*) {
        return serviceFile;
    };
    if (c.moment == Exchange::ServiceFileValues) {
        // The status information of the start-up is read without its window.
        hmiLibrary().dialogs.showStatusInfo = [this](unsigned short* minSF, unsigned short* maxPSF,
                                                     int) {
            vqDgnStoreVQID();
            const int r = vqReadSFDistanceValues(minSF, maxPSF);
            statusReadBegun_ = true;
            return r;
        };
    }
    hmiHooks().mainPanelShown = [this, &c] {
        if (c.moment != Exchange::ServiceFileValues) return;
        // Once the start-up has read the scanner, the operator stores a service file.
        ASSERT_TRUE(
            waitFor([this] { return statusReadBegun_.load() && stsConfigSource() == 1; }, 60000));
        uiPostToGui([this] {
            serviceValuesBegun_ = false;
            const auto real = hmiLibrary().diagnosis.storeServiceFile;
            hmiLibrary().diagnosis.storeServiceFile = [this, real](const char* file) {
                serviceValuesBegun_ = true;
                return real(file);
            };
            diagnosisPage().funcStoreCoDiCollectionToFile();
        });
    };
    char name[] = "hmi_tests";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, hmiMain(1, argv));
    ASSERT_TRUE(ended_.load()) << c.name << ": the moment never came";
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(emu_->RequestsReceived() - requestsAtEnd_, 0) << c.name;
    // At most the byte that was on its way when the end came.
    EXPECT_LE(tap_->written() - bytesAtEnd_, 1u) << c.name << ": " << [this] {
        std::string hex;
        for (uint8_t b : afterEnd_) hex += " " + std::to_string(b);
        return hex;
    }();
    EXPECT_EQ(logLines("error.log"), errorLines) << c.name;
    const std::vector<std::string> later(windows_.names.begin() + windowsAtEnd_,
                                         windows_.names.end());
    EXPECT_TRUE(later.empty()) << c.name << ": " << later.front();
    EXPECT_EQ(shown.size(), shownAtEnd_) << c.name << ": " << shown.back().text;
    EXPECT_TRUE(asked.empty()) << asked.front();
    if (c.moment == Exchange::ServiceFileValues) {
        EXPECT_FALSE(std::filesystem::exists(serviceFile)) << "a service file without its values";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, EndDuringExchangeTest,
    ::testing::Values(ExchangeCase{"StatusInformationWaitsForAnAnswer", Exchange::StatusRequest},
                      ExchangeCase{"StatusInformationSendsARequest", Exchange::StatusSend},
                      ExchangeCase{"StatusInformationProgressWindow", Exchange::ProgressPause},
                      ExchangeCase{"ServiceFileReadsTheDiagnosisValues",
                                   Exchange::ServiceFileValues},
                      ExchangeCase{"StartupChainStep", Exchange::StartupChain}),
    [](const ::testing::TestParamInfo<ExchangeCase>& info) {
        return std::string(info.param.name);
    });

// ---- the operator's end while the start-up reads the scanner -----------------------------------

namespace {

enum class EndBy { CloseBox, Quit };

struct OperatorEndCase {
    const char* name;
    const char* action;  // the progress window's action while the operator ends the program
    EndBy by;
};

void PrintTo(const OperatorEndCase& c, std::ostream* os) {
    *os << c.name;
}

class OperatorEndTest : public ExchangeFixture,
                        public ::testing::WithParamInterface<OperatorEndCase> {
  protected:
    // From now on the scanner takes the start-up's requests and answers none of them while the
    // end is not in force: until the test lets them go, or its deadline.
    void holdRequests() {
        for (const uint8_t id : {Vq4MessageId::kReadImage, Vq4MessageId::kRefuse,
                                 Vq4MessageId::kDiagnosisRead, Vq4MessageId::kAccessLevel}) {
            const vq4emu::Handler answer = emu_->GetHandler(id);
            emu_->SetHandler(
                id, [this, answer](const vq4emu::Request& request, vq4emu::Responder& out) {
                    // Not answered once the end is in force; answered late otherwise.
                    vq4test::WaitUntil([this] { return ended_.load() || released_.load(); });
                    if (!ended_.load() && answer) answer(request, out);
                });
        }
    }
    // The progress window of the action, on the screen.
    static bool progressShows(const char* action) {
        const QString text =
            QString::fromLatin1(hmiLibrary().texts.textFromID("ACTION_STATUS", action));
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "ProgressDialog" || !w->isVisible()) continue;
            auto* label = w->findChild<QLabel*>("label_message_");
            if (label != nullptr && label->text() == text) return true;
        }
        return false;
    }

    std::atomic<bool> released_{false};
};

}  // namespace

// The operator ends the program while the start-up reads the scanner (the configuration, or the
// status information after the log-in), and the scanner answers nothing meanwhile. The program
// asks at once, while the reading still shows its progress window, and after the yes it ends
// without waiting for the scanner; nothing further of the start-up opens. A reading that waits
// for the scanner lasts at least one acknowledgement wait of the link unless the end cuts it: the
// bound is that wait, not a speed goal; the end itself takes a small part of it however busy the
// machine.
TEST_P(OperatorEndTest, AsksAtOnceAndEndsWithoutWaitingForTheScanner) {
    constexpr auto kAcknowledgementWait = std::chrono::milliseconds(5000);
    const OperatorEndCase& c = GetParam();
    const int errorLines = logLines("error.log");
    // Every level may end the program.
    grant({"EXIT_PROGRAM"});
    bool acted = false;
    bool progressAtQuestion = false;
    std::chrono::steady_clock::time_point actedAt;
    std::chrono::steady_clock::time_point yesAt;
    size_t windowsAtYes = 0;
    const auto ask = hmiLibrary().dialogs.confirmDialog;
    hmiLibrary().dialogs.confirmDialog = [&, ask](const char* headline, const char* text) {
        progressAtQuestion = progressShows(c.action);
        const int answer = ask(headline, text);
        yesAt = std::chrono::steady_clock::now();
        windowsAtYes = windows_.names.size();
        return answer;
    };
    bool holding = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* main = session().panelMain != 0 ? uiGetPanelWidget(session().panelMain) : nullptr;
        if (!holding) {
            if (main == nullptr || !progressShows(c.action)) return;
            holding = true;
            actedAt = std::chrono::steady_clock::now();
            holdRequests();
            // The operator's key goes to the main window, which the progress window leaves
            // active or the operator activates.
            main->activateWindow();
        }
        if (!acted && (c.by == EndBy::CloseBox || QApplication::activeWindow() == main)) {
            acted = true;
            if (c.by == EndBy::CloseBox)
                main->close();
            else
                QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
            return;
        }
        // Whatever still holds the program after the deadline (no question, or an end that
        // waits) is let go and closed, so that the test ends and fails instead of hanging.
        if (std::chrono::steady_clock::now() - actedAt < vq4test::kWaitDeadline) return;
        released_ = true;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        uiQuitUserInterface(0);
    });
    watch.start(10);
    char name[] = "hmi_tests";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, hmiMain(1, argv));
    const auto ended = std::chrono::steady_clock::now();
    watch.stop();
    released_ = true;
    ASSERT_TRUE(acted) << c.name << ": the progress window never came";
    ASSERT_EQ(asked.size(), 1u) << c.name << ": the program did not ask";
    EXPECT_TRUE(progressAtQuestion) << c.name << ": asked only after the reading";
    const auto took = ended - yesAt;
    EXPECT_LT(took, kAcknowledgementWait)
        << c.name << ": ended "
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms after the yes";
    const std::vector<std::string> later(windows_.names.begin() + windowsAtYes,
                                         windows_.names.end());
    EXPECT_TRUE(later.empty()) << c.name << ": " << later.front();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(logLines("error.log"), errorLines) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Moments, OperatorEndTest,
                         ::testing::Values(OperatorEndCase{"CloseBoxWhileTheConfigurationLoads",
                                                           "LOAD_CONFIG_FROM_VQ", EndBy::CloseBox},
                                           OperatorEndCase{"CloseBoxWhileTheStatusIsRead",
                                                           "GET_VQ_STATUS_INFO", EndBy::CloseBox},
                                           OperatorEndCase{"QuitWhileTheStatusIsRead",
                                                           "GET_VQ_STATUS_INFO", EndBy::Quit}),
                         [](const ::testing::TestParamInfo<OperatorEndCase>& info) {
                             return std::string(info.param.name);
                         });
