/*
 * Mounts one graph control, wires four of its callbacks into a log and lets tests act on it in
 * axis units. The mouse helpers turn axis coordinates into pixels through the plot's current
 * ranges and size, so the same coordinates hit another pixel once the view has changed. Two free
 * functions look up contour radii and angles, and a timer-driven helper answers a modal box that
 * would otherwise block the test.
 */
#pragma once
// Shared parts of the graph control tests: a shown control of fixed size, a recorder of its
// events, mouse events in graph coordinates and a look-up of contour distances by angle.

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plot/plot_test_support.h"
#include "plot/plot_widget.h"
#include "support/box_text.h"
#include "vq4graph/tvq4graph.h"

namespace vq4graph::test {

struct Recorded {
    std::vector<std::string> actions;
    int selectedCount = 0;
    // NAN equals nothing, itself included, so a check on a position fails unless the callback has
    // run.
    double startX = NAN, startY = NAN, stopX = NAN, stopY = NAN;
    int startCount = 0, stopCount = 0, scrolls = 0, editEnds = 0;
};

// Bases are constructed before members, so ApplicationFirst is complete before the widget g is
// built.
class GraphFixture : private vq4::plot::test::ApplicationFirst {
  protected:
    GraphFixture() {
        g.resize(600, 500);
        g.show();
        // Applies the pending layout at once, so the plot has its size before a test computes the
        // first pixel.
        g.layout()->activate();
        g.OnViewerAction = [this](QObject*, std::string t) { rec.actions.push_back(t); };
        g.OnSelectedPA = [this](QObject*, std::string& name, TColor& color) {
            ++rec.selectedCount;
            name = areaName;
            color = areaColor;
        };
        g.OnStartValue = [this](QObject*, double& x, double& y) {
            rec.startX = x;
            rec.startY = y;
            ++rec.startCount;
        };
        g.OnStopValue = [this](QObject*, double& x, double& y) {
            rec.stopX = x;
            rec.stopY = y;
            ++rec.stopCount;
        };
    }

    vq4::plot::PlotWidget& plot() { return *g.graph(); }
    QPointF px(double x, double y) { return plot().graphToPixel(QPointF(x, y)); }

    void press(double x, double y, Qt::MouseButton b = Qt::LeftButton) {
        vq4::plot::test::sendMouse(plot(), QEvent::MouseButtonPress, px(x, y), b, b);
    }
    void dragTo(double x, double y) {
        // A Qt move event names no button of its own; the held button goes into the last argument.
        vq4::plot::test::sendMouse(plot(), QEvent::MouseMove, px(x, y), Qt::NoButton,
                                   Qt::LeftButton);
    }
    void hover(double x, double y) {
        vq4::plot::test::sendMouse(plot(), QEvent::MouseMove, px(x, y), Qt::NoButton, Qt::NoButton);
    }
    void release(double x, double y, Qt::MouseButton b = Qt::LeftButton) {
        vq4::plot::test::sendMouse(plot(), QEvent::MouseButtonRelease, px(x, y), b, Qt::NoButton);
    }
    void click(double x, double y) {
        hover(x, y);
        press(x, y);
        release(x, y);
    }

    // An unknown name and a plot without points both give an empty vector; ask findPlot for 0 to
    // tell them apart.
    std::vector<QPointF> data(const std::string& name) {
        const int h = plot().findPlot(QString::fromStdString(name));
        return h ? plot().plotData(h) : std::vector<QPointF>();
    }
    vq4::plot::PlotStyle style(const std::string& name) {
        return *plot().plotStyle(plot().findPlot(QString::fromStdString(name)));
    }
    vq4::plot::AxisRange xr() { return plot().axisRange(vq4::plot::Axis::X); }
    vq4::plot::AxisRange yr() { return plot().axisRange(vq4::plot::Axis::Y); }

    TVQ4Graph g;
    Recorded rec;
    std::string areaName = "PA1";
    TColor areaColor = 0x0000FF;  // red
};

// Radius of the distance whose polar angle is nearest to `polar` (degrees, 0..360).
inline double radiusAt(const ConArea& area, double polar) {
    double best = 1e9, r = NAN;
    for (uint32_t i = 0; i < area.GetDistanceCount(); ++i) {
        const auto& p = area.GetDistance(i).GetPoint();
        // The remainder takes the short way round: 359 against 1 gives 2, not 358.
        const double d = std::fabs(std::remainder(p.angle - polar, 360.0));
        if (d < best) {
            best = d;
            r = p.radius;
        }
    }
    return r;
}

inline double mapped(double x, double y) {
    const double a = ConArea::PolarPoint(ConArea::XYPoint(x, y)).angle;
    // Angles above 270 turn negative, 350 becoming -10, while 270 itself stays.
    return a > 270.0 ? a - 360.0 : a;
}

// Answers the next modal message box from inside its own loop and keeps its text.
class MessageCatcher {
  public:
    MessageCatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null for other dialogs and when no modal widget is open, so the timer
            // simply tries again.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = vq4test::BoxText(*box).toStdString();
                ++count;
                box->accept();
            }
        });
        timer_.start();
    }
    std::string text;
    int count = 0;

  private:
    QTimer timer_;
};

}  // namespace vq4graph::test
