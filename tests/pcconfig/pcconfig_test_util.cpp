/*
 * Gives a test its own directory, settings store and recorded message boxes, and supplies a
 * pseudo-terminal, GUI waiting and a child process without root rights. SetUp sets dir_, which
 * Path builds on, and saves the port map; TearDown writes that map back and then deletes the
 * directories. UseLanguage may be called several times in one test, the latest reader staying in
 * language_ until TearDown.
 */
#include "pcconfig_test_util.h"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/registry.h"
#include "platform/serial_enum.h"
#include "support/gui_wait.h"

namespace fs = std::filesystem;

namespace pcconfig_test {

Pty::Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pty name");
    path_ = name;
}

Pty::~Pty() {
    if (master_ >= 0) ::close(master_);
}

void PcConfigTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    // Private to this process: the settings store and the fake devices never meet another
    // test's.
    dir_ = fs::temp_directory_path() / ("vq4-pcconfig-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("XDG_CONFIG_HOME", (dir_ / "xdg").c_str(), 1);
    boxes_ = std::make_shared<SystemDialogs::RecordingProvider>();
    provider_ = std::make_unique<SystemDialogs::ScopedProvider>(boxes_);
    portMap_ = serialPortMap();
}

void PcConfigTest::TearDown() {
    // Ports the test added are missing from the saved map, so they are cleared first; writing the
    // saved pairs back then undoes changed devices. With {2: a} saved and {2: b, 5: c} now, port 5
    // is cleared and port 2 gets a again.
    for (const auto& [port, device] : serialPortMap())
        if (!portMap_.count(port)) SetSerialPortDevice(port, "");
    for (const auto& [port, device] : portMap_) SetSerialPortDevice(port, device);
    provider_.reset();
    language_.reset();
    std::error_code ec;
    // Removes the whole process directory, one level above dir_; the error code keeps a failed
    // removal from throwing.
    fs::remove_all(dir_.parent_path(), ec);
}

std::string PcConfigTest::Path(const std::string& name, bool create) const {
    const fs::path path = dir_ / name;
    if (create) std::ofstream(path).put('\n');
    return path.string();
}

void PcConfigTest::UseLanguage(const std::string& fileName) {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    ASSERT_NE(nullptr, dir);
    // Destroys the old reader first, so that two readers do not exist at once.
    language_.reset();
    language_ = std::make_unique<LangReader>((fs::path(dir) / fileName).string());
}

bool WaitFor(const std::function<bool()>& done) {
    return vq4test::WaitUntilGui(done);
}

void WhenShownImpl(std::function<bool()> tryOnce) {
    auto* timer = new QTimer();
    timer->setInterval(10);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, tryOnce, started] {
        // Gives up after 30 s; the test then fails on the missing action.
        if (tryOnce() || started->elapsed() > 30000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

int ErrorAsNobody(const std::function<int()>& errorOf) {
    const pid_t child = fork();
    if (child == 0) {
        // The order matters: once setuid has given up root, setgroups and setgid would be refused.
        // Exit code 255 marks a failed change, so errorOf must not answer 255 itself.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(255);
        _exit(errorOf() & 0xFF);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 255 ? kNoOrdinaryUser : WEXITSTATUS(status);
}

}  // namespace pcconfig_test
