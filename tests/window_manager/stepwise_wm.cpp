// A small window manager for the tests (not a test itself): it frames a window in two steps, as a
// busy window manager appears to a program that looks at the wrong moment. First it puts the
// window into a frame of the final size, at the frame's top-left corner and without telling the
// frame's extents; only once the program has asked for its window to be placed (or after a few
// seconds) does it move the window to its place inside the frame and set _NET_FRAME_EXTENTS.
// Requests are taken by the window's gravity, with the frame the window has at that moment.
//   wm_stepwise            runs on $DISPLAY until SIGTERM
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;

// The frame around a client once it is complete: left, right, top (title bar), bottom.
constexpr int kLeft = 1, kRight = 1, kTop = 20, kBottom = 5;
// After the program's first request in the first step, the frame is completed this much later;
// without a request, this much after the window was mapped.
constexpr std::chrono::milliseconds kAfterRequest{1500};
constexpr std::chrono::milliseconds kWithoutRequest{4000};

volatile sig_atomic_t ended = 0;

void onTerm(int) {
    ended = 1;
}

struct Managed {
    Window frame = 0;
    bool complete = false;  // the second step is done
    bool staticGravity = false;
    Clock::time_point completeAt;
    bool requested = false;
};

Display* dpy = nullptr;
std::map<Window, Managed> managed;
Atom frameExtents, netSupported, netCheck, netWmName, utf8;

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

int left(const Managed& m) {
    return m.complete ? kLeft : 0;
}
int top(const Managed& m) {
    return m.complete ? kTop : 0;
}

// The client's place on the screen, told as the window manager tells it (a synthetic event).
void tellPlace(Window client) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, client, &a)) return;
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(dpy, client, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = client;
    e.xconfigure.window = client;
    e.xconfigure.x = x;
    e.xconfigure.y = y;
    e.xconfigure.width = a.width;
    e.xconfigure.height = a.height;
    e.xconfigure.border_width = 0;
    e.xconfigure.above = None;
    e.xconfigure.override_redirect = False;
    XSendEvent(dpy, client, False, StructureNotifyMask, &e);
}

bool hasStaticGravity(Window client) {
    XSizeHints hints{};
    long supplied = 0;
    return XGetWMNormalHints(dpy, client, &hints, &supplied) && (hints.flags & PWinGravity) &&
           hints.win_gravity == StaticGravity;
}

void manage(Window client) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, client, &a) || a.override_redirect) {
        XMapWindow(dpy, client);
        return;
    }
    Managed m;
    m.staticGravity = hasStaticGravity(client);
    // Step one: the frame at its final size, the client in its corner, no extents yet.
    const int frameX = m.staticGravity ? a.x - kLeft : a.x;
    const int frameY = m.staticGravity ? a.y - kTop : a.y;
    m.frame = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), frameX, frameY,
                                  a.width + kLeft + kRight, a.height + kTop + kBottom, 0, 0,
                                  0x808080);
    XSelectInput(dpy, m.frame, SubstructureRedirectMask | SubstructureNotifyMask);
    XAddToSaveSet(dpy, client);
    XSetWindowBorderWidth(dpy, client, 0);
    XReparentWindow(dpy, client, m.frame, 0, 0);
    XMapWindow(dpy, client);
    XMapWindow(dpy, m.frame);
    m.completeAt = Clock::now() + kWithoutRequest;
    managed[client] = m;
    XSync(dpy, False);
    tellPlace(client);
}

// Step two: the client moves to its place inside the frame and the extents are told; a client
// of static gravity keeps its place on the screen, the frame moves around it.
void complete(Window client, Managed& m) {
    m.complete = true;
    XWindowAttributes fa, ca;
    if (!XGetWindowAttributes(dpy, m.frame, &fa) || !XGetWindowAttributes(dpy, client, &ca))
        return;
    const int clientX = fa.x + ca.x, clientY = fa.y + ca.y;
    if (m.staticGravity)
        XMoveWindow(dpy, m.frame, clientX - kLeft, clientY - kTop);
    XMoveWindow(dpy, client, kLeft, kTop);
    const long extents[4] = {kLeft, kRight, kTop, kBottom};
    XChangeProperty(dpy, client, frameExtents, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
    XSync(dpy, False);
    tellPlace(client);
}

void configure(const XConfigureRequestEvent& r) {
    auto it = managed.find(r.window);
    if (it == managed.end()) {
        XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
        XConfigureWindow(dpy, r.window, r.value_mask, &c);
        return;
    }
    Managed& m = it->second;
    XWindowAttributes fa, ca;
    if (!XGetWindowAttributes(dpy, m.frame, &fa) || !XGetWindowAttributes(dpy, r.window, &ca))
        return;
    int frameX = fa.x, frameY = fa.y;
    if (r.value_mask & CWX) frameX = m.staticGravity ? r.x - left(m) : r.x;
    if (r.value_mask & CWY) frameY = m.staticGravity ? r.y - top(m) : r.y;
    const int width = (r.value_mask & CWWidth) ? r.width : ca.width;
    const int height = (r.value_mask & CWHeight) ? r.height : ca.height;
    XMoveResizeWindow(dpy, m.frame, frameX, frameY, width + kLeft + kRight,
                      height + kTop + kBottom);
    XResizeWindow(dpy, r.window, width, height);
    if (!m.complete && !m.requested) {
        m.requested = true;
        m.completeAt = Clock::now() + kAfterRequest;
    }
    XSync(dpy, False);
    tellPlace(r.window);
}

void unmanage(Window client, bool destroyed) {
    auto it = managed.find(client);
    if (it == managed.end()) return;
    if (!destroyed) {
        XWindowAttributes fa;
        if (XGetWindowAttributes(dpy, it->second.frame, &fa))
            XReparentWindow(dpy, client, DefaultRootWindow(dpy), fa.x + left(it->second),
                            fa.y + top(it->second));
        XRemoveFromSaveSet(dpy, client);
    }
    XDestroyWindow(dpy, it->second.frame);
    managed.erase(it);
}

void announce() {
    const Window root = DefaultRootWindow(dpy);
    const Window check = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
    XChangeProperty(dpy, root, netCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(dpy, check, netCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    const char name[] = "wm_stepwise";
    XChangeProperty(dpy, check, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof(name) - 1);
    const Atom supported[] = {netSupported, netCheck, frameExtents};
    XChangeProperty(dpy, root, netSupported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 3);
}

}  // namespace

int main() {
    dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "wm_stepwise: no display\n");
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    XSetErrorHandler(ignoreErrors);
    frameExtents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    netSupported = XInternAtom(dpy, "_NET_SUPPORTED", False);
    netCheck = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask);
    announce();
    XSync(dpy, False);
    const int fd = ConnectionNumber(dpy);
    while (!ended) {
        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            switch (e.type) {
                case MapRequest:
                    if (managed.count(e.xmaprequest.window) == 0) manage(e.xmaprequest.window);
                    break;
                case ConfigureRequest:
                    configure(e.xconfigurerequest);
                    break;
                case UnmapNotify:
                    if (e.xunmap.event != DefaultRootWindow(dpy) &&
                        managed.count(e.xunmap.window) > 0)
                        unmanage(e.xunmap.window, false);
                    break;
                case DestroyNotify:
                    unmanage(e.xdestroywindow.window, true);
                    break;
                default:
                    break;
            }
        }
        const auto now = Clock::now();
        for (auto& [client, m] : managed)
            if (!m.complete && now >= m.completeAt) complete(client, m);
        XFlush(dpy);
        fd_set in;
        FD_ZERO(&in);
        FD_SET(fd, &in);
        timeval wait{0, 20000};
        select(fd + 1, &in, nullptr, nullptr, &wait);
    }
    XCloseDisplay(dpy);
    return 0;
}
