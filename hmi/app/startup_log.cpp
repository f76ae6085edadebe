#include "app/startup_log.h"

#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/program_session.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// A start writes a few dozen lines; a full file moves aside once, so the log never grows
// without bound and the last starts are always there.
constexpr std::uintmax_t kMaxBytes = 512 * 1024;

// This pass's account: when it began, its last step and when that came, whether the watch has
// told of the step standing.
struct LogState {
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
    std::string step = "start-up begins";
    std::chrono::steady_clock::time_point stepAt = begun;
    bool standingTold = false;
    std::chrono::milliseconds standing{0};
    std::unique_ptr<QTimer> watch;
};

LogState& logState() {
    return session().state<LogState>();
}

std::string wallClock() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms));
    return text;
}

// Appends one line; a log that cannot be written costs the start-up nothing.
void append(const std::string& line) {
    const std::string path = hmiStartupLogPath();
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (std::FILE* file = std::fopen(path.c_str(), "a")) {
        std::fputs(line.c_str(), file);
        std::fclose(file);
    }
}

}  // namespace

std::string hmiStartupLogPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    fs::path base;
    if (state != nullptr && fs::path(state).is_absolute()) {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr ? home : "") / ".local" / "state";
    }
    return (base / "Tarvo" / "startup.log").string();
}

void hmiStartupBegin() {
    LogState& s = logState();
    s.begun = std::chrono::steady_clock::now();
    s.step = "start-up begins";
    s.stepAt = s.begun;
    s.standingTold = false;
    const std::string path = hmiStartupLogPath();
    std::error_code error;
    if (fs::file_size(path, error) > kMaxBytes && !error) fs::rename(path, path + ".1", error);
    append(wallClock() + " process " + std::to_string(::getpid()) + ": start-up begins\n");
}

namespace {

void write(LogState& s, const std::string& text) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - s.begun).count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%8.3f s", seconds);
    append(wallClock() + " process " + std::to_string(::getpid()) + " " + elapsed + ": " + text +
           "\n");
}

// What holds the start-up now, as far as the program can tell.
std::string holding() {
    std::string what;
    if (QWidget* modal = QApplication::activeModalWidget())
        what += "window open \"" + modal->windowTitle().toStdString() + "\"; ";
    if (uiGetLongCallDepth() > 0) what += "a call on the scanner runs; ";
    if (const int held = uiGetTimerSuspendCount(); held > 0)
        what += "timer callbacks held (" + std::to_string(held) + "); ";
    return what.empty() ? "nothing the program holds" : what.substr(0, what.size() - 2);
}

void look() {
    LogState& s = logState();
    const auto standing = std::chrono::steady_clock::now() - s.stepAt;
    if (s.standingTold || standing < s.standing) return;
    s.standingTold = true;
    write(s,
          "still at \"" + s.step + "\" after " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(standing).count()) +
              " s: " + holding());
}

}  // namespace

void hmiStartupStep(const std::string& text) {
    LogState& s = logState();
    s.step = text;
    s.stepAt = std::chrono::steady_clock::now();
    s.standingTold = false;
    write(s, text);
}

void hmiStartupWatch(bool on, int standingMs) {
    LogState& s = logState();
    if (!on) {
        s.watch.reset();
        return;
    }
    if (s.watch) return;
    s.standing = std::chrono::milliseconds(standingMs);
    // A timer of its own: it fires in every loop of the thread, a window's or a call's included,
    // where the program's timer callbacks are held.
    s.watch = std::make_unique<QTimer>();
    s.watch->setInterval(std::clamp(standingMs / 4, 10, 1000));
    QObject::connect(s.watch.get(), &QTimer::timeout, [] { look(); });
    s.watch->start();
}
