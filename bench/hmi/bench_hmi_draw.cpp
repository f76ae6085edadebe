// The operator program's main graph at work.
//  - BM_DrawContourAndFields: one live 529-point contour with its runs (three marked stretches)
//    and the fourteen protective fields (with a reference contour), drawn through the program's
//    own code (updateMeasureDisplay, funcLoadAndDisplaySFArea) onto the plot widget.
//  - BM_DrawAndPaint: the same and the graph rendered once as it appears (1280 x 800 panel).
//  - BM_ProgramCpuWhileStreaming: vq4_hmi (beside this program) on the simulated scanner; after a
//    warm-up for the start-up (first argument in seconds, default 25) the CPU time the process
//    takes in 10 s, as a share of one core.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_hmi_draw
// Without a display it runs on the offscreen platform.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "callback.h"
#include "def_pa.h"
#include "dll_exports.h"
#include "graph_view.h"
#include "hmi_main.h"
#include "hmi_main_uir.h"
#include "hmi_seams.h"
#include "measure_display.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"
#include "vq_config.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string g_self;
double g_warmUpSeconds = 25.0;

// The main panel on the real contour, language and settings modules, its fourteen fields
// prepared in their contour areas (the "configuration" hands them out as they are).
class Graph {
  public:
    Graph() {
        const fs::path dir = fs::path(g_self).parent_path();
        const std::string config = (dir / "config_files").string();
        hmiRegisterCallbacks();
        hmiRegisterPanelBuilders();
        const std::string appDir = dir.string();
        appDir.copy(application_path, appDir.size());
        application_path[appDir.size()] = 0;
        initPcCfgManagerDLL("VQ4-configprogram", (config + "/vq4_pccfglayout.cfg").c_str());
        initLanguageDLL(config.c_str(), "vq4language_*.cfg");
        langReadFromFile((config + "/vq4language_english.cfg").c_str());
        initContourDLL(4);
        hmiResetProgramState();
        panelMain = uiLoadPanel(0, kHmiMainUir, PANEL_MAIN);
        initMainPanel();
        uiSetPanelAttribute(panelMain, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_NORMAL);
        uiSetPanelSize(panelMain, 800, 1280);
        uiDisplayPanel(panelMain);
        layoutMainPanel(0, 0);
        uiSetCtrlAttribute(panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
        hmiMainGraph()->setAxisRanges(-8.0, 8.0, -1.0, 9.0);

        HmiLibrary& lib = hmiLibrary();
        lib.getContour = [](int, std::uint32_t) { return 1; };
        lib.cfgDataValid = [] { return 1; };
        lib.resetDisplaySFArea = [] { return 0; };
        for (int i = 0; i < kProtectedAreaCount; ++i) {
            ProtectedAreaRecord& r = ProtectedAreaStruct[i];
            r.visible = 1;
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
        uiDiscardPanel(panelMain);
        panelMain = 0;
        doneContourDLL();
        doneLanguageDLL();
        donePcCfgManagerDLL();
    }

    void draw() {
        measure.store(0);
        measure_func(frame_.data(), 529, 0, 528, 1, nullptr, 0);
        updateMeasureDisplay();
        funcLoadAndDisplaySFArea();
        measure.store(0);
    }

  private:
    std::vector<ConPointRecord> frame_;
};

Graph* g_graph = nullptr;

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

void BM_ProgramCpuWhileStreaming(benchmark::State& state) {
    const fs::path dir = fs::path(g_self).parent_path();
    const std::string program = (dir / "vq4_hmi").string();
    const fs::path home = fs::temp_directory_path() / ("vq4_bench_hmi_" + std::to_string(getpid()));
    fs::create_directories(home);
    const std::string xdg = "XDG_CONFIG_HOME=" + home.string();
    for (auto _ : state) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) env.emplace_back(*e);
        env.push_back(xdg);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string a0 = program, a1 = "-source", a2 = "simulate";
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start vq4_hmi");
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(g_warmUpSeconds));
        const double before = cpuSeconds(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double used = cpuSeconds(pid) - before;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        state.SetIterationTime(wall);
        state.counters["cpu_seconds"] = used;
        state.counters["cpu_percent_of_one_core"] = 100.0 * used / wall;
    }
    fs::remove_all(home);
}
BENCHMARK(BM_ProgramCpuWhileStreaming)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    g_self = fs::read_symlink("/proc/self/exe").string();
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
