#pragma once
// Shared helpers of the plot widget tests: one application object, pixel reads and
// synthetic mouse events.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "plot/plot_types.h"
#include "plot/plot_widget.h"

namespace vq4::plot::test {

inline void ensureApplication() {
    if (QApplication::instance()) return;
    // Offscreen unless a platform is chosen on purpose (xvfb-run with QT_QPA_PLATFORM=xcb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "plot_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics are gone by the time static objects die.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

inline Rgb pixelAt(const QImage& image, QPointF p) {
    return QColor(image.pixel(QPoint(int(std::floor(p.x())), int(std::floor(p.y()))))).rgb() &
           0xFFFFFF;
}

// True when the colour appears within `radius` pixels of p (one-pixel lines may land on
// either side of a fractional coordinate).
inline bool colourNear(const QImage& image, QPointF p, Rgb colour, int radius = 1) {
    const int cx = int(std::floor(p.x()));
    const int cy = int(std::floor(p.y()));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (image.valid(x, y) && (QColor(image.pixel(x, y)).rgb() & 0xFFFFFF) == colour)
                return true;
    return false;
}

// Sends a mouse event straight to the widget; `buttons` is the state after the event.
inline void sendMouse(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent ev(type, pos, w.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &ev);
}

inline void drag(QWidget& w, QPointF from, QPointF to, int steps = 4) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        const QPointF p = from + (to - from) * (double(i) / steps);
        sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Waits until no paint is pending (no new frame within 60 ms); returns the frame count then.
inline quint64 settlePaints(const PlotWidget& w) {
    quint64 last = w.framesPainted();
    while (QTest::qWaitFor([&] { return w.framesPainted() != last; }, 60)) last = w.framesPainted();
    return last;
}

struct ApplicationFirst {
    ApplicationFirst() { ensureApplication(); }
};

// A widget of fixed size with a plain black plot area and no grid, so pixels tell plots.
class PlotFixtureBase : private ApplicationFirst {
  protected:
    PlotFixtureBase() {
        w.resize(400, 300);
        w.setGridVisible(false);
        w.setPlotAreaColor(0x000000);
        w.setAxisRanges(-10.0, 10.0, 0.0, 20.0);
    }
    QImage shot() const { return w.picture(); }
    Rgb at(QPointF graph) const { return pixelAt(shot(), w.graphToPixel(graph)); }
    bool near(QPointF graph, Rgb colour) const {
        return colourNear(shot(), w.graphToPixel(graph), colour);
    }

    PlotWidget w;
};

}  // namespace vq4::plot::test
