/*
 * Runs a private Xvfb server with a window manager on it, then finds, measures and moves windows
 * by running X command-line tools and parsing what they print. The display's constructor goes in a
 * fixed order: check the tools, spawn the server, read its display number from a pipe, spawn the
 * manager, wait for its announcement. A step that fails leaves an error text and returns early
 * with the display not ready. The later queries all go through Tool(), which needs the display
 * name found there. Teardown runs the other way, manager before server.
 */
#include "support/window_manager.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "support/wait.h"

// POSIX leaves it to the program to declare this variable; no header has to.
extern char** environ;

namespace vq4test {

namespace {

// Looks through PATH itself, without starting the program. Empty entries are skipped, and an unset
// PATH falls back to the two usual directories.
bool Installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// The current environment with the changes laid over it: a changed name replaces the inherited
// value, so no name appears twice.
std::vector<std::string> Environment(
    const std::vector<std::pair<std::string, std::string>>& changes) {
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Only the first '=' splits, so "A=b=c" gives the name A and the value "b=c".
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : changes) variables[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : variables) out.push_back(name + "=" + value);
    return out;
}

// Starts the program without waiting for it; -1 when it could not be started. Input comes from
// /dev/null, and both output streams are appended to the log.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& environment,
            const std::string& log) {
    std::vector<std::string> envText = Environment(environment);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    // The pointers lead into the strings of argText, so that vector must be complete before they
    // are taken and must outlive the spawn call.
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Comes after the open above, because file actions run in the order they were added: stderr
    // becomes a copy of the log's descriptor.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int r = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself; pid means something only when that is 0.
    return r == 0 ? pid : -1;
}

}  // namespace

std::string MissingWindowManagerTools() {
    std::string missing;
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
        if (!Installed(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing;
}

// Only the exact value "1" counts; unset, empty or any other text means not required.
bool WindowManagerToolsRequired() {
    const char* required = std::getenv("VQ4_REQUIRE_TOOLS");
    return required != nullptr && std::string(required) == "1";
}

// For example "frame 100,50 202x125 (client 101,70 200x100, extents 1,1,20,5)": 200 + 1 + 1 wide,
// 100 + 20 + 5 high.
std::string WindowFrame::Describe() const {
    std::ostringstream s;
    s << "frame " << frameX() << "," << frameY() << " " << frameWidth() << "x" << frameHeight()
      << " (client " << clientX << "," << clientY << " " << width << "x" << height << ", extents "
      << left << "," << right << "," << top << "," << bottom << ")";
    return s.str();
}

// ---- Child -------------------------------------------------------------------------------------

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& environment,
             const std::string& log)
    : pid_(Spawn(program, args, environment, log)) {}

Child::~Child() {
    if (pid_ > 0 && !reaped_) {
        // Stop() returns an optional, so an exit status of 0 still counts as ended; SIGKILL
        // follows only when the deadline passed.
        if (!Stop(SIGTERM, std::chrono::milliseconds(30000))) Stop(SIGKILL, kWaitDeadline);
    }
}

Child::Child(Child&& other) noexcept
    : pid_(other.pid_), reaped_(other.reaped_), status_(other.status_) {
    // Without this both objects would own the process, and the one that goes first would end it.
    other.pid_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // The process held so far is ended before its pid is overwritten; afterwards nothing could
        // signal or reap it.
        if (pid_ > 0 && !reaped_ && !Stop(SIGTERM, std::chrono::milliseconds(30000)))
            Stop(SIGKILL, kWaitDeadline);
        pid_ = other.pid_;
        reaped_ = other.reaped_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

// Also reaps: the first call after the child's end collects its status, and reaped_ keeps later
// calls from waiting on a pid the system may have given away.
bool Child::Running() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        reaped_ = true;
        status_ = status;
        return false;
    }
    // With WNOHANG, waitpid gives 0 while the child is still alive.
    return r == 0;
}

std::optional<int> Child::Stop(int signal, std::chrono::milliseconds deadline) {
    if (pid_ <= 0) return std::nullopt;
    // A child not yet reaped keeps its pid even when it has ended, so the signal cannot reach a
    // stranger; after reaping it could.
    if (!reaped_) ::kill(pid_, signal);
    // A missed deadline leaves the child unreaped, so the caller can call again with a stronger
    // signal.
    if (!WaitUntil([this] { return !Running(); }, deadline)) return std::nullopt;
    return status_;
}

// ---- the display -------------------------------------------------------------------------------

WindowManagerDisplay::WindowManagerDisplay(int width, int height, const std::string& manager) {
    const std::string missing = MissingWindowManagerTools();
    if (!missing.empty()) {
        error_ = "not installed: " + missing;
        return;
    }
    // The server picks a free display number and writes it into the pipe.
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    {
        std::vector<std::string> envText = Environment({});
        std::vector<char*> envp;
        for (std::string& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // The server inherits the pipe's write end under the same number, which -displayfd names.
        // With -noreset it keeps its state when its last client leaves, as the short-lived tools
        // do.
        std::vector<std::string> argText{"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                         "-screen",   "0",          screen,
                                         "-nolisten", "tcp",        "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : argText) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "xvfb.log",
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid = -1;
        const int r = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (r != 0) {
            ::close(fds[0]);
            error_ = "Xvfb did not start";
            return;
        }
        // The server is ended with the display, whether it came up or not.
        serverPid_ = pid;
    }
    std::string number;
    const auto until = std::chrono::steady_clock::now() + kWaitDeadline * 2;
    while (std::chrono::steady_clock::now() < until) {
        // Polls for 100 ms at a time, so a silent server cannot hold the loop past its deadline.
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t n = ::read(fds[0], &c, 1);
        // A newline ends the number: "99" and a newline make ":99". The parent has closed its own
        // write end, so a server that dies gives end of file here instead of a wait until the
        // deadline.
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb gave no display (see xvfb.log)";
        return;
    }
    name_ = ":" + number;
    manager_ = Child(manager, {}, {{"DISPLAY", name_}}, "window-manager.log");
    if (manager_.Pid() <= 0) {
        error_ = manager + " did not start";
        return;
    }
    // The window manager is at work once it has announced itself on the root window.
    const std::regex announced("window id # 0x[0-9a-fA-F]+");
    if (!WaitUntil(
            [&] {
                const auto out = Tool("xprop -root _NET_SUPPORTING_WM_CHECK");
                // The tool's success is not enough: xprop also answers when the property is
                // missing, but then without a window id.
                return out && std::regex_search(*out, announced);
            },
            kWaitDeadline * 2)) {
        error_ = manager + " did not take over the display (see window-manager.log)";
        return;
    }
    ready_ = true;
}

WindowManagerDisplay::~WindowManagerDisplay() {
    // Ends the manager while its server still runs; left to the member's own destructor, it would
    // go after the server.
    manager_ = Child();
    if (serverPid_ > 0) {
        ::kill(serverPid_, SIGTERM);
        int status = 0;
        if (!WaitUntil([&] { return ::waitpid(serverPid_, &status, WNOHANG) == serverPid_; },
                       kWaitDeadline)) {
            ::kill(serverPid_, SIGKILL);
            ::waitpid(serverPid_, &status, 0);
        }
    }
}

// The command goes through a shell, so callers quote its arguments themselves. DISPLAY is set just
// for the first simple command of the line.
std::optional<std::string> WindowManagerDisplay::Tool(const std::string& command) const {
    const std::string line = "DISPLAY=" + name_ + " " + command + " 2>/dev/null";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer;
    size_t n = 0;
    while ((n = ::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // Output is dropped when the tool failed or was killed by a signal, so callers never parse a
    // partial answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

// The title is put into a regular expression anchored at its start, inside single quotes. A failed
// search and one without a match both give an empty list.
std::vector<unsigned long> WindowManagerDisplay::WindowsOf(pid_t pid,
                                                           const std::string& title) const {
    std::vector<unsigned long> windows;
    const auto out = Tool("xdotool search --onlyvisible --pid " + std::to_string(pid) +
                          " --name '^" + title + "'");
    if (!out) return windows;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) windows.push_back(std::stoul(line));
    return windows;
}

std::optional<WindowFrame> WindowManagerDisplay::FrameOf(unsigned long window) const {
    const std::string id = std::to_string(window);
    const auto extents = Tool("xprop -id " + id + " _NET_FRAME_EXTENTS");
    std::smatch m;
    static const std::regex four("= *([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+)");
    if (!extents || !std::regex_search(*extents, m, four)) return std::nullopt;
    WindowFrame f;
    // The property lists left, right, top, bottom: "= 1, 1, 20, 5" is a title bar of 20 above and
    // a border of 5 below.
    f.left = std::stoi(m[1]);
    f.right = std::stoi(m[2]);
    f.top = std::stoi(m[3]);
    f.bottom = std::stoi(m[4]);
    const auto info = Tool("xwininfo -id " + id);
    if (!info) return std::nullopt;
    const auto number = [&](const char* label, int* value) {
        // The minus sign matters for windows partly off the screen. Case matters too: "Width" must
        // not match the "Border width" line.
        const std::regex r(std::string(label) + ": *(-?[0-9]+)");
        std::smatch v;
        if (!std::regex_search(*info, v, r)) return false;
        *value = std::stoi(v[1]);
        return true;
    };
    if (!number("Absolute upper-left X", &f.clientX) ||
        !number("Absolute upper-left Y", &f.clientY) || !number("Width", &f.width) ||
        !number("Height", &f.height))
        return std::nullopt;
    // An unmapped window can still carry extents and a size, so its map state is checked as well.
    if (info->find("IsViewable") == std::string::npos) return std::nullopt;
    return f;
}

std::optional<WindowFrame> WindowManagerDisplay::Move(unsigned long window, int x, int y) const {
    // Serves only as a check that the window is framed before it is moved.
    const auto from = FrameOf(window);
    if (!from) return std::nullopt;
    // The window manager takes the request by the window's gravity: the frame or the client
    // area goes to x, y.
    if (!Tool("xdotool windowmove " + std::to_string(window) + " " + std::to_string(x) + " " +
              std::to_string(y)))
        return std::nullopt;
    std::optional<WindowFrame> now;
    const bool moved = WaitUntil(
        [&] {
            now = FrameOf(window);
            // Both coordinates must fit the same corner. For a move to 100,50 with extents left 1
            // and top 20, the client may end at 101,70 (frame at 100,50) or at 100,50 (frame at
            // 99,30).
            return now && ((now->frameX() == x && now->frameY() == y) ||
                           (now->clientX == x && now->clientY == y));
        },
        kWaitDeadline * 2);
    // After a timeout now may still hold the last position seen, so moved decides.
    return moved ? now : std::nullopt;
}

}  // namespace vq4test
