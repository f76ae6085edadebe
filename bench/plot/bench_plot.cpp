// Drawing cost of the main graph, painted offscreen into an image of a typical window size,
// and of a live frame as the widget shows it through its cached picture.
//   bench_plot --benchmark_counters_tabular=true
// The frame budget of a live display is 40 ms (25 frames per second); one frame of the
// measurement display must stay far below it.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "plot/plot_widget.h"
#if VQ4_DEMO_SCENE
#include "emulator/scanner_emulator.h"
#endif

namespace {

using namespace vq4::plot;

constexpr int kPoints = 529;
constexpr int kFields = 14;
constexpr double kDeg = M_PI / 180.0;

double angleOf(int i) {
    return (-5.04 + 0.36 * i) * kDeg;
}

// Field outlines as the display records draw them: origin, 529 contour points, origin.
std::vector<QPointF> fieldOutline(int f) {
    std::vector<QPointF> pts(kPoints + 2, QPointF(0, 0));
    const double r0 = 1.0 + 0.35 * f;
    for (int i = 0; i < kPoints; ++i) {
        const double a = angleOf(i);
        const double r = r0 * (1.0 + 0.15 * std::sin(3 * a + f));
        pts[size_t(i) + 1] = QPointF(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// A scan of a room: walls, two objects that move from frame to frame and a few millimetres
// of noise on every distance.
std::vector<QPointF> measurement(int frame) {
    std::vector<QPointF> pts(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double a = angleOf(i);
        double r = std::min(5.5 / std::max(std::abs(std::cos(a)), 1e-3),
                            6.5 / std::max(std::abs(std::sin(a)), 1e-3));
        const int o1 = 120 + frame % 40;
        const int o2 = 330 - frame % 25;
        if (i >= o1 && i < o1 + 25) r = std::min(r, 2.2);
        if (i >= o2 && i < o2 + 40) r = std::min(r, 3.4);
        r += 0.004 * (((i * 7919 + frame * 104729) % 11) - 5);
        pts[size_t(i)] = QPointF(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// The same room without noise, with one person walking through it: from frame to frame only
// the contour about the person moves (a scanner at rest in a still room).
std::vector<QPointF> walking(int frame) {
    std::vector<QPointF> pts(kPoints);
    const int at = 60 + (frame * 3) % 400;
    for (int i = 0; i < kPoints; ++i) {
        const double a = angleOf(i);
        double r = std::min(5.5 / std::max(std::abs(std::cos(a)), 1e-3),
                            6.5 / std::max(std::abs(std::sin(a)), 1e-3));
        if (i >= at && i < at + 18) r = std::min(r, 2.6);
        pts[size_t(i)] = QPointF(r * std::cos(a), r * std::sin(a));
    }
    return pts;
}

// Five runs of alternating flags, neighbouring runs sharing their boundary point.
constexpr int kRunStarts[] = {0, 100, 121, 300, 360, kPoints - 1};

struct Scene {
    PlotWidget widget;
    std::vector<int> runs;

    bool live = false;  // the runs drawn over the cached picture, as the measure page does

    explicit Scene(bool filledFields, bool antialias = false, bool liveRuns = false)
        : live(liveRuns) {
        widget.resize(1280, 800);
        widget.setPlotAreaColor(0x000000);
        widget.setGridColor(0xA0A0A0);
        widget.setAntialiasing(antialias);
        widget.setAxisRanges(-6, 6, -1, 7);
        for (int f = 0; f < kFields; ++f) {
            PlotStyle s;
            const bool psf = f % 2 == 0;
            s.color = f / 2 == 2 ? (psf ? 0xFF0000 : 0x00FF00) : (psf ? 0xC0C0C0 : 0x808080);
            s.lineWidth = 2;
            if (filledFields) {
                s.fill = Fill::Closed;
                s.fillColor = psf ? 0x400000 : 0x004000;
            }
            widget.addXY(fieldOutline(f), s);
        }
        widget.addRectangle({-12.0 / 140, -8.0 / 80}, {12.0 / 140, 8.0 / 80}, 0x000000, 0xC0C0C0);
        setContour(measurement(0));
    }

    void setContour(const std::vector<QPointF>& pts) {
        PlotWidget::Batch batch(widget);
        for (int h : runs) widget.deletePlot(h);
        runs.clear();
        for (int k = 0; k + 1 < int(std::size(kRunStarts)); ++k) {
            PlotStyle s;
            s.color = k % 2 ? 0xFF0000 : 0xFFFF00;
            s.lineWidth = 4;
            s.live = live;
            const auto first = size_t(kRunStarts[k]);
            const auto count = size_t(kRunStarts[k + 1] - kRunStarts[k] + 1);
            runs.push_back(widget.addXY(std::span<const QPointF>(pts).subspan(first, count), s));
        }
    }
};

void paintFrames(benchmark::State& state, Scene& scene) {
    QImage image(scene.widget.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        scene.widget.paintTo(p, image.rect());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The figure that bounds the operator: contour in five runs plus fourteen filled fields.
void BM_ContourAndFilledFields(benchmark::State& state) {
    Scene scene(true);
    paintFrames(state, scene);
}
BENCHMARK(BM_ContourAndFilledFields)->Unit(benchmark::kMillisecond);

// The main graph as the field display draws it: outlines only.
void BM_ContourAndFieldOutlines(benchmark::State& state) {
    Scene scene(false);
    paintFrames(state, scene);
}
BENCHMARK(BM_ContourAndFieldOutlines)->Unit(benchmark::kMillisecond);

void BM_ContourAndFilledFieldsAntialiased(benchmark::State& state) {
    Scene scene(true, true);
    paintFrames(state, scene);
}
BENCHMARK(BM_ContourAndFilledFieldsAntialiased)->Unit(benchmark::kMillisecond);

// One live frame end to end: the previous runs deleted, the new ones added, one paint.
void BM_LiveFrameReplaceAndPaint(benchmark::State& state) {
    Scene scene(true);
    std::vector<std::vector<QPointF>> frames;
    for (int i = 0; i < 16; ++i) frames.push_back(measurement(i));
    QImage image(scene.widget.size(), QImage::Format_RGB32);
    size_t n = 0;
    for (auto _ : state) {
        scene.setContour(frames[n++ % frames.size()]);
        QPainter p(&image);
        scene.widget.paintTo(p, image.rect());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LiveFrameReplaceAndPaint)->Unit(benchmark::kMillisecond);

// One live frame as the widget shows it: the runs replaced, then the repaint of what changed
// through the cached picture and the tiles, with five buttons lying on the graph as in the
// program. Argument 0: a person walks through a still room (a few tiles change); 1: noise on
// every distance (the whole contour moves). Under callgrind, the instructions of one frame.
void BM_LiveFrameOnWidget(benchmark::State& state) {
    Scene scene(false, false, true);
    scene.widget.resize(1250, 580);
    for (int b = 0; b < 5; ++b) {
        auto* button = new QPushButton(&scene.widget);
        button->setGeometry(1250 - 40, 10 + 35 * b, 30, 30);
        button->setAutoFillBackground(true);
    }
    scene.widget.show();
    std::vector<std::vector<QPointF>> frames;
    for (int i = 0; i < 16; ++i)
        frames.push_back(state.range(0) == 0 ? walking(i) : measurement(i));
    scene.setContour(frames[0]);
    QCoreApplication::processEvents();
    const quint64 paintsBefore = scene.widget.framesPainted();
    const quint64 staticBefore = scene.widget.staticLayerPaints();
    size_t n = 1;
    for (auto _ : state) {
        scene.setContour(frames[n++ % frames.size()]);
        QCoreApplication::processEvents();
    }
    state.counters["paints_per_frame"] =
        double(scene.widget.framesPainted() - paintsBefore) / double(state.iterations());
    state.counters["cache_rebuilds"] = double(scene.widget.staticLayerPaints() - staticBefore);
}
BENCHMARK(BM_LiveFrameOnWidget)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#if VQ4_DEMO_SCENE
// The demo scanner's scene (a room 7.5 m wide and 6 m deep, a pillar, and a person of 0.25 m
// radius walking to and fro in front of the scanner, a few centimetres a frame at 25 frames a
// second), as the emulator measures it.
struct WalkerFrame {
    std::vector<QPointF> points;
    std::vector<bool> marked;  // within 1.6 m: inside the protective field
};

// One pass of the walk there and back (14 s) and of the sideways sway (9 s).
constexpr int kWalkFrames = 25 * 126;

WalkerFrame walkerInRoom(int frame) {
    const std::vector<uint16_t> mm = vq4emu::DemoScanner::SceneDistances(frame / 25.0);
    WalkerFrame f;
    f.points.resize(kPoints);
    f.marked.resize(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        // The scanner's 0 degrees on the left, 90 straight ahead.
        const double a = angleOf(i);
        const double r = mm[size_t(i)] / 1000.0;
        f.points[size_t(i)] = QPointF(-r * std::cos(a), r * std::sin(a));
        f.marked[size_t(i)] = r < 1.6;
    }
    return f;
}

// Counts what the widget's paints cover.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& w) { w.installEventFilter(this); }
    quint64 paints = 0;
    quint64 rects = 0;
    quint64 pixels = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        ++paints;
        for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) {
            ++rects;
            pixels += quint64(r.width()) * quint64(r.height());
        }
        return false;
    }
};

// The measure page against the demo scanner, frame by frame: the graph at the program's size
// (994 x 548, its pan buttons on it) with the fourteen field outlines in the cached picture,
// and each scan drawn as the page draws it, runs of marked and unmarked points replaced in one
// batch, then painted as the event loop does it. Counted per frame: paints, rectangles and
// pixels repainted; the time is that of a frame. Under callgrind, the instructions of one frame.
void BM_WalkerInRoomOnWidget(benchmark::State& state) {
    PlotWidget widget;
    widget.resize(994, 548);
    widget.setEqualScale(true);
    widget.setAxisRanges(-4.5, 4.5, -0.6, 6.2);
    for (int f = 0; f < kFields; ++f) {
        PlotStyle s;
        s.color = f % 2 == 0 ? 0xC0C0C0 : 0x808080;
        s.lineWidth = 2;
        widget.addXY(fieldOutline(f), s);
    }
    for (int b = 0; b < 5; ++b) {
        auto* button = new QPushButton(&widget);
        button->setGeometry(994 - 40, 10 + 35 * b, 30, 30);
        button->setAutoFillBackground(true);
    }
    std::vector<WalkerFrame> frames;
    for (int i = 0; i < kWalkFrames; ++i) frames.push_back(walkerInRoom(i));
    std::vector<int> runs;
    const auto show = [&](const WalkerFrame& f) {
        PlotWidget::Batch batch(widget);
        for (int h : runs) widget.deletePlot(h);
        runs.clear();
        const auto run = [&](int first, int last, bool marked) {
            PlotStyle s;
            s.color = marked ? 0xFF0000 : 0xFFFF00;
            s.lineWidth = 4;
            s.live = true;
            runs.push_back(widget.addXY(
                std::span<const QPointF>(f.points).subspan(size_t(first), size_t(last - first + 1)),
                s));
        };
        // Neighbouring runs share their boundary point.
        int first = 0;
        for (int i = 1; i < kPoints; ++i)
            if (f.marked[size_t(i)] != f.marked[size_t(first)]) {
                run(first, i, f.marked[size_t(first)]);
                first = i;
            }
        run(first, kPoints - 1, f.marked[size_t(first)]);
    };
    widget.show();
    show(frames[0]);
    QCoreApplication::processEvents();
    PaintCounter counter(widget);
    const quint64 staticBefore = widget.staticLayerPaints();
    size_t n = 1;
    for (auto _ : state) {
        show(frames[n++ % frames.size()]);
        QCoreApplication::processEvents();
    }
    const double frameCount = double(state.iterations());
    state.counters["paints_per_frame"] = double(counter.paints) / frameCount;
    state.counters["rects_per_frame"] = double(counter.rects) / frameCount;
    state.counters["pixels_per_frame"] = double(counter.pixels) / frameCount;
    state.counters["cache_rebuilds"] = double(widget.staticLayerPaints() - staticBefore);
}
// Every frame of the walk once, so that each run sees the same frames.
BENCHMARK(BM_WalkerInRoomOnWidget)->Iterations(kWalkFrames)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
