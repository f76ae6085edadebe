// The operator program's main graph at work.
//  - BM_DrawContourAndFields: one live 529-point contour with its runs (three marked stretches)
//    and the fourteen protective fields (with a reference contour), drawn through the program's
//    own code (updateMeasureDisplay, funcLoadAndDisplaySFArea) onto the plot widget.
//  - BM_DrawAndPaint: the same and the graph rendered once as it appears (1280 x 800 panel).
//  - BM_LiveFramesAtLineRate: frames offered through the measurement callback at 25 a second
//    from a thread while the event loop and the measure timer run; frames shown per second, the
//    time from the callback to the painted frame, and this process's CPU meanwhile; once on an
//    idle machine and once beside two busy threads per core (a process of its own).
//  - BM_ProgramCpuWhileStreaming: vq4_hmi (beside this program) on the simulated scanner; after a
//    warm-up for the start-up (first argument in seconds, default 25) the CPU time the process
//    takes in 10 s, as a share of one core.
//  - BM_LiveFrameOnScreen: one live frame drawn by the program's code and repainted by the
//    window as the event loop does it.
//  - BM_ProgramCpuAgainstEmulator: the program as operated, on its serial port against the demo
//    scanner sending 25 frames a second: logged in, status information closed, the live contour
//    on the measure sheet; 10 minutes of its CPU in 60-second windows (median and worst) and the
//    frames its graph painted a second.
//  - BM_BareWindowCpuAt25Frames: for comparison, a bare window that repaints a small square 25
//    times a second, measured the same way: what the event loop and the window system take
//    for a frame on this machine, whatever the program does; and the same window repainted
//    for each frame a thread of its own reads from a line fed 25 frames a second (what reading
//    a serial line in a thread and showing each frame takes, before any decoding or drawing).
//  - BM_ContourWindowShowsTheProgramsPixels: the check that the comparison window below shows
//    the program's very pixels: measurement frames recorded from a demo scanner are written one
//    at a time to the program's line (read by the library) and to the window's (read by its own
//    reader); after each, the pixels both show are compared. An error when any differs.
//  - BM_ProgramBesideContourWindow: that check, then the operated program against the demo
//    scanner and the comparison window (contour_window.h), which takes over the program's picture
//    and reads a second demo scanner's line, run at once over the same seconds, once on an idle
//    machine and once beside two busy threads per core: the CPU of each, their ratio in windows
//    of the run (median, lowest, highest), the frames each painted a second, the program's timer
//    ticks a second and the machine's load.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_hmi_draw
// Without a display it runs on the offscreen platform.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/authority.h"
#include "app/field_display.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/panel_builders.h"
#include "app/reading.h"
#include "library/dll_exports.h"
#include "measure_page_peer.h"
#include "pages/configuration/vq_config.h"
#include "plot/plot_widget.h"
#include "program_pages.h"
#include "ui/ui.h"
#include "contour_window.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string g_self;
double g_warmUpSeconds = 25.0;

// The main panel on the real contour, language and settings modules, its fourteen fields
// prepared in their contour areas (the "configuration" hands them out as they are).
class Graph {
  public:
    // asOperated: the panel at the size the program opens with and the measure sheet's ranges,
    // as the operated program shows its graph.
    explicit Graph(bool asOperated = false) {
        const fs::path dir = fs::path(g_self).parent_path();
        const std::string config = (dir / "config_files").string();
        hmiRegisterCallbacks();
        hmiRegisterPanelBuilders();
        const std::string appDir = dir.string();
        appDir.copy(session().application_path, appDir.size());
        session().application_path[appDir.size()] = 0;
        initPcCfgManagerDLL("VQ4-configprogram", (config + "/vq4_pccfglayout.cfg").c_str());
        initLanguageDLL(config.c_str(), "vq4language_*.cfg");
        langReadFromFile((config + "/vq4language_english.cfg").c_str());
        initContourDLL(4);
        session().panelMain = uiLoadPanel(0, kHmiMainUir, PANEL_MAIN);
        initMainPanel();
        uiSetPanelAttribute(session().panelMain, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_NORMAL);
        if (asOperated)
            uiSetPanelSize(session().panelMain, 768, 1024);
        else
            uiSetPanelSize(session().panelMain, 800, 1280);
        uiDisplayPanel(session().panelMain);
        layoutMainPanel(0, 0);
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
        if (asOperated)
            hmiMainGraph()->setAxisRanges(-4.0, 4.0, -0.5, 4.5);
        else
            hmiMainGraph()->setAxisRanges(-8.0, 8.0, -1.0, 9.0);

        ProgramLibrary& lib = hmiLibrary();
        lib.configuration.getContour = [](int, std::uint32_t) { return 1; };
        lib.configuration.cfgDataValid = [] { return 1; };
        lib.link.resetDisplaySFArea = [] { return 0; };
        for (int i = 0; i < kProtectedAreaCount; ++i) {
            const ProtectedAreaRecord& r = framePages().protect->field(i);
            framePages().protect->setCoupleVisible(i, true);
            const double size = 1.0 + 0.4 * (i / 2) + (i % 2 == 1 ? 0.8 : 0.0);
            const auto area = static_cast<std::uint32_t>(r.area);
            if (i % 4 == 0)
                conMakeCircleContour(area, size, size);
            else
                conMakeRectangleContour(area, size, 0.6 * size);
            if (i % 2 == 0)
                conRefcontSegment(area, conGetAngleFromIndexForDisplay(200),
                                  conGetAngleFromIndexForDisplay(330));
        }
        funcSetAndShowActualAreaCouple(4);

        // A room with three objects inside the field: three marked stretches.
        frame_.resize(529);
        for (int i = 0; i < 529; ++i) {
            const double a = conGetAngleFromIndexForDisplay(i);
            const bool marked = (i > 60 && i < 90) || (i > 250 && i < 280) || (i > 420 && i < 440);
            const double r = marked ? 1500.0 : 4000.0 + 800.0 * std::sin(a / 20.0);
            frame_[i] = {r, a, static_cast<std::uint8_t>(marked ? CON_POINT_MARKED : 0)};
        }
    }
    ~Graph() {
        uiDiscardPanel(session().panelMain);
        session().panelMain = 0;
        doneContourDLL();
        doneLanguageDLL();
        donePcCfgManagerDLL();
    }

    void draw() {
        measurePeer().measurement.discard();
        measurePeer().measure = 0;
        measure_func(frame_.data(), 529, 0, 528, 1, nullptr, 0);
        measurePage().updateMeasureDisplay();
        framePages().protect->loadAndDisplaySFArea();
        measurePeer().measurement.discard();
        measurePeer().measure = 0;
    }

    // The live contour alone, every distance scaled.
    void draw(double scale) {
        std::vector<ConPointRecord> frame = frame_;
        for (ConPointRecord& p : frame) p.radius *= scale;
        measurePeer().measurement.discard();
        measurePeer().measure = 0;
        measure_func(frame.data(), 529, 0, 528, 1, nullptr, 0);
        measurePage().updateMeasureDisplay();
        measurePeer().measurement.discard();
        measurePeer().measure = 0;
    }

  private:
    // The state of the program's pass that this graph stands in.
    std::unique_ptr<ProgramSession> pass_ = std::make_unique<ProgramSession>();
    std::vector<ConPointRecord> frame_;
};

Graph* g_graph = nullptr;

// What a window shows of its own pixels at the moment: its back store as painted so far (on the
// offscreen platform), or the screen (under X).
QImage shownPixels(QWidget& top, const QRect& part) {
    return top.windowHandle()->screen()->grabWindow(top.winId(), part.x(), part.y(), part.width(),
                                                    part.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The program's graph as the comparison window takes it over: its pixels as shown without the
// live contour (a picture rendered apart from the screen may set a half-pixel edge a pixel
// off), its size, plot area and the ranges the area shows. False when it cannot be written.
bool saveProgramView(vq4::plot::PlotWidget& graph, const std::string& prefix) {
    std::vector<int> hidden;
    for (int handle : graph.plotHandles())
        if (graph.plotStyle(handle)->live && graph.isPlotVisible(handle)) {
            graph.setPlotVisible(handle, false);
            hidden.push_back(handle);
        }
    graph.repaint();
    QWidget& top = *graph.window();
    const QImage picture = shownPixels(top, QRect(graph.mapTo(&top, QPoint(0, 0)), graph.size()));
    for (int handle : hidden) graph.setPlotVisible(handle, true);
    const QRect area = graph.plotArea();
    const vq4::plot::AxisRange x = graph.visibleRange(vq4::plot::Axis::X);
    const vq4::plot::AxisRange y = graph.visibleRange(vq4::plot::Axis::Y);
    const ContourView view{graph.width(), graph.height(), area.left(), area.top(), area.width(),
                           area.height(), x.min,         x.max,      y.min,       y.max};
    return saveContourView(prefix, view, picture);
}

void BM_DrawContourAndFields(benchmark::State& state) {
    for (auto _ : state) g_graph->draw();
    state.counters["plots"] = hmiMainGraph()->plotCount();
}
BENCHMARK(BM_DrawContourAndFields)->Unit(benchmark::kMicrosecond);

void BM_DrawAndPaint(benchmark::State& state) {
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    QSize size;
    for (auto _ : state) {
        g_graph->draw();
        // The whole graph rendered as it appears on the screen.
        const QImage picture = graph->picture();
        size = picture.size();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
}
BENCHMARK(BM_DrawAndPaint)->Unit(benchmark::kMicrosecond);

// One live frame as the window shows it: the frame drawn by the program's code, then the
// window's own repaint of what changed and its transfer to the display, as the event loop does
// them. The frames alternate between two scans, so that each one moves the contour.
void BM_LiveFrameOnScreen(benchmark::State& state) {
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    g_graph->draw();
    QCoreApplication::processEvents();
    const quint64 paintsBefore = graph->framesPainted();
    const quint64 staticBefore = graph->staticLayerPaints();
    int k = 0;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    rusage ownBefore{};
    getrusage(RUSAGE_THREAD, &ownBefore);
    for (auto _ : state) {
        // A room larger than the section: the contour passes under the pan buttons.
        g_graph->draw(++k % 2 == 0 ? 1.8 : 1.85);
        QCoreApplication::processEvents();
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    rusage ownAfter{};
    getrusage(RUSAGE_THREAD, &ownAfter);
    const auto seconds = [](const rusage& u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    // What Qt's worker threads took beside this thread, per frame.
    state.counters["other_threads_us_per_frame"] =
        1e6 * ((seconds(after) - seconds(before)) - (seconds(ownAfter) - seconds(ownBefore))) /
        double(state.iterations());
    state.counters["visible"] = graph->isVisible();
    state.counters["exposed"] =
        graph->window()->windowHandle() && graph->window()->windowHandle()->isExposed();
    state.counters["paints_per_frame"] =
        double(graph->framesPainted() - paintsBefore) / double(state.iterations());
    state.counters["cache_rebuilds"] = double(graph->staticLayerPaints() - staticBefore);
}
BENCHMARK(BM_LiveFrameOnScreen)->Unit(benchmark::kMicrosecond);

// The live contour at the scanner's rate: a thread stands in for the library's receiving
// thread and offers a frame every 40 ms (25 a second) through the measurement callback while
// the program's event loop runs with its measure timer. Counted: frames drawn and painted per
// second, the time from the callback to the end of the paint that shows the frame, and the CPU
// this process takes meanwhile (receiving thread included) as a share of one core.
class PaintClock : public QObject {
  public:
    explicit PaintClock(vq4::plot::PlotWidget& graph) : graph_(graph) {
        graph_.installEventFilter(this);
    }
    ~PaintClock() override { graph_.removeEventFilter(this); }

    // Frame k carries radius 1000 + k mm at every point; its callback time is kept by k.
    std::array<std::chrono::steady_clock::time_point, 1000> offered{};
    std::vector<double> latencyMs;
    std::vector<double> paintMs;
    int framesShown = 0;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object != &graph_ || event->type() != QEvent::Paint) return false;
        // Paint now, so that the time taken is the end of the paint.
        const auto begin = std::chrono::steady_clock::now();
        static_cast<QObject&>(graph_).event(event);
        const auto now = std::chrono::steady_clock::now();
        paintMs.push_back(std::chrono::duration<double, std::milli>(now - begin).count());
        const int plot = measurePeer().measure_plot_handles[0];
        if (plot != 0 && plot != lastPlot_) {
            lastPlot_ = plot;
            const auto points = graph_.plotData(plot);
            if (!points.empty()) {
                const double r = std::hypot(points[0].x(), points[0].y()) * 1000.0;
                const int k = static_cast<int>(std::lround(r)) - 1000;
                if (k >= 0 && k < static_cast<int>(offered.size())) {
                    latencyMs.push_back(
                        std::chrono::duration<double, std::milli>(now - offered[size_t(k)])
                            .count());
                    ++framesShown;
                }
            }
        }
        return true;
    }

  private:
    vq4::plot::PlotWidget& graph_;
    int lastPlot_ = 0;
};

double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A busy machine: this program once more, started with --burn N, spins N threads until it is
// killed. A process of its own, so that its CPU is not counted as ours.
class BusyMachine {
  public:
    explicit BusyMachine(int threads) {
        if (threads <= 0) return;
        std::string a0 = g_self, a1 = "--burn", a2 = std::to_string(threads);
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        if (posix_spawn(&pid_, g_self.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
    ~BusyMachine() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool failed(int threads) const { return threads > 0 && pid_ <= 0; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = 0;
};

[[noreturn]] void burn(int threads) {
    std::vector<std::thread> spinners;
    for (int i = 0; i < threads; ++i)
        spinners.emplace_back([] {
            volatile std::uint64_t x = 0;
            for (;;) x = x + 1;
        });
    for (auto& t : spinners) t.join();
    std::_Exit(0);
}

void BM_LiveFramesAtLineRate(benchmark::State& state) {
    vq4::plot::PlotWidget* graph = hmiMainGraph();
    const int seconds = static_cast<int>(state.range(0));
    // The second argument: busy threads per core of this machine beside the program.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int busyThreads = static_cast<int>(state.range(1)) * cores;
    BusyMachine busy(busyThreads);
    if (busy.failed(busyThreads)) {
        state.SkipWithError("cannot start the busy threads");
        return;
    }
    for (auto _ : state) {
        g_graph->draw();  // fields shown, mailbox free
        PaintClock clock(*graph);
        const quint64 staticBefore = graph->staticLayerPaints();
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 1);
        std::atomic<bool> stop{false};
        std::atomic<int> accepted{0};
        int offeredCount = 0;
        const double cpuBefore = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::vector<double> angles(529);
        for (int i = 0; i < 529; ++i) angles[size_t(i)] = conGetAngleFromIndexForDisplay(i);
        std::thread receiver([&] {
            std::vector<ConPointRecord> frame(529);
            auto next = std::chrono::steady_clock::now();
            for (int k = 0; !stop.load(); k = (k + 1) % 1000) {
                for (int i = 0; i < 529; ++i) frame[size_t(i)] = {1000.0 + k, angles[size_t(i)], 0};
                ++offeredCount;
                // A frame is taken only when the mailbox is free; the display frees it.
                if (!measurePeer().measurement.pending() && measurePeer().measure == 0) {
                    clock.offered[size_t(k)] = std::chrono::steady_clock::now();
                    measure_func(frame.data(), 529, 0, 528, 1, nullptr, 0);
                    ++accepted;
                }
                next += std::chrono::milliseconds(40);
                std::this_thread::sleep_until(next);
            }
        });
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        stop = true;
        receiver.join();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = processCpuSeconds() - cpuBefore;
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 0);
        measurePeer().measurement.discard();
        measurePeer().measure = 0;

        const auto quantile = [](std::vector<double> v, double q) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
        };
        const std::vector<double>& l = clock.latencyMs;
        state.SetIterationTime(wall);
        state.counters["frames_offered_per_s"] = offeredCount / wall;
        state.counters["frames_shown_per_s"] = clock.framesShown / wall;
        state.counters["frames_accepted"] = accepted.load();
        state.counters["latency_median_ms"] = quantile(l, 0.5);
        state.counters["latency_p95_ms"] = quantile(l, 0.95);
        state.counters["latency_max_ms"] = quantile(l, 1.0);
        state.counters["paint_median_ms"] = quantile(clock.paintMs, 0.5);
        state.counters["paints"] = double(clock.paintMs.size());
        state.counters["cache_rebuilds"] = double(graph->staticLayerPaints() - staticBefore);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        state.counters["busy_threads"] = busyThreads;
    }
}
BENCHMARK(BM_LiveFramesAtLineRate)
    ->ArgNames({"seconds", "busy_per_core"})
    ->Args({20, 0})
    ->Args({20, 2})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// utime + stime of a process in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // Fields after the command name in brackets; utime and stime are fields 14 and 15.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; rest >> field; ++n) {
        if (n == 14 || n == 15) ticks += std::stod(field);
        if (n == 15) break;
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// This environment with XDG_CONFIG_HOME set to home, for a child that keeps its settings there,
// and the given NAME=value settings added.
class ChildEnvironment {
  public:
    explicit ChildEnvironment(const fs::path& home, const std::vector<std::string>& more = {}) {
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) env_.emplace_back(*e);
        env_.push_back("XDG_CONFIG_HOME=" + home.string());
        env_.insert(env_.end(), more.begin(), more.end());
        for (auto& e : env_) envp_.push_back(e.data());
        envp_.push_back(nullptr);
    }
    char** get() { return envp_.data(); }

  private:
    std::vector<std::string> env_;
    std::vector<char*> envp_;
};

// A child process, killed and reaped when it goes.
class Child {
  public:
    Child(const std::string& program, std::vector<std::string> args, char** envp,
          const std::string& log = std::string()) {
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (!log.empty()) {
            posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
            posix_spawn_file_actions_adddup2(&files, 1, 2);
        }
        if (posix_spawn(&pid_, program.c_str(), &files, nullptr, argv.data(), envp) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }
    // Waits up to `seconds` for the child to end by itself: its exit code, or -1 when it did
    // not end in time (it is killed when this goes) or did not exit normally.
    int waitForExit(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (done < 0 || std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

  private:
    pid_t pid_ = 0;
};

struct CpuWindows {
    double medianPercent = 0;
    double worstPercent = 0;
    int windows = 0;
};

// The process's CPU over `seconds`, read once a second and summed into windows of
// `windowSeconds`: the median and the worst window as a share of one core.
CpuWindows sampleCpu(pid_t pid, int seconds, int windowSeconds) {
    std::vector<double> shares;
    double last = cpuSeconds(pid);
    auto lastTime = std::chrono::steady_clock::now();
    auto windowStart = lastTime;
    double windowCpu = 0;
    for (int s = 1; s <= seconds; ++s) {
        std::this_thread::sleep_until(lastTime + std::chrono::seconds(1));
        const double now = cpuSeconds(pid);
        lastTime = std::chrono::steady_clock::now();
        windowCpu += now - last;
        last = now;
        if (s % windowSeconds == 0) {
            const double wall = std::chrono::duration<double>(lastTime - windowStart).count();
            shares.push_back(100.0 * windowCpu / wall);
            windowCpu = 0;
            windowStart = lastTime;
        }
    }
    CpuWindows result;
    result.windows = static_cast<int>(shares.size());
    if (shares.empty()) return result;
    std::sort(shares.begin(), shares.end());
    result.medianPercent = shares[shares.size() / 2];
    result.worstPercent = shares.back();
    return result;
}

void BM_ProgramCpuWhileStreaming(benchmark::State& state) {
    const fs::path dir = fs::path(g_self).parent_path();
    const std::string program = (dir / "vq4_hmi").string();
    const fs::path home = fs::temp_directory_path() / ("vq4_bench_hmi_" + std::to_string(getpid()));
    fs::create_directories(home);
    ChildEnvironment env(home);
    for (auto _ : state) {
        Child hmi(program, {"-source", "simulate"}, env.get());
        if (hmi.pid() <= 0) {
            state.SkipWithError("cannot start vq4_hmi");
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(g_warmUpSeconds));
        const double before = cpuSeconds(hmi.pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double used = cpuSeconds(hmi.pid()) - before;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["cpu_seconds"] = used;
        state.counters["cpu_percent_of_one_core"] = 100.0 * used / wall;
    }
    fs::remove_all(home);
}
BENCHMARK(BM_ProgramCpuWhileStreaming)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The operator's part in the run against the demo scanner, in the program's process: logs in at
// the maintenance level with the demo scanner's password, closes the status information window
// and answers the questions that follow with No, then leaves the program on the measure sheet
// and stops looking. Every 2 s it prints what the main graph painted, for the bench to read.
class Operator : public QObject {
  public:
    Operator() {
        // Each look runs as a call of its own: Qt does not fire a timer again while its handler
        // runs, so a window that opened inside a look's nested loop would never be met.
        look_.callOnTimeout([this] { QTimer::singleShot(0, this, [this] { lookAround(); }); });
        look_.start(200);
        report_.callOnTimeout([this] { reportFrames(); });
    }

  private:
    // Runs nested too: the password check and the answers run event loops of their own, and a
    // window that opens inside one is answered; only the windows being worked on are left alone.
    void lookAround() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || workingOn(w)) continue;
            const std::string type = w->metaObject()->className();
            const WorkingOn working(working_, w);
            if (type == "TAuthorityDialog" && !loginTyped_) {
                loginTyped_ = true;
                say("log-in window: maintenance, MAINT2");
                auto* combo = w->findChild<QComboBox*>("authority_combo_");
                auto* password = w->findChild<QLineEdit*>("password_edit_");
                combo->setFocus();
                QTest::keyClick(combo, Qt::Key_Home);
                QTest::keyClick(combo, Qt::Key_Down);
                QTest::keyClicks(password, "MAINT2");
                QTest::keyClick(password, Qt::Key_Return);
            } else if (type == "TVQ4StatusInfoDialog") {
                say("status information window closed");
                statusClosed_ = true;
                w->close();
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                say(("message box answered No or closed: " + box->text().toStdString()).c_str());
                box->reject();
            } else if (type == "TOkCancelDialog") {
                say("question answered Cancel");
                static_cast<QDialog*>(w)->reject();
            } else if (auto* dialog = qobject_cast<QDialog*>(w);
                       dialog && dialog->isModal() && w->objectName() != "ProgressDialog") {
                // Nobody waits for it here: closed, or the program would wait for ever.
                say(("window closed: " + type).c_str());
                dialog->reject();
            } else {
                continue;
            }
            break;
        }
        // Done once the program shows its measure sheet alone for 2 s (the questions after the
        // log-in come a moment after the status information).
        const QWidgetList windows = QApplication::topLevelWidgets();
        QWidget* main = uiGetPanelWidget(session().panelMain);
        const bool alone = std::none_of(windows.cbegin(), windows.cend(),
                                        [main](QWidget* w) { return w->isVisible() && w != main; });
        const bool measuring = athGetCurrentLevel() == 2 && statusClosed_ &&
                               funcGetStartFlag() == 0 &&
                               hmiActivePanel() == session().handleMeasure &&
                               measurePeer().measure_plot_handles[0] != 0;
        // A window the window system has not framed is watched until it is, for up to a
        // minute (with no window manager, as under a bare X server, the whole minute); that
        // watch belongs to the start-up, not to the live display.
        const bool watched = std::any_of(windows.cbegin(), windows.cend(), [](QWidget* w) {
            return w->findChild<QObject*>("vq4-frame-watch", Qt::FindDirectChildrenOnly) != nullptr;
        });
        quietTicks_ = alone && measuring && !watched ? quietTicks_ + 1 : 0;
        if (quietTicks_ == 10) {
            // The graph as the comparison window is to show it.
            if (const char* view = std::getenv("VQ4_BENCH_GRAPH_VIEW"))
                say(saveProgramView(*hmiMainGraph(), view) ? "view saved" : "view not saved");
            // From now on the ticks of the main panel's timers are counted: the wake-ups they
            // give the program beside the frames'.
            for (QTimer* timer : uiGetPanelWidget(session().panelMain)->findChildren<QTimer*>())
                timer->installEventFilter(this);
            say("operating");
            look_.stop();
            report_.start(2000);
        }
    }

    void reportFrames() {
        vq4::plot::PlotWidget* graph = hmiMainGraph();
        if (graph == nullptr) return;
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::printf(
            "frames %llu static %llu at %.3f received %llu superseded %llu visible %d plots %d "
            "timers %llu\n",
            static_cast<unsigned long long>(graph->framesPainted()),
            static_cast<unsigned long long>(graph->staticLayerPaints()), now,
            static_cast<unsigned long long>(measurePeer().measurement.frameCount()),
            static_cast<unsigned long long>(measurePeer().measurement.supersededCount()),
            graph->isVisible() ? 1 : 0, graph->plotCount(), timerTicks_);
        std::fflush(stdout);
        if (const char* picture = std::getenv("VQ4_PROGRAM_GRAPH_PICTURE"))
            graph->grab().save(QString::fromLocal8Bit(picture));
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(object) != nullptr)
            ++timerTicks_;
        return false;
    }

    static void say(const char* what) {
        std::printf("%s\n", what);
        std::fflush(stdout);
    }

    bool workingOn(const QWidget* w) const {
        return std::find(working_.begin(), working_.end(), w) != working_.end();
    }
    // Holds a window in the list of those being worked on while its answer runs.
    struct WorkingOn {
        WorkingOn(std::vector<const QWidget*>& list, const QWidget* w) : list_(list) {
            list_.push_back(w);
        }
        ~WorkingOn() { list_.pop_back(); }
        std::vector<const QWidget*>& list_;
    };

    QTimer look_;
    QTimer report_;
    std::vector<const QWidget*> working_;
    bool loginTyped_ = false;
    bool statusClosed_ = false;
    int quietTicks_ = 0;
    unsigned long long timerTicks_ = 0;
};

// The operated program: hmiMain, as vq4_hmi runs it, with the operator above.
int operate() {
    // One instance per run of this bench: two runs side by side do not take each other's.
    hmiHooks().instanceName = "vq4_bench_hmi_operated_" + std::to_string(getppid());
    std::unique_ptr<Operator> op;
    hmiHooks().mainPanelShown = [&op] { op = std::make_unique<Operator>(); };
    char name[] = "vq4_hmi";
    char* args[] = {name, nullptr};
    const int rc = hmiMain(1, args);
    op.reset();
    return rc;
}

// The last "frames N static M at T" line of the operated program's log.
// (The operated program's line counts the ticks of its main panel's timers too.)
struct PaintCounts {
    double frames = -1;
    double statics = -1;
    double at = 0;
    double timerTicks = 0;
};
PaintCounts lastPaintCounts(const std::string& log) {
    std::ifstream in(log);
    std::string line;
    PaintCounts counts;
    while (std::getline(in, line)) {
        unsigned long long f = 0, s = 0, t = 0;
        double at = 0;
        if (std::sscanf(line.c_str(), "frames %llu static %llu at %lf", &f, &s, &at) != 3)
            continue;
        const size_t timers = line.find(" timers ");
        if (timers != std::string::npos) std::sscanf(line.c_str() + timers, " timers %llu", &t);
        counts = {double(f), double(s), at, double(t)};
    }
    return counts;
}

// Frames painted a second between two reports of a log.
double framesPerSecond(const PaintCounts& before, const PaintCounts& after) {
    return after.at > before.at ? (after.frames - before.frames) / (after.at - before.at) : 0.0;
}

// True once a line of the log starts with `prefix`, false when none did within `seconds`.
bool waitForLine(const std::string& log, const std::string& prefix, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(prefix, 0) == 0) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// After 5 s, a child's CPU over the run's seconds (the benchmark's first argument;
// VQ4_BENCH_CPU_SECONDS shortens it for a trial) in 60-second windows, median and worst, and the
// frames it painted a second between its last reports (2 s apart) in `log` before and after.
// Returns those reports.
std::pair<PaintCounts, PaintCounts> measureChild(benchmark::State& state, pid_t pid,
                                                 const std::string& log) {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const char* override = std::getenv("VQ4_BENCH_CPU_SECONDS");
    const int seconds =
        override != nullptr ? std::atoi(override) : static_cast<int>(state.range(0));
    const PaintCounts before = lastPaintCounts(log);
    const auto start = std::chrono::steady_clock::now();
    const CpuWindows cpu = sampleCpu(pid, seconds, 60);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const PaintCounts after = lastPaintCounts(log);
    state.counters["cpu_median_60s_percent"] = cpu.medianPercent;
    state.counters["cpu_worst_60s_percent"] = cpu.worstPercent;
    state.counters["windows"] = cpu.windows;
    state.counters["frames_painted_per_s"] = framesPerSecond(before, after);
    return {before, after};
}

// The demo scanner (the emulator on a pseudo terminal as port 1, sending 25 frames a second,
// with the further options given) and the operated program against it, each in a process of its
// own, killed when this goes.
class OperatedProgram {
  public:
    OperatedProgram(char** envp, std::string emulatorLog, std::string programLog,
                    std::vector<std::string> scannerOptions = {})
        : envp_(envp),
          emulatorLog_(std::move(emulatorLog)),
          programLog_(std::move(programLog)),
          emulator_((fs::path(g_self).parent_path() / "vq4_emulator").string(),
                    withPort(std::move(scannerOptions)), envp_, emulatorLog_) {}

    // Starts the program once the emulator is ready and waits for the program to reach the
    // measure sheet; false, with the benchmark's error set, when either did not get there.
    bool start(benchmark::State& state) {
        // Ready once its pseudo terminal is in the port map.
        if (emulator_.pid() <= 0 || !waitForLine(emulatorLog_, "serial port", 60)) {
            state.SkipWithError("the scanner emulator did not start (build vq4_emulator)");
            return false;
        }
        program_ = std::make_unique<Child>(g_self, std::vector<std::string>{"--operate"}, envp_,
                                           programLog_);
        if (program_->pid() <= 0 || !waitForLine(programLog_, "operating", 240)) {
            state.SkipWithError(
                ("the operated program did not reach the measure sheet, see " + programLog_)
                    .c_str());
            return false;
        }
        return true;
    }
    pid_t emulatorPid() const { return emulator_.pid(); }
    pid_t programPid() const { return program_ ? program_->pid() : 0; }

  private:
    static std::vector<std::string> withPort(std::vector<std::string> options) {
        options.insert(options.begin(), {"--port", "1", "--measure", "40"});
        return options;
    }

    char** envp_;
    std::string emulatorLog_;
    std::string programLog_;
    Child emulator_;
    std::unique_ptr<Child> program_;
};

// The program as an operator uses it: on its serial port, against the demo scanner (the
// emulator on a pseudo terminal as port 1) sending 25 frames a second, logged in, the status
// information window closed, the live contour on the measure sheet. The program runs in a child
// process of its own (this bench again, running the program's main with the operator above).
// After 5 s, its CPU over the given seconds in 60-second windows (median and worst), and the
// frames its graph painted meanwhile.
void BM_ProgramCpuAgainstEmulator(benchmark::State& state) {
    const fs::path home =
        fs::temp_directory_path() / ("vq4_bench_hmi_emu_" + std::to_string(getpid()));
    fs::create_directories(home);
    ChildEnvironment env(home);
    const std::string log = (home / "emulator.log").string();
    const std::string programLog = (home / "program.log").string();
    for (auto _ : state) {
        OperatedProgram operated(env.get(), log, programLog);
        if (!operated.start(state)) return;
        const auto [before, after] = measureChild(state, operated.programPid(), programLog);
        state.counters["static_repaints"] = after.statics - before.statics;
        state.counters["timer_ticks_per_s"] =
            after.at > before.at ? (after.timerTicks - before.timerTicks) / (after.at - before.at)
                                 : 0.0;
    }
    fs::remove_all(home);
}
BENCHMARK(BM_ProgramCpuAgainstEmulator)
    ->ArgNames({"seconds"})
    ->Arg(600)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// For comparison, what a frame costs here that is not the program's: a bare window the size of
// the main graph that repaints a 64-pixel square 25 times a second (the event loop, the paint
// and the window system's handoff, without reading a line or drawing a contour).
class BareWidget : public QWidget {
  public:
    // Repainting on its own timer, or only when asked (by a reader of a line). With
    // `programArea`, each frame repaints as much of it as a frame of the demo scanner repaints
    // of the program's graph (ten 104 x 32 strips of 32-pixel tiles, about 33,000 pixels, moving
    // along a ring from frame to frame), each strip copied from a kept picture as the graph
    // copies its changed tiles: reading a line and showing each frame at the program's size of
    // repaint, without decoding or drawing anything.
    explicit BareWidget(bool ticking = true, bool programArea = false)
        : programArea_(programArea) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(1000, 550);
        if (programArea_) {
            picture_ = QImage(size(), QImage::Format_RGB32);
            picture_.fill(Qt::black);
            QPainter p(&picture_);
            p.setPen(Qt::darkGray);
            for (int x = 0; x < width(); x += 50) p.drawLine(x, 0, x, height());
            for (int y = 0; y < height(); y += 50) p.drawLine(0, y, width(), y);
        }
        tick_.callOnTimeout([this] { frame(); });
        if (ticking) tick_.start(40);
    }
    void frame() {
        if (!programArea_) {
            update(QRect(200, 200, 64, 64));
            return;
        }
        constexpr double kPi = 3.14159265358979323846;
        QRegion strips;
        for (int k = 0; k < 10; ++k) {
            const double a = 2 * kPi * k / 10.0 + 0.035 * turn_;
            const int x = int(500 + 380 * std::cos(a)) / 32 * 32;
            const int y = int(275 + 200 * std::sin(a)) / 32 * 32;
            strips += QRect(x, y, 104, 32);
        }
        ++turn_;
        update(strips);
    }
    unsigned framesPainted() const { return frames_; }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        ++frames_;
        if (!programArea_) {
            p.fillRect(rect(), (frames_ % 2) != 0 ? Qt::black : Qt::darkGray);
            return;
        }
        for (const QRect& r : event->region()) {
            p.setClipRect(r);
            p.drawImage(r, picture_, r);
        }
    }

  private:
    bool programArea_;
    QImage picture_;
    int turn_ = 0;
    QTimer tick_;
    unsigned frames_ = 0;
};

// Every 2 s, what the window painted, in the operated program's words for lastPaintCounts.
void reportBareFrames(QTimer& timer, const BareWidget& widget) {
    QObject::connect(&timer, &QTimer::timeout, [&widget] {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::printf("frames %u static 0 at %.3f\n", widget.framesPainted(), now);
        std::fflush(stdout);
    });
    timer.start(2000);
}

int bare(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWidget widget;
    widget.show();
    QTimer report;
    reportBareFrames(report, widget);
    return app.exec();
}

// The bare window, repainted once for each frame a thread of its own reads from a line (a
// pseudo terminal the bench feeds 281-byte frames, as long as the demo scanner's, 25 a second):
// the least a program that reads a serial line in a thread and shows each frame pays here.
int bareReader(int argc, char** argv, bool programArea) {
    QApplication app(argc, argv);
    BareWidget widget(false, programArea);
    widget.show();
    const int fd = ::open(argv[2], O_RDWR | O_NOCTTY);
    if (fd < 0) return 1;
    QTimer report;
    reportBareFrames(report, widget);
    std::thread reader([fd, &widget] {
        std::array<char, 8192> buffer{};
        size_t pending = 0;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 100);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            // A line that hangs up or fails ends the reading: no frames, which the bench sees.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
            if (n < 0) continue;
            for (pending += static_cast<size_t>(n); pending >= 281; pending -= 281)
                QMetaObject::invokeMethod(
                    &widget, [&widget] { widget.frame(); }, Qt::QueuedConnection);
        }
    });
    reader.detach();
    return app.exec();
}

// A pseudo terminal whose line is held open in raw mode, so that a reader's open finds it as
// it is and its writes never meet a line that hung up.
class Pty {
  public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        path_ = ::ptsname(master_);
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return;
        ::cfmakeraw(&t);
        ok_ = ::tcsetattr(slave_, TCSANOW, &t) == 0;
    }
    ~Pty() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    bool ok() const { return ok_; }
    int master() const { return master_; }
    // The line's device path, for the reader.
    const std::string& path() const { return path_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    bool ok_ = false;
};

// A pseudo terminal fed 281-byte frames every 40 ms from a thread of its own.
class FedLine {
  public:
    FedLine() {
        if (!pty_.ok()) return;
        feeder_ = std::thread([this] {
            std::array<char, 281> frame{};
            auto next = std::chrono::steady_clock::now();
            while (!stop_) {
                next += std::chrono::milliseconds(40);
                std::this_thread::sleep_until(next);
                frame[3] = static_cast<char>(frame[3] + 1);
                if (::write(pty_.master(), frame.data(), frame.size()) < 0) break;
            }
        });
    }
    ~FedLine() {
        stop_ = true;
        if (feeder_.joinable()) feeder_.join();
    }
    bool ok() const { return feeder_.joinable(); }
    const std::string& path() const { return pty_.path(); }

  private:
    Pty pty_;
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

void BM_BareWindowCpuAt25Frames(benchmark::State& state) {
    const fs::path home =
        fs::temp_directory_path() / ("vq4_bench_hmi_bare_" + std::to_string(getpid()));
    fs::create_directories(home);
    ChildEnvironment env(home);
    for (auto _ : state) {
        // Second argument 1: repainted for each frame read from a fed line.
        const bool reading = state.range(1) != 0;
        std::unique_ptr<FedLine> line;
        std::vector<std::string> args{"--bare"};
        if (reading) {
            line = std::make_unique<FedLine>();
            if (!line->ok()) {
                state.SkipWithError("cannot open a pseudo terminal");
                return;
            }
            args = {"--bare-reader", line->path()};
        }
        const std::string log = (home / "bare.log").string();
        Child window(g_self, args, env.get(), log);
        if (window.pid() <= 0) {
            state.SkipWithError("cannot start the bare window");
            return;
        }
        measureChild(state, window.pid(), log);
    }
    fs::remove_all(home);
}
BENCHMARK(BM_BareWindowCpuAt25Frames)
    ->ArgNames({"seconds", "reading_a_line"})
    ->Args({600, 0})
    ->Args({600, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);


// Ends this bench with an error when a run outlasts its bound (a child that never gets
// going, a wait that never ends): the children it was given are killed, then the process exits.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds bound)
        : thread_([this, bound] {
              std::unique_lock<std::mutex> lk(mutex_);
              if (done_.wait_for(lk, bound, [this] { return finished_; })) return;
              for (pid_t pid : pids_) ::kill(pid, SIGKILL);
              std::fprintf(stderr, "bench_hmi_draw: the run did not end within %lld s\n",
                           static_cast<long long>(bound.count()));
              std::_Exit(2);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lk(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    void watch(pid_t pid) {
        std::lock_guard<std::mutex> lk(mutex_);
        if (pid > 0) pids_.push_back(pid);
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::vector<pid_t> pids_;
    std::thread thread_;  // last: it starts with the members above in place
};

// A process measured over the same seconds as others: its CPU and the frames its log reports.
class Watched {
  public:
    Watched(pid_t pid, std::string log) : pid_(pid), log_(std::move(log)) {}
    void start() {
        atStart_ = lastPaintCounts(log_);
        cpuAtStart_ = cpuSeconds(pid_);
    }
    // Since start(): CPU seconds taken, frames painted a second and the timers' own ticks a
    // second (the program's).
    struct Use {
        double cpuSeconds;
        double framesPerS;
        double timerTicksPerS;
    };
    Use finish() const {
        const PaintCounts now = lastPaintCounts(log_);
        const double seconds = now.at - atStart_.at;
        return {cpuSeconds(pid_) - cpuAtStart_, framesPerSecond(atStart_, now),
                seconds > 0 ? (now.timerTicks - atStart_.timerTicks) / seconds : 0.0};
    }

  private:
    pid_t pid_;
    std::string log_;
    double cpuAtStart_ = 0;
    PaintCounts atStart_;
};

// ---- The comparison window shows the program's pixels

using Frame = std::vector<uint8_t>;

// The frames in a line's bytes, marks included (00 00 id ... 00 00 00; two zero data bytes are
// followed by a stuffed 0xFF, so the end mark never occurs inside).
std::vector<Frame> wireFrames(const std::vector<uint8_t>& bytes) {
    std::vector<Frame> frames;
    Frame frame;
    int zeros = 0;
    bool inside = false;
    for (uint8_t b : bytes) {
        if (!inside) {
            if (b != 0 && b != 0xFF && zeros >= 2) {
                frame = {0, 0, b};
                inside = true;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            continue;
        }
        frame.push_back(b);
        const size_t n = frame.size();
        if (n >= 6 && frame[n - 1] == 0 && frame[n - 2] == 0 && frame[n - 3] == 0) {
            frames.push_back(frame);
            inside = false;
            zeros = 3;
        }
    }
    return frames;
}

// `count` measurement frames as a demo scanner of its own (the emulator without a port, its
// couple fixed) sends them on its line; fewer when they did not come within a minute.
std::vector<Frame> recordMeasurementFrames(const fs::path& dir, size_t count) {
    const std::string log = (dir / "recorded_scanner.log").string();
    Child scanner((fs::path(g_self).parent_path() / "vq4_emulator").string(),
                  {"--measure", "40", "--couple", "1"}, environ, log);
    std::string path;
    if (scanner.pid() > 0 && waitForLine(log, "/dev/", 60)) {
        std::ifstream in(log);
        std::getline(in, path);
    }
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_NOCTTY);
    std::vector<Frame> frames;
    if (fd < 0) return frames;
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    std::vector<uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (frames.size() < count && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 500) <= 0) continue;
        std::array<uint8_t, 4096> buffer{};
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
        frames.clear();
        for (Frame& f : wireFrames(bytes))
            if (f[2] == 0x20 || f[2] == 0x21 || f[2] == 0x23) frames.push_back(std::move(f));
    }
    ::close(fd);
    if (frames.size() > count) frames.resize(count);
    return frames;
}

bool writeAll(int fd, const Frame& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The part of the graph that other widgets lie over (the pan buttons, the unit label): those
// stacked after it or after one of its ancestors, and its own children. Graph coordinates.
QRegion coveredPart(QWidget& graph) {
    QRegion covered;
    QWidget* top = graph.window();
    const QPoint origin = graph.mapTo(top, QPoint(0, 0));
    const auto cover = [&](QWidget* w) {
        if (w->isVisible() && !w->isWindow())
            covered += QRect(w->mapTo(top, QPoint(0, 0)) - origin, w->size()) & graph.rect();
    };
    for (QObject* o : graph.children())
        if (auto* w = qobject_cast<QWidget*>(o)) cover(w);
    for (QWidget* w = &graph; w->parentWidget() != nullptr && !w->isWindow();
         w = w->parentWidget()) {
        bool after = false;
        for (QObject* o : w->parentWidget()->children()) {
            if (o == w) after = true;
            else if (auto* sibling = qobject_cast<QWidget*>(o); after && sibling) cover(sibling);
        }
    }
    return covered;
}

// The check, in a process of its own on the offscreen platform: the operator program's graph as
// the operated program shows it (its main panel at its opening size, the measure sheet's ranges,
// fields on it) and the comparison window made from its view, each reading a line of its own:
// the program through the library, the window through its own reader. Measurement frames
// recorded from a demo scanner are written to both lines one at a time; once both have drawn a
// frame and painted what it changed, the pixels each shows are compared. Exit 0 when none ever
// differed; the pictures of the first difference are left in its directory.
int samePicture() {
    const fs::path dir = std::getenv("XDG_CONFIG_HOME");
    // A screen of the size the runs' display has, so that the main panel opens, and the graph
    // is laid out, as in the runs.
    std::ofstream(dir / "screen.json")
        << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (dir / "screen.json").string()).c_str(),
           1);
    const std::vector<Frame> frames = recordMeasurementFrames(dir, 60);
    if (frames.size() < 60) {
        std::printf("same picture: the demo scanner gave %zu frames of 60\n", frames.size());
        return 2;
    }
    // The program's line as its serial port 1.
    Pty programLine, windowLine;
    if (!programLine.ok() || !windowLine.ok()) return 2;
    fs::create_directories(dir / "Tarvo");
    std::ofstream(dir / "Tarvo" / "settings.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\n\"COM1\"=\""
        << programLine.path() << "\"\n";
    ::fcntl(programLine.master(), F_SETFL, O_NONBLOCK);

    char name[] = "bench_hmi_draw";
    char* uiArgs[] = {name, nullptr};
    uiInitRunTime(1, uiArgs);
    int rc = 2;
    {
        Graph program(true);
        vq4::plot::PlotWidget& graph = *hmiMainGraph();
        const std::string config = (fs::path(g_self).parent_path() / "config_files").string();
        const bool linked =
            initErrHandlerDLL("error.log", (config + "/vq4error_list.cfg").c_str(), nullptr) == 0 &&
            initStsInterfaceDLL(nullptr) == 0 && initPtkVQInterfaceDLL(1, 115200, 232, 5) == 0 &&
            initCmdProcessMotionDLL(&measure_func) == 0 && cmdStartReading() == 0;
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_MEASURE, UI_ATTR_ENABLED, 1);
        // The program's window on the screen before its pixels are taken.
        const auto shownBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(graph.window()->windowHandle() && graph.window()->windowHandle()->isExposed()) &&
               std::chrono::steady_clock::now() < shownBy)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        const std::string view = (dir / "program_view").string();
        std::unique_ptr<QWidget> window;
        if (linked && saveProgramView(graph, view))
            window = makeContourWindow(windowLine.path(), view);
        if (!window) {
            std::printf("same picture: the library's line or the window did not start\n");
            std::fflush(stdout);
            std::_Exit(2);
        }
        window->show();
        QWidget& programWindow = *graph.window();
        const QRect graphPart(graph.mapTo(&programWindow, QPoint(0, 0)), graph.size());
        const QRegion covered = coveredPart(graph);
        const quint64 before = measurePeer().measurement.frameCount();
        long long compared = 0, different = 0;
        int differingFrames = 0;
        for (size_t k = 0; k < frames.size(); ++k) {
            if (!writeAll(programLine.master(), frames[k]) ||
                !writeAll(windowLine.master(), frames[k]))
                break;
            // Both have taken the frame and drawn it; then what they asked to repaint is painted.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            const auto drawn = [&] {
                return measurePeer().measurement.frameCount() >= before + k + 1 &&
                       !measurePeer().measurement.pending() && measurePeer().measure == 0 &&
                       contourWindowFramesShown(*window) >= k + 1;
            };
            while (!drawn() && std::chrono::steady_clock::now() < end) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                std::array<uint8_t, 256> sent{};  // what the library writes to its line
                while (::read(programLine.master(), sent.data(), sent.size()) > 0) {
                }
            }
            if (!drawn()) {
                std::printf("same picture: frame %zu was not drawn by both within a minute\n", k);
                break;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            QCoreApplication::processEvents();
            const QImage ours = shownPixels(programWindow, graphPart);
            const QImage theirs = shownPixels(*window, window->rect());
            if (ours.size() != theirs.size()) {
                std::printf("same picture: the window is %dx%d, the graph %dx%d\n",
                            theirs.width(), theirs.height(), ours.width(), ours.height());
                different = -1;
                break;
            }
            QImage diff(ours.size(), QImage::Format_RGB32);
            diff.fill(Qt::black);
            long long here = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x) {
                    if (covered.contains(QPoint(x, y))) continue;
                    ++compared;
                    if (ours.pixel(x, y) == theirs.pixel(x, y)) continue;
                    ++here;
                    diff.setPixel(x, y, 0xFFFFFF);
                }
            if (here > 0 && differingFrames++ == 0) {
                ours.save(QString::fromStdString((dir / "program.png").string()));
                theirs.save(QString::fromStdString((dir / "window.png").string()));
                diff.save(QString::fromStdString((dir / "difference.png").string()));
                std::printf("same picture: frame %zu differs in %lld pixels, see %s\n", k, here,
                            (dir / "difference.png").c_str());
            }
            different += here;
        }
        const size_t checked = frames.size();
        std::printf("same picture: %zu frames, %d x %d pixels, %lld compared, %lld different\n",
                    checked, graph.width(), graph.height(), compared, different);
        rc = compared > 0 && different == 0 ? 0 : 1;
    }
    std::fflush(stdout);
    // The library's threads and the window's reader are still at work: out without tidying.
    std::_Exit(rc);
}

// Runs the check in a child of its own (samePicture): true when the window showed the program's
// pixels; otherwise the benchmark's error, naming the check's log.
bool checkSamePicture(benchmark::State& state, const fs::path& home) {
    const fs::path dir = home / "same_picture";
    fs::create_directories(dir);
    ChildEnvironment env(dir);
    const std::string log = (dir / "check.log").string();
    Child check(g_self, {"--same-picture"}, env.get(), log);
    const int rc = check.waitForExit(600);
    std::ifstream in(log);
    std::string line;
    long long frames = 0, width = 0, height = 0, compared = 0, different = -1;
    while (std::getline(in, line))
        std::sscanf(line.c_str(),
                    "same picture: %lld frames, %lld x %lld pixels, %lld compared, %lld different",
                    &frames, &width, &height, &compared, &different);
    state.counters["same_picture_frames"] = double(frames);
    state.counters["same_picture_width"] = double(width);
    state.counters["same_picture_height"] = double(height);
    state.counters["same_picture_pixels_different"] = double(different);
    if (rc == 0) return true;
    state.SkipWithError(
        ("the comparison window does not show the program's pixels, see " + log).c_str());
    return false;
}

// The check alone: the comparison window and the program's graph on the same recorded frames.
void BM_ContourWindowShowsTheProgramsPixels(benchmark::State& state) {
    const fs::path home =
        fs::temp_directory_path() / ("vq4_bench_hmi_same_" + std::to_string(getpid()));
    for (auto _ : state)
        if (!checkSamePicture(state, home)) return;
    fs::remove_all(home);
}
BENCHMARK(BM_ContourWindowShowsTheProgramsPixels)->Iterations(1)->Unit(benchmark::kSecond);

// The machine's load average over the last minute.
double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// The operated program against the demo scanner and, beside it, the floor it is measured
// against: the comparison window (contour_window.h) showing the program's very picture, reading
// a second demo scanner's line, with nothing of the program or the library. First the check that
// it shows the program's pixels (an error otherwise). Each runs in a process of its own over the
// same seconds, so whatever the machine does meanwhile weighs on both alike; their ratio is what
// the program adds to reading the line and showing the contour. Both scanners keep their field
// couple, so the program's picture stays the one the window took over. Second argument: busy
// threads per core beside them, in a process of their own. After 5 s, the run's seconds
// (VQ4_BENCH_CPU_SECONDS as above) in windows of VQ4_BENCH_WINDOW_SECONDS (default 120): the CPU
// of each as a share of one core, the ratio program / window of each window (median, lowest,
// highest), the frames each painted a second, and the machine's load at the start and the end.
void BM_ProgramBesideContourWindow(benchmark::State& state) {
    const char* override = std::getenv("VQ4_BENCH_CPU_SECONDS");
    const int seconds =
        override != nullptr ? std::atoi(override) : static_cast<int>(state.range(0));
    const char* windowOverride = std::getenv("VQ4_BENCH_WINDOW_SECONDS");
    const int windowSeconds =
        std::clamp(windowOverride != nullptr ? std::atoi(windowOverride) : 120, 1, seconds);
    // The check, start-up (up to 60 s and 240 s waited for below), the measured seconds and a
    // margin.
    Watchdog watchdog(std::chrono::seconds(seconds + 1200));
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int busy = cores * static_cast<int>(state.range(1));
    const fs::path home =
        fs::temp_directory_path() / ("vq4_bench_hmi_side_" + std::to_string(getpid()));
    fs::create_directories(home);
    if (!checkSamePicture(state, home)) return;
    ChildEnvironment env(home, {"VQ4_BENCH_GRAPH_VIEW=" + (home / "program_view").string()});
    const std::string emulatorLog = (home / "emulator.log").string();
    const std::string programLog = (home / "program.log").string();
    const std::string lineLog = (home / "window_scanner.log").string();
    const std::string windowLog = (home / "window.log").string();
    for (auto _ : state) {
        OperatedProgram operated(env.get(), emulatorLog, programLog, {"--couple", "1"});
        watchdog.watch(operated.emulatorPid());
        const bool started = operated.start(state);
        watchdog.watch(operated.programPid());
        if (!started) return;
        if (!waitForLine(programLog, "view saved", 1)) {
            state.SkipWithError(("the program's view was not saved, see " + programLog).c_str());
            return;
        }
        const pid_t program = operated.programPid();
        // The window's own demo scanner: not in the port map, its line named on its first line.
        Child scanner((fs::path(g_self).parent_path() / "vq4_emulator").string(),
                      {"--measure", "40", "--couple", "1"}, env.get(), lineLog);
        watchdog.watch(scanner.pid());
        std::string linePath;
        if (scanner.pid() > 0 && waitForLine(lineLog, "/dev/", 60)) {
            std::ifstream in(lineLog);
            std::getline(in, linePath);
        }
        if (linePath.empty()) {
            state.SkipWithError(("the window's scanner did not start, see " + lineLog).c_str());
            return;
        }
        Child window(g_self, {"--contour-window", linePath, (home / "program_view").string()},
                     env.get(), windowLog);
        watchdog.watch(window.pid());
        if (window.pid() <= 0 || !waitForLine(windowLog, "frames", 60)) {
            state.SkipWithError(("the contour window did not start, see " + windowLog).c_str());
            return;
        }
        BusyMachine machine(busy);
        watchdog.watch(machine.pid());
        if (machine.failed(busy)) {
            state.SkipWithError("cannot start the busy threads");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double loadBefore = loadAverage();
        Watched total[] = {{program, programLog}, {window.pid(), windowLog}};
        for (Watched& w : total) w.start();
        std::vector<double> ratios;
        const auto start = std::chrono::steady_clock::now();
        for (int from = 0; from + windowSeconds <= seconds; from += windowSeconds) {
            Watched part[] = {{program, programLog}, {window.pid(), windowLog}};
            for (Watched& w : part) w.start();
            for (int s = from + 1; s <= from + windowSeconds; ++s)
                std::this_thread::sleep_until(start + std::chrono::seconds(s));
            const double programCpu = part[0].finish().cpuSeconds;
            const double windowCpu = part[1].finish().cpuSeconds;
            if (windowCpu > 0) ratios.push_back(programCpu / windowCpu);
        }
        const Watched::Use programUse = total[0].finish();
        const Watched::Use windowUse = total[1].finish();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::sort(ratios.begin(), ratios.end());
        state.SetIterationTime(wall);
        state.counters["program_cpu_percent"] = 100.0 * programUse.cpuSeconds / wall;
        state.counters["window_cpu_percent"] = 100.0 * windowUse.cpuSeconds / wall;
        state.counters["windows"] = double(ratios.size());
        state.counters["ratio_median"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
        state.counters["ratio_lowest"] = ratios.empty() ? 0.0 : ratios.front();
        state.counters["ratio_highest"] = ratios.empty() ? 0.0 : ratios.back();
        state.counters["program_frames_per_s"] = programUse.framesPerS;
        state.counters["window_frames_per_s"] = windowUse.framesPerS;
        state.counters["program_timer_ticks_per_s"] = programUse.timerTicksPerS;
        state.counters["load_begin"] = loadBefore;
        state.counters["load_end"] = loadAverage();
    }
    fs::remove_all(home);
}
BENCHMARK(BM_ProgramBesideContourWindow)
    ->ArgNames({"seconds", "busy_per_core"})
    ->Args({600, 0})
    ->Args({600, 2})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--bare") == 0) return bare(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--bare-reader") == 0)
        return bareReader(argc, argv, false);
    if (argc == 3 && std::strcmp(argv[1], "--bare-reader-area") == 0)
        return bareReader(argc, argv, true);
    if (argc == 4 && std::strcmp(argv[1], "--contour-window") == 0)
        return contourWindowMain(argc, argv);
    hmiInstallProgramParts(hmiProgramPages());
    if (argc == 3 && std::strcmp(argv[1], "--burn") == 0) burn(std::atoi(argv[2]));
    if (argc == 2 && std::strcmp(argv[1], "--operate") == 0) return operate();
    g_self = fs::read_symlink("/proc/self/exe").string();
    if (argc == 2 && std::strcmp(argv[1], "--same-picture") == 0) return samePicture();
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The settings of this run stay out of the user's.
    const fs::path home =
        fs::temp_directory_path() / ("vq4_bench_draw_" + std::to_string(getpid()));
    fs::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (argc > 1) g_warmUpSeconds = std::atof(argv[1]);
    char name[] = "bench_hmi_draw";
    char* uiArgs[] = {name, nullptr};
    uiInitRunTime(1, uiArgs);
    {
        Graph graph;
        g_graph = &graph;
        benchmark::RunSpecifiedBenchmarks();
        g_graph = nullptr;
    }
    uiCloseRunTime();
    benchmark::Shutdown();
    fs::remove_all(home);
    return 0;
}
