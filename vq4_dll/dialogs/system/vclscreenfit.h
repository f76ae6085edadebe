#pragma once

// Keeps windows on the screen: a stored or default position and size is moved, and shrunk
// where it must be, so that the whole window with its frame lies in the screen's available
// area (without task bars and docks).

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

// `frame` moved (and made no larger than `available`) so that it lies inside `available`.
inline QRect vclFitRect(const QRect& frame, const QRect& available) {
    QRect r(frame.topLeft(), QSize(std::min(frame.width(), available.width()),
                                   std::min(frame.height(), available.height())));
    if (r.right() > available.right()) r.moveRight(available.right());
    if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
    if (r.left() < available.left()) r.moveLeft(available.left());
    if (r.top() < available.top()) r.moveTop(available.top());
    return r;
}

// Fits a top-level window into the available area of the screen under its centre (the primary
// screen when none is). Maximised, full-screen and minimised windows are left to the system.
inline void vclFitToScreen(QWidget* window) {
    if (window == nullptr || !window->isWindow()) return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QRect client = window->geometry();
    QScreen* screen = QGuiApplication::screenAt(client.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // Before the window system has framed the window the frame is the client area.
    const QRect frame = window->frameGeometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QRect fitted = vclFitRect(frame, screen->availableGeometry());
    if (fitted == frame) return;
    const QRect inner = fitted.marginsRemoved(margins);
    window->resize(inner.size().expandedTo(window->minimumSize()));
    window->move(fitted.topLeft());
}
