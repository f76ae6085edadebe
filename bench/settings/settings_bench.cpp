// What the settings file costs a start of the program when it holds one large value written by
// somebody else (4 MB, and the largest file still read, 16 MB): the settings work of a start
// (the manager opens the file and writes the 40 defaults it misses, 40 parameters change, the
// manager ends and writes them) must stay well under a second. For comparison, the same 40
// writes straight into the store, each its own rewrite with its sync, and the reading alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/msc_save_stream.h"
#include "foundation/pccfg_manager.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr int kParameters = 40;
const char* const kApp = "VQ4-configprogram";

// A folder of this run; the store of the current user is pointed into it.
const fs::path& Folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("vq4-settings-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        setenv("XDG_CONFIG_HOME", d.c_str(), 1);
        return d;
    }();
    return dir;
}

const fs::path& LayoutFile() {
    static const fs::path path = [] {
        const fs::path p = Folder() / "layout.cfg";
        MscSaveOFStream out(p, std::ios::out | std::ios::trunc, true);
        for (int i = 0; i < kParameters; ++i) out << "2 \"P" << i << "\" " << i << "\n";
        out.Close();
        return p;
    }();
    return path;
}

// The settings file as another program left it: its own key with one large value.
std::string Settings(size_t valueBytes) {
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n\"big\"=\"" +
           std::string(valueBytes, 'v') + "\"\n";
}

std::string Parameter(int i) {
    std::string name = "P";
    name += std::to_string(i);
    return name;
}

void Put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void BM_StartUpSettingsWork(benchmark::State& state) {
    (void)Folder();
    const fs::path file = RegistryStore::DefaultFilePath();
    fs::create_directories(file.parent_path());
    const std::string text = Settings(static_cast<size_t>(state.range(0)) << 20);
    const std::string layout = LayoutFile().string();
    for (auto _ : state) {
        state.PauseTiming();
        Put(file, text);
        state.ResumeTiming();
        {
            PcCfgManager manager(kApp, layout);
            for (int i = 0; i < kParameters; ++i)
                manager.SetIntegerParameter(Parameter(i), 1000 + i);
        }
    }
    state.SetLabel(std::to_string(state.range(0)) + " MB value");
}
BENCHMARK(BM_StartUpSettingsWork)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FortySingleWrites(benchmark::State& state) {
    const fs::path file = Folder() / "single.reg";
    const std::string text = Settings(static_cast<size_t>(state.range(0)) << 20) +
                             "\n[HKEY_CURRENT_USER\\Software\\Tarvo\\X]\n";
    uint32_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Put(file, text);
        state.ResumeTiming();
        RegistryStore store(file);
        ++round;
        for (int i = 0; i < kParameters; ++i)
            store.SetDword("Software\\Tarvo\\X", Parameter(i), round);
    }
    state.SetLabel(std::to_string(state.range(0)) + " MB value, 40 rewrites");
}
BENCHMARK(BM_FortySingleWrites)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadOnly(benchmark::State& state) {
    const fs::path file = Folder() / "read.reg";
    Put(file, Settings(static_cast<size_t>(state.range(0)) << 20));
    for (auto _ : state) {
        RegistryStore store(file);
        benchmark::DoNotOptimize(store.KeyExists("Software\\Other"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_ReadOnly)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
