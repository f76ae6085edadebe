// Readers whose cost must grow in step with their input: a configuration layout of many
// top-level parameters (each new name is checked against those read before it) and a device
// info file of nothing but line ends (4, 16 and 64 KB). Compare the times of the sizes: a
// linear reader takes about four times as long for four times the input.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "config/vq_cfg_config_layout.h"
#include "foundation/misc_info_file.h"
#include "foundation/msc_save_stream.h"

namespace fs = std::filesystem;

namespace {

// Layout text of count WORD parameters with names of their own.
std::string LayoutText(int64_t count) {
    std::ostringstream text;
    text << std::hex;
    for (int64_t i = 0; i < count; ++i) text << "\"P" << i << "\" \"WORD\" " << (2 * i) << "\n";
    return text.str();
}

void BM_LayoutTopLevelParameters(benchmark::State& state) {
    const std::string text = LayoutText(state.range(0));
    for (auto _ : state) {
        std::istringstream in(text);
        VqCfgConfigLayout layout(in);
        if (static_cast<int64_t>(layout.GetParameters().size()) != state.range(0))
            state.SkipWithError("parameters lost");
        benchmark::DoNotOptimize(layout.GetParameters().data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayoutTopLevelParameters)
    ->Arg(850)
    ->Arg(1700)
    ->Arg(3415)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

const fs::path& Folder() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("vq4-readers-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void BM_InfoFileOfLineEnds(benchmark::State& state) {
    const fs::path path = Folder() / ("newlines-" + std::to_string(state.range(0)) + ".dat");
    {
        MscSaveOFStream out(path, std::ios::out | std::ios::trunc, true);
        out << std::string(static_cast<size_t>(state.range(0)), '\n');
    }
    for (auto _ : state) {
        const auto lines = MscInfoFile::ReadLines(path.string());
        if (static_cast<int64_t>(lines.size()) != state.range(0)) state.SkipWithError("lines lost");
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InfoFileOfLineEnds)
    ->Arg(4 << 10)
    ->Arg(16 << 10)
    ->Arg(64 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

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
