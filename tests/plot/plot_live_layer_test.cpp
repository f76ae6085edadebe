// Live plots over a cached picture: a new frame repaints only the live plots, anything else
// rebuilds the picture, and what the widget shows is what its picture shows.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "plot/plot_scene.h"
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
    // (Frame 0 would be the contour as built: it changes no pixel and paints nothing.)
    for (int frame = 1; frame <= 5; ++frame) {
        paintAfter([&] {
            const double x[] = {-8, 0.5 * frame, 8};
            const double y[] = {4, 15.0 - frame, 4};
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

// The pixels of the widget as it shows them, against a fresh rendering of the same scene.
// (Apart from `hidden`, where a child widget shows instead.)
bool shownIsPictured(PlotWidget& w, const QRect& hidden = QRect()) {
    QImage shown =
        w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QImage pictured = w.picture().convertToFormat(QImage::Format_RGB32);
    for (QImage* image : {&shown, &pictured}) {
        QPainter p(image);
        p.fillRect(hidden, Qt::black);
    }
    return shown == pictured;
}

int area(const QRegion& r) {
    int sum = 0;
    for (const QRect& rect : r) sum += rect.width() * rect.height();
    return sum;
}

// A room as a scan sees it: 200 points around the scanner.
std::vector<QPointF> room() {
    std::vector<QPointF> pts;
    for (int i = 0; i < 200; ++i) {
        const double a = 2 * M_PI * i / 200.0;
        pts.emplace_back(8 * std::cos(a), 10 + 8 * std::sin(a));
    }
    return pts;
}

TEST_F(LiveLayer, AFrameRepaintsOnlyWhereItsPixelsChange) {
    std::vector<QPointF> pts = room();
    paintAfter([&] { w.setPlotData(contour, pts); });
    const QRect bounds = w.picture().rect();
    PaintRegions spy(w);
    // Someone walks past: six points of one side come closer.
    for (int i = 40; i < 46; ++i) pts[size_t(i)] *= 0.8;
    paintAfter([&] { w.setPlotData(contour, pts); });
    ASSERT_FALSE(spy.regions.empty());
    int painted = 0;
    for (const QRegion& r : spy.regions) painted += area(r);
    // The contour's bounds are most of the widget; the change is a few tiles.
    EXPECT_LT(painted, bounds.width() * bounds.height() / 8);
    EXPECT_TRUE(shownIsPictured(w));

    // The same frame again changes no pixel: nothing is painted.
    spy.regions.clear();
    const quint64 before = settle();
    w.setPlotData(contour, pts);
    EXPECT_EQ(settle(), before);
    EXPECT_TRUE(spy.regions.empty());
    EXPECT_TRUE(shownIsPictured(w));
}

TEST_F(LiveLayer, ALongSegmentRepaintsTheTilesAlongItNotItsBounds) {
    // The edge of a shadow: from someone near the scanner out to the wall behind.
    std::vector<QPointF> pts = {{-9, 1}, {9, 19}, {9.5, 19}};
    paintAfter([&] { w.setPlotData(contour, pts); });
    const QRectF bounds(w.graphToPixel(pts[0]), w.graphToPixel(pts[1]));
    PaintRegions spy(w);
    pts[0] = QPointF(-9, 1.4);
    paintAfter([&] { w.setPlotData(contour, pts); });
    ASSERT_FALSE(spy.regions.empty());
    int painted = 0;
    for (const QRegion& r : spy.regions) painted += area(r);
    EXPECT_LT(painted, int(std::abs(bounds.width() * bounds.height())) / 2);
    EXPECT_TRUE(shownIsPictured(w));
}

TEST_F(LiveLayer, ASegmentMovedWithinTheSameTilesIsRepainted) {
    // A segment a little longer than a tile, across a boundary between tiles: it is looked at
    // in pieces that each reach the same tiles. Moved by a pixel or two it stays within them,
    // and still its old pixels go and its new ones come.
    constexpr int kTile = detail::kLiveTile;
    const QPoint centre = w.plotArea().center();
    const double bx = (centre.x() / kTile) * kTile;
    const double by = (centre.y() / kTile) * kTile;
    const double half = kTile * 0.625;
    struct Case {
        const char* what;
        QPointF from;
        QPointF to;
        QPointF step;
    };
    const Case cases[] = {
        {"across a row boundary", {bx + 10, by - half}, {bx + 10, by + half}, {2, 0}},
        {"across a column boundary", {bx - half, by + 10}, {bx + half, by + 10}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const std::vector<QPointF> pts = {w.pixelToGraph(c.from + c.step * k),
                                              w.pixelToGraph(c.to + c.step * k)};
            paintAfter([&] { w.setPlotData(contour, pts); });
            ASSERT_TRUE(shownIsPictured(w));
        }
    }
}

TEST_F(LiveLayer, FramesOfEveryStyleShowWhatAFreshPictureShows) {
    // Frames as the measurement display draws them (runs deleted and added anew), with a
    // contour that crosses itself, repeats points and has gaps; each frame moves a part of it.
    struct Case {
        const char* what;
        int width;
        LineStyle line;
        PointStyle marker;
        bool antialias;
    };
    const Case cases[] = {
        {"thin line", 1, LineStyle::Solid, PointStyle::None, false},
        {"wide line", 4, LineStyle::Solid, PointStyle::None, false},
        {"wide line with markers", 3, LineStyle::Solid, PointStyle::SolidSquare, false},
        {"markers only", 1, LineStyle::None, PointStyle::Cross, false},
        {"dashed (repainted within its bounds)", 2, LineStyle::Dash, PointStyle::None, false},
        {"antialiased wide line", 4, LineStyle::Solid, PointStyle::EmptyCircle, true},
        {"antialiased thin line", 1, LineStyle::Solid, PointStyle::None, true},
    };
    const double gap = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.setAntialiasing(c.antialias);
        std::vector<int> runs = {contour};
        for (int frame = 0; frame < 6; ++frame) {
            std::vector<QPointF> pts = room();
            // A figure eight through the middle, a repeated point and a gap.
            for (int i = 0; i < 30; ++i)
                pts[size_t(100 + i)] = QPointF(-6 + 0.4 * i, 10 + 3 * std::sin(i * 0.5));
            pts[70] = pts[71] = pts[72];
            pts[150] = QPointF(gap, gap);
            const int moved = 20 + 25 * frame;
            for (int i = moved; i < moved + 8; ++i) pts[size_t(i)] *= 0.7 + 0.04 * frame;
            paintAfter([&] {
                PlotWidget::Batch batch(w);
                for (int h : runs) w.deletePlot(h);
                runs.clear();
                const int cuts[] = {0, 60, 61 + frame * 3, 200};
                for (int k = 0; k + 1 < 4; ++k) {
                    PlotStyle st;
                    st.live = true;
                    st.color = k % 2 ? 0xFF0000 : 0xFFFF00;
                    st.lineWidth = c.width;
                    st.lineStyle = c.line;
                    st.pointStyle = c.marker;
                    const auto first = size_t(cuts[k]);
                    const auto count = size_t(std::min(cuts[k + 1] + 1, 200) - cuts[k]);
                    runs.push_back(
                        w.addXY(std::span<const QPointF>(pts).subspan(first, count), st));
                }
            });
            ASSERT_TRUE(shownIsPictured(w)) << "frame " << frame;
        }
        contour = runs.front();
        for (size_t k = 1; k < runs.size(); ++k) w.deletePlot(runs[k]);
    }
}

TEST_F(LiveLayer, RunsOfEqualLengthAndGapsWhereTheRunBeforeEndedAreEachShown) {
    // The live runs of a frame are worked out together: each run's ends and gaps are its own,
    // whatever the counts of the runs before it (runs of equal length, a gap at the index
    // where the run before ended).
    const double gap = std::numeric_limits<double>::quiet_NaN();
    std::vector<int> runs = {contour};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        std::vector<QPointF> pts = room();
        for (int i = 40 + 30 * frame; i < 50 + 30 * frame; ++i) pts[size_t(i)] *= 0.8;
        paintAfter([&] {
            PlotWidget::Batch batch(w);
            for (int h : runs) w.deletePlot(h);
            runs.clear();
            // 30 points; 60 with a gap at 30 (runs of 30 and 29); 59; the rest.
            const int lengths[] = {30, 60, 59, 54};
            size_t first = 0;
            for (int k = 0; k < 4; ++k) {
                PlotStyle st;
                st.live = true;
                st.color = k % 2 ? 0xFF0000 : 0xFFFF00;
                st.lineWidth = 3;
                std::vector<QPointF> run(pts.begin() + first, pts.begin() + first + lengths[k]);
                if (k == 1) run[30] = QPointF(gap, gap);
                runs.push_back(w.addXY(run, st));
                first += size_t(lengths[k]) - 1;  // neighbouring runs share their boundary point
            }
        });
        ASSERT_TRUE(shownIsPictured(w));
    }
}

TEST_F(LiveLayer, TilesUnderAChildWidgetAreNotRepaintedForNothing) {
    // A button lies on the graph over a part of the contour (the graph's pan buttons); it
    // fills its background, so the graph's paints leave out what it covers.
    std::vector<QPointF> pts = room();
    QPushButton button(&w);
    button.setAutoFillBackground(true);
    button.setGeometry(
        QRect(w.graphToPixel(QPointF(7, 10)).toPoint() - QPoint(10, 10), QSize(37, 23)));
    button.show();
    paintAfter([&] { w.setPlotData(contour, pts); });
    pts[50] *= 0.9;
    paintAfter([&] { w.setPlotData(contour, pts); });
    // A change far from the button: only its own tiles, not those the button half covers.
    PaintRegions spy(w);
    pts[150] *= 0.9;
    paintAfter([&] { w.setPlotData(contour, pts); });
    ASSERT_FALSE(spy.regions.empty());
    for (const QRegion& r : spy.regions)
        EXPECT_FALSE(r.intersects(button.geometry().adjusted(-40, -40, 40, 40)));
    EXPECT_TRUE(shownIsPictured(w, button.geometry()));
}

TEST_F(LiveLayer, FramesPaintedInPartsShowWhatTheWholeWidgetRepaintedShows) {
    // The changed tiles are copied from the picture rectangle by rectangle: around children
    // lying on the graph, opaque ones (left out of the paint) and see-through ones (painted
    // over after it), the window shows after each frame what a repaint of the whole widget
    // and its children shows.
    struct Case {
        const char* what;
        bool opaqueButton;
        bool seeThroughLabel;
    };
    const Case cases[] = {
        {"no children", false, false},
        {"opaque button", true, false},
        {"see-through label", false, true},
        {"both", true, true},
    };
    const auto window = [&] {
        return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton button("+", &w);
        button.setAutoFillBackground(true);
        button.setGeometry(
            QRect(w.graphToPixel(QPointF(7, 10)).toPoint() - QPoint(12, 12), QSize(37, 23)));
        button.setVisible(c.opaqueButton);
        QLabel label("label", &w);
        label.setGeometry(
            QRect(w.graphToPixel(QPointF(-5, 17)).toPoint() - QPoint(20, 8), QSize(60, 20)));
        label.setVisible(c.seeThroughLabel);
        paintAfter([&] { w.update(); });
        for (int frame = 1; frame <= 4; ++frame) {
            SCOPED_TRACE(frame);
            std::vector<QPointF> pts = room();
            for (size_t i = 0; i < pts.size(); ++i)
                pts[i] = QPointF(0, 10) +
                         (pts[i] - QPointF(0, 10)) * (1.0 + 0.08 * std::sin(double(i * frame)));
            paintAfter([&] { w.setPlotData(contour, pts); });
            const QImage inParts = window();
            paintAfter([&] { w.update(); });
            ASSERT_TRUE(inParts == window());
        }
        EXPECT_TRUE(shownIsPictured(w, c.opaqueButton || c.seeThroughLabel
                                           ? button.geometry().united(label.geometry())
                                           : QRect()));
        if (!c.opaqueButton && !c.seeThroughLabel) continue;
        // Uncovered, what the children hid is painted from the picture too.
        paintAfter([&] {
            button.hide();
            label.hide();
        });
        EXPECT_TRUE(shownIsPictured(w));
    }
}

TEST_F(LiveLayer, ACursorInTheRepaintedTilesIsPaintedAgainInEveryCrossHair) {
    // A frame repaints the tiles its contour changed; a cursor lying in them is painted over
    // the picture again there, whatever its cross, and one elsewhere keeps its pixels.
    const CrossHair crosses[] = {CrossHair::ShortCross, CrossHair::VerticalLine,
                                 CrossHair::HorizontalLine, CrossHair::None};
    // The frames move the contour's right side within the tiles left of a tile boundary.
    // A cursor just right of that boundary reaches across it with its arms only (its centre
    // and marker lie in a tile the frames leave alone); others lie on the contour and far off.
    paintAfter([&] { w.setAxisRanges(-20.0, 20.0, -10.0, 30.0); });
    constexpr int kTile = detail::kLiveTile;
    const QPointF right = w.graphToPixel(QPointF(8.8, 10));
    const int boundary = (int(right.x()) + 4 + kTile - 1) / kTile * kTile;
    const QPointF places[] = {w.pixelToGraph(QPointF(boundary + 8.5, right.y())),
                              QPointF(0, 18), QPointF(-9.5, 1.0)};
    const auto window = [&] {
        return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (CrossHair cross : crosses) {
        for (QPointF place : places) {
            SCOPED_TRACE(testing::Message() << "cross " << int(cross) << " at " << place.x()
                                            << ", " << place.y());
            paintAfter([&] {
                w.setCursorCrossHair(1, cross);
                w.setCursorPointStyle(1, PointStyle::SolidSquare);
                w.setCursorPosition(1, place);
            });
            for (int frame = 1; frame <= 2; ++frame) {
                SCOPED_TRACE(frame);
                std::vector<QPointF> pts = room();
                for (size_t i = 0; i < pts.size(); ++i)
                    pts[i] = QPointF(0, 10) + (pts[i] - QPointF(0, 10)) *
                                                  (1.0 + 0.1 * std::sin(double(i + frame)));
                paintAfter([&] { w.setPlotData(contour, pts); });
                const QImage inParts = window();
                paintAfter([&] { w.update(); });
                ASSERT_TRUE(inParts == window());
            }
        }
    }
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

// Frames are laid out with what the widget keeps of its font and size; a font or a size
// changed between frames is laid out anew, the live plots as the rest, as a widget that never
// drew a frame lays it out.
TEST_F(LiveLayer, AFontOrSizeChangedBetweenFramesIsLaidOutAnew) {
    QFont larger = w.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.8);
    QFont smaller = w.font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.7);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"larger font", [&] { w.setFont(larger); }},
        {"smaller size", [&] { w.resize(330, 250); }},
        {"smaller font", [&] { w.setFont(smaller); }},
        {"larger size", [&] { w.resize(420, 320); }},
    };
    int frame = 0;
    const auto nextFrame = [&] {
        ++frame;
        const double x[] = {-8, 0.3 * (frame % 7), 8};
        const double y[] = {4, 15.0 - frame % 5, 4};
        w.setPlotData(contour, x, y);
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        paintAfter(nextFrame);
        paintAfter(nextFrame);
        ASSERT_TRUE(shownIsPictured(w));
        const QRect before = w.plotArea();
        paintAfter(step.change);
        EXPECT_TRUE(shownIsPictured(w));
        paintAfter(nextFrame);
        EXPECT_TRUE(shownIsPictured(w));
        PlotWidget fresh;
        fresh.resize(w.size());
        fresh.setFont(w.font());
        EXPECT_EQ(w.plotArea(), fresh.plotArea());
        EXPECT_NE(w.plotArea(), before);
    }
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
        // The ranges moved by the mouse, with no new frame: the live plots move with them.
        {"panned by the mouse",
         [&] {
             w.setInteraction(Interaction::Pan);
             test::drag(w, w.graphToPixel(QPointF(0, 10)), w.graphToPixel(QPointF(2, 11)));
         }},
        {"zoomed by the mouse",
         [&] {
             w.setInteraction(Interaction::ZoomRect);
             test::drag(w, w.graphToPixel(QPointF(-6, 4)), w.graphToPixel(QPointF(5, 16)));
         }},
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
