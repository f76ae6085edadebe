// Live plots over a cached picture: a new frame repaints only the live plots, anything else
// rebuilds the picture, and what the widget shows is what its picture shows.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <functional>
#include <vector>

#include "plot_test_support.h"
#include "support/wait.h"

namespace vq4::plot {
namespace {

using test::PlotFixtureBase;

class LiveLayer : public PlotFixtureBase, public ::testing::Test {
  protected:
    LiveLayer() {
        w.setGridVisible(true);
        const double fx[] = {-6, 6, 6, -6};
        const double fy[] = {2, 2, 12, 12};
        field = w.addPolygon(fx, fy, 0x00FF00, 0x004000);
        PlotStyle live;
        live.color = 0xFFFF00;
        live.lineWidth = 3;
        live.live = true;
        const double x[] = {-8, 0, 8};
        const double y[] = {4, 15, 4};
        contour = w.addXY(x, y, live);
        w.addCursor();
        w.show();
        (void)QTest::qWaitForWindowExposed(&w, vq4test::kWaitMs);
        settle();
    }
    quint64 settle() { return test::settlePaints(w); }
    // Runs a change and waits for the paint it causes.
    void paintAfter(const std::function<void()>& change) {
        const quint64 before = settle();
        change();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.framesPainted() > before; }, 30000));
        settle();
    }
    // The widget as painted on the screen (through its cache) against its picture.
    void expectShownAsPictured() {
        const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage pictured = w.picture().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), pictured.size());
        EXPECT_TRUE(shown == pictured);
    }

    int field = 0;
    int contour = 0;
};

// Records the region of every paint the widget gets.
class PaintRegions : public QObject {
  public:
    explicit PaintRegions(QWidget& w) { w.installEventFilter(this); }
    std::vector<QRegion> regions;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

TEST_F(LiveLayer, NewFramesRepaintOnlyTheLivePlots) {
    const quint64 staticBefore = w.staticLayerPaints();
    for (int frame = 0; frame < 5; ++frame) {
        paintAfter([&] {
            const double x[] = {-8, 0.5 * frame, 8};
            const double y[] = {4, 15 - frame, 4};
            w.setPlotData(contour, x, y);
        });
    }
    // The frame as the measurement display draws it: runs deleted and added anew.
    paintAfter([&] {
        w.deletePlot(contour);
        PlotStyle live;
        live.live = true;
        live.color = 0xFF0000;
        const double x[] = {-3, 3};
        const double y[] = {18, 18};
        contour = w.addXY(x, y, live);
    });
    paintAfter([&] { w.setCursorPosition(1, QPointF(1, 1)); });
    EXPECT_EQ(w.staticLayerPaints(), staticBefore);
    EXPECT_TRUE(near(QPointF(0, 18), 0xFF0000));

    // Anything else is in the picture: it is rebuilt once.
    paintAfter([&] { w.setPlotColor(field, 0x0000FF); });
    EXPECT_EQ(w.staticLayerPaints(), staticBefore + 1);
    paintAfter([&] { w.setAxisRanges(-20.0, 20.0, 0.0, 40.0); });
    EXPECT_EQ(w.staticLayerPaints(), staticBefore + 2);
}

TEST_F(LiveLayer, ALiveFramePaintsOnlyWhereItsPlotsWereAndAreAndLeavesNoTrail) {
    // A small contour far from the field, moved about: each frame repaints a part of the
    // widget, and the window's pixels (not a fresh rendering) always equal the picture.
    const QRect whole = w.rect();
    PaintRegions spy(w);
    const std::vector<QPointF> spots = {{-6, 3}, {5, 16}, {-7, 17}, {6, 2}};
    for (const QPointF& c : spots) {
        SCOPED_TRACE(c.x());
        spy.regions.clear();
        paintAfter([&] {
            const double x[] = {c.x() - 1, c.x(), c.x() + 1};
            const double y[] = {c.y(), c.y() + 1, c.y()};
            w.setPlotData(contour, x, y);
        });
        ASSERT_FALSE(spy.regions.empty());
        for (const QRegion& r : spy.regions) EXPECT_NE(r.boundingRect(), whole);
        const QImage shown =
            w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage pictured = w.picture().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), pictured.size());
        EXPECT_TRUE(shown == pictured);
    }
    // Deferred changes gather their parts: shown once, still without a trail.
    w.setAutoRefresh(false);
    const double x[] = {-2, 0, 2};
    const double y[] = {9, 10, 9};
    w.setPlotData(contour, x, y);
    w.setPlotData(contour, x, y);
    paintAfter([&] { w.setAutoRefresh(true); });
    const QImage shown =
        w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shown == w.picture().convertToFormat(QImage::Format_RGB32));
}

TEST_F(LiveLayer, AutomaticScalingFollowsTheLiveData) {
    w.setAxisScaling(Axis::X, AxisScaling::Auto);
    w.setAxisScaling(Axis::Y, AxisScaling::Auto);
    settle();
    const quint64 staticBefore = w.staticLayerPaints();
    paintAfter([&] {
        const double x[] = {-30, 0, 30};
        const double y[] = {4, 40, 4};
        w.setPlotData(contour, x, y);
    });
    // The ranges grew with the live plot: the grid, the labels and the field moved.
    EXPECT_EQ(w.staticLayerPaints(), staticBefore + 1);
    expectShownAsPictured();
}

TEST_F(LiveLayer, TheWidgetShowsWhatItsPictureShows) {
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"as built", [&] { w.update(); }},
        {"live data",
         [&] {
             const double x[] = {-9, -1, 9};
             const double y[] = {1, 19, 1};
             w.setPlotData(contour, x, y);
         }},
        {"cursor", [&] { w.setCursorPosition(1, QPointF(-2, 7)); }},
        {"static plot", [&] { w.setPlotColor(field, 0xFF00FF); }},
        {"live plot hidden", [&] { w.setPlotVisible(contour, false); }},
        {"resized", [&] { w.resize(360, 280); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        paintAfter(step.change);
        expectShownAsPictured();
    }
}

TEST_F(LiveLayer, LivePlotsLieAboveTheOthers) {
    // A field added after the contour still lies under it.
    paintAfter([&] {
        const double fx[] = {-9, 9, 9, -9};
        const double fy[] = {3, 3, 16, 16};
        w.addPolygon(fx, fy, 0x0000FF, 0x000080);
    });
    EXPECT_TRUE(near(QPointF(0, 15), 0xFFFF00));
}

}  // namespace
}  // namespace vq4::plot
