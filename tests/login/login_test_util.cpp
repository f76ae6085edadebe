/*
 * Gives the window tests their folders, data files, language texts and waits. What lies on disk
 * starts with FreshDir: ScopedLanguage writes its panels into such a folder through WriteContainer
 * and opens a reader on them, and SettingsDir points the environment at another. WhenShownImpl has
 * to be called before the code that opens a modal window, because that code blocks and only the
 * timer left behind can act inside it.
 */
#include "login_test_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "foundation/msc_save_stream.h"
#include "support/wait.h"

namespace login_test {

// A second call with the same name in one process wipes what the first one left, so folders needed
// at the same time must have different names.
std::filesystem::path FreshDir(const std::string& name) {
    // One folder per process: ctest runs the tests of this program side by side.
    auto dir =
        std::filesystem::current_path() / "scratch" / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteContainer(const std::filesystem::path& path, const std::string& data) {
    MscSaveOFStream out(path, std::ios::binary | std::ios::trunc, true);
    if (!out.IsOpen()) throw std::runtime_error("cannot write " + path.string());
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.Close();
}

std::filesystem::path SettingsDir() {
    // The static runs the lambda once; a FreshDir on every call would delete the settings stored
    // since.
    static const std::filesystem::path dir = [] {
        auto d = FreshDir("settings");
        setenv("XDG_CONFIG_HOME", d.c_str(), 1);
        return d;
    }();
    return dir;
}

std::filesystem::path ShippedFile(const std::string& name) {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    if (!dir) throw std::runtime_error("VQ4_CONFIG_FILES is not set");
    return std::filesystem::path(dir) / name;
}

ScopedLanguage::ScopedLanguage(const std::string& panels) {
    auto path = FreshDir("language") / "vq4language_test.cfg";
    WriteContainer(path, "\"test\" 1\n" + panels);
    reader_ = std::make_unique<LangReader>(path.string());
}

std::unique_ptr<ScopedLanguage> ScopedLanguage::Shipped(const std::string& fileName) {
    // The default constructor is private and out of reach for std::make_unique, hence the plain
    // new.
    std::unique_ptr<ScopedLanguage> language(new ScopedLanguage());
    language->reader_ = std::make_unique<LangReader>(ShippedFile(fileName).string());
    return language;
}

ScopedLanguage::~ScopedLanguage() = default;

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    return vq4test::WaitUntil(done, std::chrono::milliseconds(timeoutMs));
}

void WhenShownImpl(std::function<QWidget*()> find, std::function<void(QWidget&)> action) {
    // Polls from the event loop of the modal window until it is up, then acts once.
    auto* timer = new QTimer();
    auto started =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    QObject::connect(timer, &QTimer::timeout, [timer, find, action, started] {
        if (QWidget* w = find()) {
            // Stopped before the action runs: the action may serve events itself, and another tick
            // would then run it a second time. The timer's connection holds this lambda, so the
            // timer is deleted later and not from within its own call.
            timer->stop();
            timer->deleteLater();
            action(*w);
        } else if (std::chrono::steady_clock::now() - *started >
                   std::chrono::milliseconds(kDeadlineMs)) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the window was not shown";
        }
    });
    timer->start(5);
}

void Screenshot(QWidget& window, const std::string& name) {
    const char* dir = std::getenv("LOGIN_SCREENSHOTS");
    if (!dir || !*dir) return;
    window.grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
}

}  // namespace login_test
