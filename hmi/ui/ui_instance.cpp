// One instance per user: an abstract local socket named after the program and the user. It
// vanishes with the process, so a crash leaves nothing stale behind.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <string>

#include "ui/ui_internal.h"
#include "ui/ui_panel.h"

using namespace vq4ui::detail;

namespace {

int g_serverFd = -1;
QSocketNotifier* g_notifier = nullptr;

socklen_t socketAddress(const char* name, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    const std::string id = "vq4-" + std::to_string(::getuid()) + "-" + name;
    const size_t n = std::min(id.size(), sizeof addr->sun_path - 2);
    // sun_path[0] = 0: the abstract namespace.
    std::memcpy(addr->sun_path + 1, id.data(), n);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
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

void acceptRequest() {
    const int fd = ::accept4(g_serverFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Only the same user's second start may raise the window.
    if (peerIsSameUser(fd)) activateMainWindow();
    ::close(fd);
}

}  // namespace

int uiCheckForDuplicateInstance(const char* name) {
    UI_GUARD();
    if (name == nullptr || *name == 0) return UI_ERR_ARGUMENT;
    sockaddr_un addr{};
    const socklen_t len = socketAddress(name, &addr);
    if (g_serverFd < 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return UI_ERR_RUNTIME;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, 4) == 0) {
            g_serverFd = fd;
            g_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, rt().app.data());
            QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier,
                             [] { acceptRequest(); });
            QObject::connect(rt().app.data(), &QObject::destroyed, [] {
                ::close(g_serverFd);
                g_serverFd = -1;
                g_notifier = nullptr;
            });
            return 0;
        }
        const int error = errno;
        ::close(fd);
        if (error != EADDRINUSE) return UI_ERR_RUNTIME;
    }
    // The name is taken: ask its holder to come to the front, if it is ours.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return UI_ERR_RUNTIME;
    int result = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && peerIsSameUser(fd)) {
        const char request = 'A';
        result = ::write(fd, &request, 1) == 1 ? 1 : UI_ERR_RUNTIME;
    } else {
        // Held by another user or gone meanwhile: no instance of ours.
        result = 0;
    }
    ::close(fd);
    return result;
}
