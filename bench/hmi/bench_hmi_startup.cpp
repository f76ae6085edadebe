// Start-up time of the operator program: from launching the process to the first paint of its
// main window, on the simulated scanner and against the demo scanner (the emulator on a pseudo
// terminal). Each iteration starts this program anew as the
// operator program (same code and the same initialisation chain as vq4_hmi, with a hook that
// reports the first paint of the main window through a pipe and ends the program), so the time
// includes loading the libraries, the splash, the whole initialisation chain, the set-up of the
// main panel and whatever the user-interface loop does before the window is painted.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_hmi_startup
// Without a display it runs on the offscreen platform.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/hmi_main.h"
#include "app/hmi_seams.h"
#include "program_pages.h"
#include "ui/ui.h"

extern char** environ;

namespace {

int g_reportFd = -1;
// Far beyond any start-up: the simulated scanner's time-outs take about 6 s.
constexpr int kShownBoundMs = 120000;

// The operator program with a report of its shown main window; on the simulated scanner, or on
// its serial port (the emulator) when com is set.
int runAsProgram(int fd, bool com) {
    g_reportFd = fd;
    hmiHooks().instanceName = "vq4_hmi_bench_" + std::to_string(::getpid());
    hmiHooks().mainPanelShown = [] {
        const char shown = 'S';
        if (::write(g_reportFd, &shown, 1) != 1) std::abort();
        uiQuitUserInterface(0);
    };
    char name[] = "vq4_hmi";
    char source[] = "-source";
    char simulate[] = "simulate";
    char* argv[] = {name, source, simulate, nullptr};
    if (com) {
        char* comArgv[] = {name, nullptr};
        return hmiMain(1, comArgv);
    }
    return hmiMain(3, argv);
}

std::string g_self;
std::string g_settings;

// The demo scanner for the runs against a serial port: the emulator beside this program on a
// pseudo terminal, entered into the port map of this run's settings as port 1.
class DemoScanner {
  public:
    DemoScanner() {
        const std::filesystem::path dir = std::filesystem::path(g_self).parent_path();
        const std::string program = (dir / "vq4_emulator").string();
        log_ = g_settings + "/emulator.log";
        std::string a0 = program, a1 = "--port", a2 = "1";
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (::posix_spawn(&pid_, program.c_str(), &files, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&files);
        // Ready once its pseudo terminal is in the port map.
        for (int i = 0; pid_ > 0 && i < 300 && !ready(); ++i) ::usleep(100000);
    }
    ~DemoScanner() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool ready() const {
        std::ifstream in(log_);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("serial port", 0) == 0) return true;
        return false;
    }

  private:
    pid_t pid_ = 0;
    std::string log_;
};

void launchToShownMainWindow(benchmark::State& state, bool com) {
    double exitSeconds = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        // The child keeps the write end across exec.
        const int writeFd = ::dup(pipeFds[1]);
        ::close(pipeFds[1]);
        const std::string fdText = std::to_string(writeFd);
        std::vector<char*> args = {g_self.data(), const_cast<char*>("--as-program"),
                                   const_cast<char*>(fdText.c_str()),
                                   const_cast<char*>(com ? "com" : "simulate"), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (::posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
            state.SkipWithError("spawn");
            return;
        }
        ::close(writeFd);
        // A program that waits on a window of its own (a box at start-up) never reports: it is
        // ended after the bound, and the run with it.
        char shown = 0;
        pollfd report{pipeFds[0], POLLIN, 0};
        const ssize_t n =
            ::poll(&report, 1, kShownBoundMs) == 1 ? ::read(pipeFds[0], &shown, 1) : 0;
        const auto seen = std::chrono::steady_clock::now();
        if (n != 1) ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const auto ended = std::chrono::steady_clock::now();
        ::close(pipeFds[0]);
        if (n != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not show its main window");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
        exitSeconds += std::chrono::duration<double>(ended - seen).count();
    }
    state.counters["shut_down_ms"] =
        benchmark::Counter(exitSeconds * 1000.0 / static_cast<double>(state.iterations()));
}
void BM_LaunchToShownMainWindow(benchmark::State& state) {
    launchToShownMainWindow(state, false);
}
BENCHMARK(BM_LaunchToShownMainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Against the demo scanner, which answers the requests of the start-up.
void BM_LaunchToShownMainWindowAgainstEmulator(benchmark::State& state) {
    DemoScanner scanner;
    if (!scanner.ready()) {
        state.SkipWithError("the scanner emulator did not start (build vq4_emulator)");
        return;
    }
    launchToShownMainWindow(state, true);
}
BENCHMARK(BM_LaunchToShownMainWindowAgainstEmulator)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    hmiInstallProgramParts(hmiProgramPages());
    if (argc == 4 && std::strcmp(argv[1], "--as-program") == 0)
        return runAsProgram(std::atoi(argv[2]), std::strcmp(argv[3], "com") == 0);
    g_self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Settings and logs of its own, so that the operator's stay as they are.
    g_settings =
        (std::filesystem::temp_directory_path() / ("vq4_hmi_bench_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(g_settings);
    ::setenv("XDG_CONFIG_HOME", g_settings.c_str(), 1);
    ::setenv("XDG_STATE_HOME", g_settings.c_str(), 1);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_settings);
    return 0;
}
