// Start-up time of the operator program: from launching the process to the first paint of its
// main window, on the simulated scanner. Each iteration starts this program anew as the
// operator program (same code and the same initialisation chain as vq4_hmi, with a hook that
// reports the first paint of the main window through a pipe and ends the program), so the time
// includes loading the libraries, the splash, the whole initialisation chain, the set-up of the
// main panel and whatever the user-interface loop does before the window is painted.
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_hmi_startup
// Without a display it runs on the offscreen platform.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hmi_main.h"
#include "hmi_seams.h"
#include "ui/ui.h"

extern char** environ;

namespace {

int g_reportFd = -1;

// The operator program with a report of its shown main window.
int runAsProgram(int fd) {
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
    return hmiMain(3, argv);
}

std::string g_self;
std::string g_settings;

void BM_LaunchToShownMainWindow(benchmark::State& state) {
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
                                   const_cast<char*>(fdText.c_str()), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (::posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
            state.SkipWithError("spawn");
            return;
        }
        ::close(writeFd);
        char shown = 0;
        const ssize_t n = ::read(pipeFds[0], &shown, 1);
        const auto seen = std::chrono::steady_clock::now();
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
BENCHMARK(BM_LaunchToShownMainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--as-program") == 0)
        return runAsProgram(std::atoi(argv[2]));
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
