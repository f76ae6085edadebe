// One instance per user and desktop: an abstract local socket named after the program, the user
// and the display the program shows its windows on (a user's second desktop, another X display,
// is a session of its own). It vanishes with the process, so a crash leaves nothing stale behind.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/ui_internal.h"
#include "ui/ui_panel.h"
#include "ui/ui_runtime.h"

using namespace vq4ui::detail;

namespace {

// The display of the desktop the windows go to; empty without one (offscreen).
std::string desktop() {
    const QString platform = QGuiApplication::platformName();
    const char* variable = platform == "xcb"                ? "DISPLAY"
                           : platform.startsWith("wayland") ? "WAYLAND_DISPLAY"
                                                            : nullptr;
    const char* value = variable != nullptr ? std::getenv(variable) : nullptr;
    return value != nullptr ? value : "";
}

socklen_t socketAddress(const char* name, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::string id = "vq4-" + std::to_string(::getuid()) + "-" + name;
    if (const std::string d = desktop(); !d.empty()) id += "@" + d;
    const size_t n = std::min(id.size(), sizeof addr->sun_path - 2);
    // sun_path[0] = 0: the abstract namespace.
    std::memcpy(addr->sun_path + 1, id.data(), n);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

constexpr char kActivate = 'A';
// The answer of an instance that ends: the second start waits for its end instead of ending.
constexpr char kEnding = 'E';
// How long a second start waits for the first one to take its request.
constexpr int kAnswerWaitMs = 5000;

// Whether the peer is a process of this user; its process id into pid.
bool peerIsSameUser(int fd, pid_t* pid = nullptr) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid())
        return false;
    if (pid != nullptr) *pid = cred.pid;
    return true;
}

// Brings the program's main window (its first shown top-level panel) to the front.
void activateMainWindow() {
    for (auto& [handle, panel] : rt().panels) {
        if (panel->kind != UI_PANEL_TOP || panel->window.isNull() || !panel->window->isVisible())
            continue;
        QWidget* w = panel->window.data();
        if (w->isMinimized())
            w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        w->raise();
        w->activateWindow();
        return;
    }
}

// Reads the request of a second start once it has arrived, answers it and closes.
void serveRequest(int fd) {
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, rt().app.data());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd] {
        char request = 0;
        const ssize_t n = ::recv(fd, &request, 1, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n == 1 && request == kActivate) {
            // A program that ends does not come to the front only to vanish.
            const bool ending = rt().instanceEnding;
            if (!ending) activateMainWindow();
            // The asking side may have given up meanwhile: never a SIGPIPE for that.
            (void)::send(fd, ending ? &kEnding : &kActivate, 1, MSG_NOSIGNAL);
        }
        notifier->setEnabled(false);
        ::close(fd);
        notifier->deleteLater();
    });
}

void acceptRequest() {
    const int fd = ::accept4(rt().instanceFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Only the same user's second start may raise the window.
    if (!peerIsSameUser(fd)) {
        ::close(fd);
        return;
    }
    serveRequest(fd);
}

// Hands the request to the running instance and waits a while for it to be taken: 1 when it
// runs (it answered, or closed the connection unread), 2 when it ends (it said so, or took no
// request: a program busy with its end serves none).
int askToComeToTheFront(int fd) {
    if (::send(fd, &kActivate, 1, MSG_NOSIGNAL) != 1) return 1;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kAnswerWaitMs) <= 0) return 2;
    char answer = 0;
    return ::recv(fd, &answer, 1, 0) == 1 && answer == kEnding ? 2 : 1;
}

// Registers this process under the address: 0, or the errno of the failure (EADDRINUSE while
// another process holds it).
int holdName(const char* name, const sockaddr_un& addr, socklen_t len) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0 || ::listen(fd, 4) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    Runtime& r = rt();
    r.instanceFd = fd;
    r.instanceName = name;
    r.instanceEnding = false;
    r.instanceNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, r.app.data());
    QObject::connect(r.instanceNotifier, &QSocketNotifier::activated, r.instanceNotifier,
                     [] { acceptRequest(); });
    QObject::connect(r.app.data(), &QObject::destroyed, [] {
        Runtime& closing = rt();
        ::close(closing.instanceFd);
        closing.instanceFd = -1;
        closing.instanceNotifier = nullptr;
        closing.instanceName.clear();
    });
    return 0;
}

}  // namespace

int uiCheckForDuplicateInstance(const char* name, long* otherPid) {
    UI_GUARD();
    if (otherPid != nullptr) *otherPid = 0;
    if (name == nullptr || *name == 0) return UI_ERR_ARGUMENT;
    sockaddr_un addr{};
    const socklen_t len = socketAddress(name, &addr);
    Runtime& r = rt();
    if (r.instanceFd < 0) {
        const int error = holdName(name, addr, len);
        if (error == 0) return 0;
        if (error != EADDRINUSE) return UI_ERR_RUNTIME;
    }
    // The name is taken: ask its holder to come to the front, if it is ours.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return UI_ERR_RUNTIME;
    int result = 0;
    pid_t other = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && peerIsSameUser(fd, &other)) {
        result = askToComeToTheFront(fd);
        // Asked by the process that holds the name itself: it cannot end while it waits.
        if (r.instanceFd >= 0 && r.instanceName == name) result = 1;
        if (otherPid != nullptr) *otherPid = other;
    }
    // Otherwise held by another user or gone meanwhile: no instance of ours.
    ::close(fd);
    return result;
}

int uiWaitForInstanceEnd(const char* name, int timeoutMs) {
    UI_GUARD();
    if (name == nullptr || *name == 0) return UI_ERR_ARGUMENT;
    if (rt().instanceFd >= 0) return rt().instanceName == name ? 0 : UI_ERR_ARGUMENT;
    sockaddr_un addr{};
    const socklen_t len = socketAddress(name, &addr);
    // The name goes with the ending process's last descriptor; nothing tells of it but a try.
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    for (;;) {
        const int error = holdName(name, addr, len);
        if (error == 0) return 0;
        if (error != EADDRINUSE) return UI_ERR_RUNTIME;
        if (deadline.hasExpired()) return 1;
        // The splash keeps painting meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ::usleep(20000);
    }
}

void uiSetInstanceEnding(int ending) {
    if (vq4ui::detail::guard() != UI_OK) return;
    rt().instanceEnding = ending != 0;
}

bool uiHoldsInstance(const char* name) {
    const Runtime& r = rt();
    return name != nullptr && r.instanceFd >= 0 && r.instanceName == name;
}

void uiReleaseInstance() {
    if (vq4ui::detail::guard() != UI_OK) return;
    Runtime& r = rt();
    if (r.instanceFd < 0) return;
    delete r.instanceNotifier;
    r.instanceNotifier = nullptr;
    ::close(r.instanceFd);  // an abstract name goes with its last descriptor
    r.instanceFd = -1;
    r.instanceName.clear();
}
