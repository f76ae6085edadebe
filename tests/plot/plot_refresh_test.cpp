// Deferred refresh, the picture of the widget and a sample scene of the main graph.

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QTest>
#include <cmath>
#include <vector>

#include "plot_test_support.h"
#include "support/wait.h"

namespace vq4::plot {
namespace {

using test::PlotFixtureBase;

// Checks when the widget repaints and what its picture contains. The first group shows the widget,
// waits until painting has settled and then compares the count of painted frames before and after
// changes. The second group never shows the widget: it renders pictures and reads pixels at places
// found through graphToPixel, which fit the image only when it has the widget's size.
class Refresh : public PlotFixtureBase, public ::testing::Test {
  protected:
    Refresh() {
        w.show();
        (void)QTest::qWaitForWindowExposed(&w, vq4test::kWaitMs);
        settle();
    }
    quint64 settle() { return test::settlePaints(w); }
    // Runs the event loop until a frame beyond `since` is painted or the time is up. Expecting
    // true returns early, but expecting false waits the full time, so those calls pass a short
    // timeout.
    bool painted(quint64 since, int timeoutMs = vq4test::kWaitMs) {
        return QTest::qWaitFor([&] { return w.framesPainted() > since; }, timeoutMs);
    }
};

// Four kinds of change are made with automatic refresh off. None may paint by itself, and one
// refresh() has to show them together in a single frame.
TEST_F(Refresh, ChangesWithoutAutomaticRefreshWaitForOneRefresh) {
    const quint64 start = settle();
    w.setAutoRefresh(false);
    const double x[] = {-5, 5};
    const double y[] = {5, 15};
    const int h = w.addXY(x, y);
    w.setPlotColor(h, 0xFF0000);
    w.setAxisRange(Axis::X, -20, 20);
    w.addRectangle({0, 0}, {1, 1}, 0xFFFFFF, kTransparent);
    EXPECT_FALSE(painted(start, 150));

    w.refresh();
    EXPECT_TRUE(painted(start));
    // Settling again catches a second frame that arrives late, which painted() would miss because
    // it returns at the first one.
    EXPECT_EQ(settle(), start + 1);
}

TEST_F(Refresh, BatchRepaintsOnceAtItsEndEvenWithEventsInBetween) {
    const quint64 start = settle();
    {
        // Batches work by scope and nest: the closing brace ends one, and only the end of the
        // outermost lets the widget paint.
        PlotWidget::Batch outer(w);
        for (int i = 0; i < 20; ++i) {
            w.addLine({-5.0 + i * 0.5, 0}, {-5.0 + i * 0.5, 20}, 0x00FF00);
            QCoreApplication::processEvents();  // a modal loop or a progress update
        }
        {
            PlotWidget::Batch inner(w);
            w.setAxisRanges(-15, 15, 0, 30);
        }
        EXPECT_FALSE(painted(start, 150));  // the inner end does not paint
    }
    EXPECT_TRUE(painted(start));
    EXPECT_EQ(settle(), start + 1);

    // A batch without changes paints nothing.
    { PlotWidget::Batch empty(w); }
    // The batch above brought the count to start + 1, so a new frame would have to exceed that.
    EXPECT_FALSE(painted(start + 1, 150));
}

// refresh() is not called here: turning the automatic refresh on has to paint what was changed
// meanwhile.
TEST_F(Refresh, SwitchingAutomaticRefreshBackOnShowsPendingChanges) {
    const quint64 start = settle();
    w.setAutoRefresh(false);
    w.addLine({-5, 5}, {5, 5}, 0xFFFF00);
    EXPECT_FALSE(painted(start, 100));
    w.setAutoRefresh(true);
    EXPECT_TRUE(painted(start));
}

class Picture : public PlotFixtureBase, public ::testing::Test {};

TEST_F(Picture, SavedAsPngAndBmpWithTheColoursShown) {
    w.addRectangle({-6, 4}, {-2, 8}, 0xFF0000, 0xFF0000);
    w.addRectangle({2, 12}, {6, 16}, 0x00FFFF, 0x00FFFF);
    const QImage img = w.picture();
    ASSERT_EQ(img.size(), w.size());
    // These are the centres of the two rectangles, (-4, 6) and (4, 14), well away from their
    // borders.
    const QPointF red = w.graphToPixel({-4, 6});
    const QPointF cyan = w.graphToPixel({4, 14});
    EXPECT_EQ(test::pixelAt(img, red), 0xFF0000u);

    for (const char* name : {"graph.png", "graph.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(w.savePicture(QDir::current().filePath(name)));
        const QImage back(QDir::current().filePath(name));
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.size(), w.size());
        EXPECT_EQ(test::pixelAt(back, red), 0xFF0000u);
        EXPECT_EQ(test::pixelAt(back, cyan), 0x00FFFFu);
        // The point (0, 10) lies between the rectangles and shows the black plot area.
        EXPECT_EQ(test::pixelAt(back, w.graphToPixel({0, 10})), 0x000000u);
    }
    // Matching colours would not reveal PNG data stored under the .bmp name, so the format is read
    // from the file too.
    EXPECT_EQ(QImageReader(QDir::current().filePath("graph.bmp")).format(), "bmp");

    // Saving reports failure for a directory that does not exist and for an unknown suffix.
    EXPECT_FALSE(w.savePicture(QDir::current().filePath("missing-dir/graph.png")));
    EXPECT_FALSE(w.savePicture(QDir::current().filePath("graph.unknownformat")));
}

TEST_F(Picture, LaidOutAnewForAnotherSize) {
    w.addRectangle({-10, 0}, {0, 10}, 0x00FF00, 0x00FF00);
    const QImage big = w.picture(QSize(1200, 900));
    ASSERT_EQ(big.size(), QSize(1200, 900));
    // The lower left quarter of the graph is green at any size.
    int green = 0;
    for (int y = 0; y < big.height(); y += 10)
        for (int x = 0; x < big.width(); x += 10)
            green += test::pixelAt(big, QPointF(x, y)) == 0x00FF00u;
    // Sampling every tenth pixel gives 10800 samples; a full quarter would be 2700 and the limit
    // is 2160, which leaves room for margins. A 400 by 300 layout placed unscaled in the image
    // would give only about 300.
    EXPECT_GT(green, 1200 * 900 / 100 / 5);
    // A size with a zero side yields a null image.
    EXPECT_TRUE(w.picture(QSize(0, 10)).isNull());
}

// A main-graph scene as the operator sees it: fourteen fields, a live contour in runs, the
// scanner symbol and the cursor. The picture lands in the test's work directory.
TEST_F(Picture, SampleSceneOfTheMainGraph) {
    w.resize(800, 560);
    w.setPlotAreaColor(0x000000);
    w.setGridColor(0xA0A0A0);
    w.setGridVisible(true);
    w.setAxisRanges(-6, 6, -1, 7);
    constexpr int kPoints = 529;
    const double deg = M_PI / 180.0;
    // The two extra places hold the origin at both ends, which closes each field into a sector.
    // The angles run from -5.04 to -5.04 + 0.36 * 528 = 185.04 degrees.
    std::vector<QPointF> field(kPoints + 2);
    for (int f = 0; f < 14; ++f) {
        const double r0 = 1.0 + 0.35 * f;
        field.front() = field.back() = QPointF(0, 0);
        for (int i = 0; i < kPoints; ++i) {
            const double a = (-5.04 + 0.36 * i) * deg;
            const double r = r0 * (1.0 + 0.15 * std::sin(3 * a + f));
            field[size_t(i) + 1] = QPointF(r * std::cos(a), r * std::sin(a));
        }
        PlotStyle s;
        const bool psf = f % 2 == 0;
        // True for f = 4 and f = 5, which become red and green; the other fields alternate between
        // light and dark grey.
        const bool active = f / 2 == 2;
        s.color = active ? (psf ? 0xFF0000 : 0x00FF00) : (psf ? 0xC0C0C0 : 0x808080);
        s.lineWidth = 2;
        w.addXY(field, s);
    }
    std::vector<QPointF> contour(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double a = (-5.04 + 0.36 * i) * deg;
        const double r = 4.5 + 0.8 * std::sin(7 * a) + ((i / 40) % 2 ? 0.2 : 0.0);
        contour[size_t(i)] = QPointF(r * std::cos(a), r * std::sin(a));
    }
    // Six bounds make five runs. Each run includes its end point, so neighbours share a point and
    // the line has no gap: run 0 is points 0 to 100, run 1 points 100 to 121.
    const int runs[] = {0, 100, 121, 300, 360, kPoints - 1};
    for (int k = 0; k + 1 < 6; ++k) {
        PlotStyle s;
        s.color = k % 2 ? 0xFF0000 : 0xFFFF00;
        s.lineWidth = 4;
        w.addXY(std::span<const QPointF>(contour).subspan(size_t(runs[k]),
                                                          size_t(runs[k + 1] - runs[k] + 1)),
                s);
    }
    w.addRectangle({-12.0 / 140, -8.0 / 80}, {12.0 / 140, 8.0 / 80}, 0x000000, 0xC0C0C0);
    CursorStyle cs;
    cs.color = 0x0000FF;
    cs.crossHair = CrossHair::ShortCross;
    w.setCursorPosition(w.addCursor(cs), {2, 3});

    const QImage img = w.picture();
    EXPECT_TRUE(img.save(QDir::current().filePath("sample_scene.png")));
    // Point 110 lies in run 1, which is red as k is odd, and point 20 in run 0, which is yellow.
    EXPECT_TRUE(test::colourNear(img, w.graphToPixel(contour[110]), 0xFF0000, 2));
    EXPECT_TRUE(test::colourNear(img, w.graphToPixel(contour[20]), 0xFFFF00, 2));
    // Every field passes through the origin and the last one is 0x808080, so this colour shows
    // that the rectangle added later covers them.
    EXPECT_EQ(test::pixelAt(img, w.graphToPixel({0, 0})), 0xC0C0C0u);
}

}  // namespace
}  // namespace vq4::plot
