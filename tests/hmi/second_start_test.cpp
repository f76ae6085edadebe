// A second start while the program runs: it hands its request to the running instance, names
// that process on standard error and ends normally, whatever the running instance does with
// the connection. A start while the program of a moment ago still ends waits for that end and
// comes up as any start; the program that ends tells it so instead of coming to the front.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/hmi_main_uir.h"
#include "hmi_test_support.h"
#include "library/dialogs.h"
#include "ui/ui_long_call.h"

using namespace hmitest;

namespace {

// The address an instance of the name listens under (without a display: the tests run
// offscreen).
socklen_t instanceAddress(const std::string& name, sockaddr_un* addr) {
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    const std::string id = "vq4-" + std::to_string(::getuid()) + "-" + name;
    std::memcpy(addr->sun_path + 1, id.data(), id.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + id.size());
}

// ReadsAndAnswers and ClosesUnread run on; SaysItEnds answers that it ends, ServesNoRequest
// takes none (a program busy with its end): both keep their name until told to let it go.
enum class FirstInstance { ReadsAndAnswers, ClosesUnread, SaysItEnds, ServesNoRequest };

// A first instance played by a thread of this process: it listens under the instance's address
// and handles one second start; an ending one lets its name go once `gone` holds.
class FakeFirstInstance {
  public:
    FakeFirstInstance(const std::string& name, FirstInstance kind,
                      std::function<bool()> gone = nullptr)
        : kind_(kind), gone_(std::move(gone)) {
        sockaddr_un addr{};
        const socklen_t len = instanceAddress(name, &addr);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bound_ = listener_ >= 0 &&
                 ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
                 ::listen(listener_, 4) == 0;
        if (bound_) thread_ = std::thread([this] { serveOne(); });
    }
    ~FakeFirstInstance() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    bool bound() const { return bound_; }
    // The request byte it read; 0 when none.
    char request() {
        if (thread_.joinable()) thread_.join();
        return request_.load();
    }

  private:
    void serveOne() {
        if (kind_ != FirstInstance::ServesNoRequest) answerOne();
        if (!gone_) return;
        // Until the end is over; the test's end lets the name go in any case.
        vq4test::WaitUntil([this] { return stop_.load() || gone_(); });
        ::close(listener_);
        listener_ = -1;
    }
    void answerOne() {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        if (kind_ != FirstInstance::ClosesUnread) {
            pollfd in{fd, POLLIN, 0};
            char byte = 0;
            if (::poll(&in, 1, 30000) > 0 && ::recv(fd, &byte, 1, 0) == 1) {
                request_ = byte;
                const char answer = kind_ == FirstInstance::SaysItEnds ? 'E' : byte;
                (void)::send(fd, &answer, 1, MSG_NOSIGNAL);
            }
        }
        ::close(fd);
    }

    FirstInstance kind_;
    std::function<bool()> gone_;
    int listener_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<char> request_{0};
    std::thread thread_;
};

// Standard error of this process, caught in a file while it lives.
class StderrCapture {
  public:
    explicit StderrCapture(std::string file) : file_(std::move(file)) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        FILE* f = std::fopen(file_.c_str(), "w");
        ::dup2(::fileno(f), STDERR_FILENO);
        std::fclose(f);
    }
    std::string text() {
        restore();
        std::ifstream in(file_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~StderrCapture() { restore(); }

  private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    std::string file_;
    int saved_ = -1;
};

std::string kindName(FirstInstance kind) {
    const char* names[] = {"ReadsAndAnswers", "ClosesUnread", "SaysItEnds", "ServesNoRequest"};
    return names[static_cast<int>(kind)];
}

void PrintTo(FirstInstance kind, std::ostream* os) {
    *os << kindName(kind);
}

std::string caseName(const ::testing::TestParamInfo<FirstInstance>& info) {
    return kindName(info.param);
}

class SecondStartTest : public HmiTest, public ::testing::WithParamInterface<FirstInstance> {};

}  // namespace

TEST_P(SecondStartTest, EndsWithOneLineNamingTheRunningProcess) {
    const std::string name = hmiHooks().instanceName + "_second";
    FakeFirstInstance first(name, GetParam());
    ASSERT_TRUE(first.bound());

    StderrCapture err("second_start_stderr_" + std::to_string(::getpid()) + ".txt");
    const int r = hmiHooks().duplicateInstance(name.c_str());
    const std::string text = err.text();

    EXPECT_EQ(1, r);
    const std::string line = "The VQ4 configuration program already runs (process " +
                             std::to_string(::getpid()) + "); it was asked to come to the front.\n";
    EXPECT_EQ(line, text);
    if (GetParam() == FirstInstance::ReadsAndAnswers) {
        EXPECT_EQ('A', first.request());
    }
}

INSTANTIATE_TEST_SUITE_P(FirstInstances, SecondStartTest,
                         ::testing::Values(FirstInstance::ReadsAndAnswers,
                                           FirstInstance::ClosesUnread),
                         caseName);

// ---- a start while the program of a moment ago still ends --------------------------------------

namespace {

class EndingFirstTest : public HmiTest, public ::testing::WithParamInterface<FirstInstance> {
  protected:
    // Runs the program with the library's own log-in window, which comes once the start-up
    // has waited in vain for a scanner (the status ticks come faster than on the desk); the
    // window is closed as soon as it shows, and the program ends.
    int runUntilTheLogIn() {
        hmiLibrary().dialogs.initAuthorityDialog = library::defaultDialogs().initAuthorityDialog;
        hmiLibrary().dialogs.doneAuthorityDialog = library::defaultDialogs().doneAuthorityDialog;
        hmiHooks().mainPanelShown = [] {
            uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_INTERVAL,
                               0.05);
        };
        QTimer watch;
        const auto begun = std::chrono::steady_clock::now();
        QObject::connect(&watch, &QTimer::timeout, [this, &watch, begun] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal->objectName() == "AuthorityDialog" &&
                modal->isVisible()) {
                loginShown = true;
                modal->close();
            } else if (std::chrono::steady_clock::now() - begun < vq4test::kWaitDeadline) {
                return;
            }
            watch.stop();
            uiPostToGui([] { uiQuitUserInterface(0); });
        });
        watch.start(10);
        char name[] = "hmi_tests";
        char source[] = "-source";
        char simulate[] = "simulate";
        char* argv[] = {name, source, simulate, nullptr};
        return hmiMain(3, argv);
    }

    bool loginShown = false;
    StartupLogSince log;
};

}  // namespace

// The program the operator ended a moment ago may still give its port back when the next start
// asks for it: it says that it ends, or serves no request at all meanwhile. The start waits for
// that end and comes up with its log-in window; it does not end unseen, leaving the window that
// ends as the only one on the screen. Its start-up log says what it waited for.
TEST_P(EndingFirstTest, TheNextStartWaitsForTheEndAndComesUpWithItsLogIn) {
    const std::string waiting = "ends: waiting for its end";
    FakeFirstInstance first(hmiHooks().instanceName, GetParam(),
                            [this, &waiting] { return log.says(waiting); });
    ASSERT_TRUE(first.bound());

    EXPECT_EQ(0, runUntilTheLogIn());

    EXPECT_TRUE(loginShown) << "the start ended without its log-in window";
    EXPECT_TRUE(log.says(waiting)) << log.text();
    EXPECT_TRUE(log.says("log-in window opens")) << log.text();
}

// A program that does not end within the wait keeps its name: the start ends then, and says so
// on standard error and in its start-up log.
TEST_P(EndingFirstTest, AnEndThatDoesNotComeEndsTheStartSayingSo) {
    hmiHooks().instanceEndWaitMs = 200;
    FakeFirstInstance first(hmiHooks().instanceName, GetParam(), [] { return false; });
    ASSERT_TRUE(first.bound());

    StderrCapture err("ending_first_stderr_" + std::to_string(::getpid()) + ".txt");
    EXPECT_EQ(0, runUntilTheLogIn());
    const std::string text = err.text();

    EXPECT_FALSE(loginShown);
    EXPECT_EQ(0, session().panelMain);
    EXPECT_EQ("The VQ4 configuration program of process " + std::to_string(::getpid()) +
                  " is still ending; start it again once it has ended.\n",
              text);
    EXPECT_TRUE(log.says("has not ended: this start ends")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(FirstInstances, EndingFirstTest,
                         ::testing::Values(FirstInstance::SaysItEnds,
                                           FirstInstance::ServesNoRequest),
                         caseName);

// The program ends (the operator's yes came while a call on the scanner still runs, so its
// windows are still there) when the next start asks: it does not come to the front only to
// vanish, and tells the new start to wait for its end.
TEST_F(HmiTest, AProgramThatEndsTellsTheNextStartToWait) {
    std::atomic<char> answer{0};
    std::thread nextStart;
    hmiLibrary().dialogs.confirmDialog = [&](const char* headline, const char*) {
        asked.push_back(headline);
        // The next start asks as soon as the program serves requests again.
        nextStart = std::thread([&] {
            sockaddr_un addr{};
            const socklen_t len = instanceAddress(hmiHooks().instanceName, &addr);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            char byte = 'A';
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
                ::send(fd, &byte, 1, MSG_NOSIGNAL) == 1) {
                pollfd in{fd, POLLIN, 0};
                if (::poll(&in, 1, vq4test::kWaitMs) > 0 && ::recv(fd, &byte, 1, 0) == 1)
                    answer = byte;
            }
            ::close(fd);
        });
        return 1;
    };
    // A call on the scanner that runs until the next start has its answer; the operator
    // closes the main window meanwhile.
    const auto callWhileTheWindowCloses = [&] {
        QTimer::singleShot(0, [] { uiGetPanelWidget(session().panelMain)->close(); });
        uiRunLongCall(
            [&] { return vq4test::WaitUntil([&] { return answer.load() != 0; }) ? 0 : -1; });
    };
    EXPECT_EQ(0, runProgram(callWhileTheWindowCloses));
    if (nextStart.joinable()) nextStart.join();
    ASSERT_EQ(asked.size(), 1u) << "the close box asked nothing";
    EXPECT_EQ('E', answer.load()) << "the program that ends came to the front";
}
