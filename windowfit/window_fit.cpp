#include "windowfit/window_fit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

namespace vq4fit {

namespace {

// On the application: the last frame the window system drew around a window of the program,
// the best guess for the next window before it is framed.
constexpr const char* kKnownFrame = "vq4-known-frame";
// On a window not yet framed: where its frame's corner was put, and where moveFrame was asked
// to put it (the fit may have moved it from there, by a frame it could only estimate).
constexpr const char* kPlacedFrame = "vq4-placed-frame";
constexpr const char* kWishedFrame = "vq4-wished-frame";
constexpr const char* kWatchName = "vq4-frame-watch";

bool decorated(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return !(window->windowFlags() & Qt::FramelessWindowHint) && type != Qt::Popup &&
           type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// Under X, the frame's extents as the window manager told them (_NET_FRAME_EXTENTS), where it
// tells them: nothing (not framed) until it has. What Qt reports before is a guess from the
// windows around the client, which a window manager still at work on the frame has not put in
// place yet: a window placed by it lands off by the frame. Nothing known where the window
// manager tells no extents, or not under X.
std::optional<QMargins> toldExtents(const QWindow* handle) {
    auto* x11 = qGuiApp != nullptr
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return std::nullopt;
    struct Atoms {
        xcb_connection_t* connection = nullptr;
        xcb_atom_t supported = XCB_ATOM_NONE;
        xcb_atom_t extents = XCB_ATOM_NONE;
    };
    static Atoms atoms;
    if (atoms.connection != connection) {
        const auto intern = [connection](const char* name) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name),
                nullptr);
            const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return atom;
        };
        atoms = {connection, intern("_NET_SUPPORTED"), intern("_NET_FRAME_EXTENTS")};
    }
    if (atoms.supported == XCB_ATOM_NONE || atoms.extents == XCB_ATOM_NONE) return std::nullopt;
    const auto property = [connection](xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                       uint32_t longs) {
        std::vector<uint32_t> values;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, name, type, 0, longs), nullptr);
        if (reply != nullptr && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        return values;
    };
    const std::vector<uint32_t> told =
        property(xcb_window_t(handle->winId()), atoms.extents, XCB_ATOM_CARDINAL, 4);
    // Told as left, right, top, bottom.
    if (told.size() == 4) return QMargins(int(told[0]), int(told[2]), int(told[1]), int(told[3]));
    // Not told yet: not framed yet where the window manager tells extents at all.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) return std::nullopt;
    const std::vector<uint32_t> supported =
        property(screen->root, atoms.supported, XCB_ATOM_ATOM, 4096);
    if (std::find(supported.begin(), supported.end(), atoms.extents) == supported.end())
        return std::nullopt;
    return QMargins();
}

// What the window system reports of the frame; nothing before it has framed the window. Asked of
// the native window: the widget's own copy is renewed only when the window moves or is resized,
// which may come before the window system has said how large the frame is.
QMargins reportedMargins(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (handle == nullptr || handle->handle() == nullptr) return QMargins();
    if (const std::optional<QMargins> told = toldExtents(handle)) return *told;
    return handle->frameMargins();
}

QPoint placed(const QWidget* window, bool* isPlaced, const char* which = kPlacedFrame) {
    const QVariant v = window->property(which);
    *isPlaced = v.isValid();
    return v.toPoint();
}

// Puts the frame's corner at topLeft with the frame as far as it is known.
void place(QWidget* window, QPoint topLeft) {
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        // Not yet made: Qt hands the window system the frame's corner, and the window system
        // puts the frame there when it frames the window.
        window->setProperty(kPlacedFrame, topLeft);
        window->move(topLeft);
        return;
    }
    // Made: the client area is placed, with room for the frame as far as it is known; the watch
    // corrects the place once the frame is known.
    if (!isFramed(window)) window->setProperty(kPlacedFrame, topLeft);
    const QMargins margins = frameMargins(window);
    window->setGeometry(QRect(topLeft + QPoint(margins.left(), margins.top()), window->size()));
}

// Fits the window again once the window system has framed it: the frame is then known, and a
// frame placed with moveFrame is put exactly where it was meant to be. The frame's size comes
// in its own time, apart from the window's moves: it is looked for at every move and resize and
// on a short beat, for a generous while. Once framed, the window is held to its place until the
// window system has told where it put the framed window: that word may come after the frame's.
class FrameWatch : public QObject {
  public:
    explicit FrameWatch(QWidget* window)
        : QObject(window), window_(window), framedAlready_(isFramed(window)) {
        setObjectName(kWatchName);
        window->installEventFilter(this);
        QObject::connect(&beat_, &QTimer::timeout, this, [this] { look(); });
        beat_.start(50);
        since_.start();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Expose:
                // The window system's word on the framed window.
                if (framed_.isValid()) heard_ = true;
                // After the event's own handling: the geometry is the new one then.
                QTimer::singleShot(0, this, [this] { look(); });
                break;
            case QEvent::Hide:
                // Shown again, the window gets a watch of its own.
                finish();
                break;
            default:
                break;
        }
        return false;
    }

    void look() {
        if (done_) return;
        if (isFramed(window_)) {
            if (!framed_.isValid()) framed_.start();
            // Done once the window system has told where the framed window is and it is there
            // (a window framed before it was watched is known there at once); the operator may
            // move it from then on.
            if ((settle() && (heard_ || framedAlready_)) || framed_.elapsed() > kSettleMs)
                finish();
        } else if (since_.elapsed() > kPatienceMs) {
            // A window system that draws no frame: the window is fitted as it stands.
            settle();
            finish();
        }
    }

  private:
    static constexpr qint64 kPatienceMs = 60000;
    static constexpr qint64 kSettleMs = 2000;

    // Where the frame was meant to go, fitted to the screen with the frame it got; whether it
    // was there already.
    bool settle() {
        if (!window_->isVisible()) return true;
        window_->setProperty(kPlacedFrame, QVariant());
        const QRect before = frameGeometry(window_);
        bool wished = false;
        const QPoint corner = placed(window_, &wished, kWishedFrame);
        if (wished) {
            const QRect frame = frameGeometry(window_);
            const QRect meant(corner, frame.size());
            QScreen* screen = QGuiApplication::screenAt(meant.center());
            if (screen == nullptr) screen = QGuiApplication::primaryScreen();
            const QPoint target =
                screen != nullptr ? fitRect(meant, screen->availableGeometry()).topLeft() : corner;
            if (target != frame.topLeft()) place(window_, target);
        }
        fitToScreen(window_);
        return frameGeometry(window_) == before;
    }

    void finish() {
        if (done_) return;
        done_ = true;
        setObjectName(QString());
        beat_.stop();
        window_->removeEventFilter(this);
        window_->setProperty(kPlacedFrame, QVariant());
        window_->setProperty(kWishedFrame, QVariant());
        deleteLater();
    }

    QWidget* window_;
    QTimer beat_;
    QElapsedTimer since_;
    QElapsedTimer framed_;
    bool heard_ = false;
    const bool framedAlready_;
    bool done_ = false;
};

}  // namespace

QRect fitRect(const QRect& frame, const QRect& available) {
    const QSize size = frame.size().boundedTo(available.size());
    return QRect(
        QPoint(std::clamp(frame.left(), available.left(), available.right() + 1 - size.width()),
               std::clamp(frame.top(), available.top(), available.bottom() + 1 - size.height())),
        size);
}

bool isFramed(const QWidget* window) {
    return window != nullptr && window->isWindow() && decorated(window) &&
           !reportedMargins(window).isNull();
}

QMargins frameMargins(const QWidget* window) {
    if (window == nullptr || !window->isWindow() || !decorated(window)) return QMargins();
    const QMargins real = reportedMargins(window);
    QCoreApplication* app = QCoreApplication::instance();
    if (!real.isNull()) {
        if (app != nullptr) app->setProperty(kKnownFrame, QVariant::fromValue(real));
        return real;
    }
    if (app != nullptr) {
        const QVariant known = app->property(kKnownFrame);
        if (known.isValid()) return known.value<QMargins>();
    }
    const int border = std::max(window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth), 4);
    const int title = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                               2 * window->fontMetrics().height());
    return QMargins(border, title + border, border, border);
}

QRect frameGeometry(const QWidget* window) {
    if (window == nullptr) return QRect();
    const QMargins margins = frameMargins(window);
    const QRect client = window->geometry();
    if (!isFramed(window)) {
        bool isPlaced = false;
        const QPoint corner = placed(window, &isPlaced);
        if (isPlaced) return QRect(corner, client.size().grownBy(margins));
    }
    return client.marginsAdded(margins);
}

void moveFrame(QWidget* window, QPoint topLeft) {
    if (window == nullptr || !window->isWindow()) return;
    window->setProperty(kWishedFrame, topLeft);
    place(window, topLeft);
}

void dropPlacement(QWidget* window) {
    if (window == nullptr) return;
    window->setProperty(kPlacedFrame, QVariant());
    window->setProperty(kWishedFrame, QVariant());
}

void fitToScreen(QWidget* window) {
    if (window == nullptr || !window->isWindow()) return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    bool isPlaced = false;
    placed(window, &isPlaced);
    // Before the window is framed its frame's corner is known only when it was placed here.
    const bool located = isPlaced || isFramed(window);
    const QRect frame = frameGeometry(window);
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect fitted = fitRect(frame, screen->availableGeometry());
    if (!located) fitted.moveTopLeft(frame.topLeft());
    if (fitted == frame) return;
    const QMargins margins = frameMargins(window);
    if (fitted.size() != frame.size())
        window->resize(fitted.marginsRemoved(margins).size().expandedTo(window->minimumSize()));
    if (located && fitted.topLeft() != frame.topLeft()) place(window, fitted.topLeft());
}

void keepOnScreen(QWidget* window) {
    if (window == nullptr || !window->isWindow()) return;
    fitToScreen(window);
    if (!decorated(window)) {
        window->setProperty(kPlacedFrame, QVariant());
        window->setProperty(kWishedFrame, QVariant());
        return;
    }
    // A window framed already that was placed here is watched too: where the window system put
    // it is known only from its word.
    const bool wished = window->property(kWishedFrame).isValid();
    if (isFramed(window) && !wished) {
        window->setProperty(kPlacedFrame, QVariant());
        return;
    }
    if (window->findChild<QObject*>(kWatchName, Qt::FindDirectChildrenOnly) == nullptr)
        (new FrameWatch(window))->look();
}

}  // namespace vq4fit
