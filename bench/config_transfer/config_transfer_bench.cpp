// Transfer time of the whole configuration image over a line paced at 115200 baud, with the
// library's real link and the protocol's real waits, compared with a reference: the wire time
// of every byte that crossed the line in either direction plus the pauses the protocol
// prescribes (the pause after each frame the PC sends, the inter-byte delay outside
// configuration mode, the pause after the level message and the transfer's own waits).
// The counter "ratio" is measured time / reference; the reference sums times that partly
// overlap on a real line (the PC's pause after a frame runs while the frame is on the wire),
// so a ratio below 1 is possible. The argument is the read time-out of the link, which is also
// the read thread's pause on a quiet line: 100 ms as the operator program sets it, and 10 ms.
//
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DVQ4_BUILD_GUI=OFF
//   cmake --build build/rel --target config_transfer_bench
//   build/rel/bin/config_transfer_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "emulator/emu_frame.h"
#include "status/sts_vq4_info.h"
#include "transfer_rig.h"

namespace {

constexpr uint32_t kBaud = 115200;

using Clock = std::chrono::steady_clock;

// Time the protocol prescribes for the frames the PC sent: each frame's pause, the pause after
// the level message, and the inter-byte delay of the frames sent while the delay is in force:
// the level message and the request to enter configuration mode before configuration mode
// (a read outside configuration mode switches the delay off for its own frames).
double PcFramePauses(const std::vector<vq4emu::Request>& sent, int pcAcks) {
    const double framePause = ptkTiming().sendPauseMs;
    const double byteDelay = PtkVQ4::GetSettings().defaultWriteDelay;
    double ms = 0;
    bool configMode = false;
    for (const auto& r : sent) {
        const uint8_t id = r.frame.id;
        ms += framePause;
        if (!configMode && (id == 0x15 || id == 0x11)) {
            ms += byteDelay * static_cast<double>(vq4emu::Encode(r.frame).size());
        }
        if (id == 0x15) ms += dgnTiming().levelPauseMs;
        if (id == 0x11) configMode = true;
        if (id == 0x12) configMode = false;
    }
    return ms + framePause * pcAcks;
}

class TransferBench {
  public:
    explicit TransferBench(uint32_t readTimeoutMs) : rig_(kBaud, readTimeoutMs, 0) {
        error_ = rig_.Start();
        rig_.Scanner().SetImage(vq4emu::ConfigHandler::ConsistentImage(7));
    }
    const std::string& Error() const { return error_; }
    cfgtest::TransferRig& Rig() { return rig_; }

    // Starts counting for one measured operation.
    void Begin() {
        rig_.Emulator().ClearReceived();
        acksBefore_ = rig_.Emulator().AcksFromPc() + rig_.Emulator().NaksFromPc();
        rig_.Line()->ResetCounters();
        start_ = Clock::now();
    }
    // Elapsed seconds and reference seconds of the operation since Begin.
    void End(double partWaitsMs, double& elapsed, double& reference) {
        elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
        auto* line = rig_.Line();
        const double wire = std::chrono::duration<double>(
                                line->WireTime(line->BytesToScanner() + line->BytesToPc()))
                                .count();
        const int acks = rig_.Emulator().AcksFromPc() + rig_.Emulator().NaksFromPc() - acksBefore_;
        reference = wire + (PcFramePauses(rig_.Emulator().Received(), acks) + partWaitsMs) / 1000.0;
    }

  private:
    StsVQ4Info status_;  // the operation mode tells the read to send without byte delay
    cfgtest::TransferRig rig_;
    std::string error_;
    int acksBefore_ = 0;
    Clock::time_point start_;
};

// Sums of the iterations; the counters show their means.
struct Totals {
    double elapsed = 0;
    double reference = 0;
    void Add(benchmark::State& state, double e, double r) {
        state.SetIterationTime(e);
        elapsed += e;
        reference += r;
    }
    void Report(benchmark::State& state) const {
        const double n = static_cast<double>(state.iterations());
        if (n == 0 || reference == 0) return;
        state.counters["measured_s"] = elapsed / n;
        state.counters["reference_s"] = reference / n;
        state.counters["ratio"] = elapsed / reference;
    }
};

void BM_WholeImageRead(benchmark::State& state) {
    cfgtest::TransferTimingScope timing(false);
    TransferBench bench(static_cast<uint32_t>(state.range(0)));
    if (!bench.Error().empty()) {
        state.SkipWithError(bench.Error().c_str());
        return;
    }
    Totals totals;
    for (auto _ : state) {
        VqCfgVQ4ConfigData data;
        bench.Begin();
        try {
            data.ReadAllFromDevice();
        } catch (const EX_Base& ex) {
            state.SkipWithError(ex.GetMessage().c_str());
            return;
        }
        double elapsed = 0, reference = 0;
        bench.End(VqCfgVQ4ConfigData::GetTiming().acceptPauseMs, elapsed, reference);
        if (!data.IsValid()) state.SkipWithError("image not read");
        totals.Add(state, elapsed, reference);
    }
    totals.Report(state);
}
BENCHMARK(BM_WholeImageRead)
    ->ArgName("read_timeout_ms")
    ->Arg(100)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_WholeImageWriteWithEcho(benchmark::State& state) {
    cfgtest::TransferTimingScope timing(false);
    TransferBench bench(static_cast<uint32_t>(state.range(0)));
    if (!bench.Error().empty()) {
        state.SkipWithError(bench.Error().c_str());
        return;
    }
    Totals totals;
    try {
        VqCfgVQ4ConfigData data;
        data.ReadAllFromDevice();
        for (auto _ : state) {
            const uint8_t change = static_cast<uint8_t>(state.iterations());
            data.StoreBytes(&change, 2000, 1);
            bench.Begin();
            data.EnterConfigMode();
            const bool echoed = data.WriteAllToDevice();
            data.ConfirmEcho(true);
            data.LeaveConfigMode();
            double elapsed = 0, reference = 0;
            bench.End(2.0 * VqCfgVQ4ConfigData::GetTiming().modePauseMs, elapsed, reference);
            if (!echoed) state.SkipWithError("no echo");
            totals.Add(state, elapsed, reference);
        }
    } catch (const EX_Base& ex) {
        state.SkipWithError(ex.GetMessage().c_str());
        return;
    }
    totals.Report(state);
}
BENCHMARK(BM_WholeImageWriteWithEcho)
    ->ArgName("read_timeout_ms")
    ->Arg(100)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
