// A second start while the program runs: it hands its request to the running instance, names
// that process on standard error and ends normally, whatever the running instance does with
// the connection.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "hmi_test_support.h"

using namespace hmitest;

namespace {

enum class FirstInstance { ReadsAndAnswers, ClosesUnread };

// A running instance played by a thread of this process: it listens under the instance's
// address and handles one second start.
class FakeFirstInstance {
  public:
    FakeFirstInstance(const std::string& name, FirstInstance kind) : kind_(kind) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string id = "vq4-" + std::to_string(::getuid()) + "-" + name;
        std::memcpy(addr.sun_path + 1, id.data(), id.size());
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + id.size());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bound_ = listener_ >= 0 &&
                 ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
                 ::listen(listener_, 4) == 0;
        if (bound_) thread_ = std::thread([this] { serveOne(); });
    }
    ~FakeFirstInstance() {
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
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        if (kind_ == FirstInstance::ReadsAndAnswers) {
            pollfd in{fd, POLLIN, 0};
            char byte = 0;
            if (::poll(&in, 1, 30000) > 0 && ::recv(fd, &byte, 1, 0) == 1) {
                request_ = byte;
                (void)::send(fd, &byte, 1, MSG_NOSIGNAL);
            }
        }
        ::close(fd);
    }

    FirstInstance kind_;
    int listener_ = -1;
    bool bound_ = false;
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
                         [](const ::testing::TestParamInfo<FirstInstance>& info) {
                             return info.param == FirstInstance::ReadsAndAnswers
                                        ? std::string("ReadsAndAnswers")
                                        : std::string("ClosesUnread");
                         });
