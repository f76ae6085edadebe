// What bounds the live measurement display: how many scanner frames per second the library
// turns into contours for the operator program. The scanner sends one scan every 40 ms (25 per
// second), so anything far above that leaves the receiving thread idle.
//
//   BM_Decode            payload to contour (decode, interpolation, actual angle range)
//   BM_MeasurementPath   message to the operator program's callback: decode, contour update,
//                        529 point records and the mailbox copy of the callback
//   BM_ReceivePath       wire bytes through the frame receiver and the protocol to the callback
//
// Each reports frames per second (items_per_second); the receive path also bytes per second.

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/err_handling.h"
#include "link/com_serial_itf.h"
#include "link/ptk_base.h"
#include "link/ptk_message.h"
#include "link/ptk_vq4_frame.h"
#include "link/ptk_vq4_interface.h"
#include "link/ptk_vq4_status.h"
#include "measure/cmd_vq4_processing.h"
#include "vq4/cmdprocessinterface.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

// A scan as the scanner sends it: every step-th distance of the whole range and the last, each
// a word, with or without the 0x23 header and motion block.
Bytes Payload(uint8_t step, bool motion) {
    Bytes b;
    if (motion) b = {0, 0x01, 0, 0x02, 0, 0x01, 7, 0x03};
    b.push_back(step);
    Put16(b, 1);
    Put16(b, 529);
    uint32_t n = (529 + step - 1) / step;
    for (uint32_t i = 0; i + 1 < n; ++i) Put16(b, 1000 + (i * step * 13) % 3000);
    Put16(b, 1500);
    if (motion)
        for (int r = 0; r < 3; ++r) b.insert(b.end(), {0x04, 0xB0, 0x0D, 0x05, 0x01, 0x02});
    return b;
}

uint8_t IdOf(bool motion) {
    return motion ? 0x23 : 0x21;
}

// The operator program's callback: a one-slot mailbox that copies the frame. The benchmark
// empties it at once, so that every frame is copied.
struct Mailbox {
    std::array<ConPointRecord, 530> points{};
    std::array<uint32_t, 15> motion{};
    std::atomic<uint64_t> frames{0};
};
Mailbox g_mailbox;

void measure_func(const ConPointRecord* points, uint32_t count, int32_t, int32_t, int32_t,
                  const uint32_t* motion, uint32_t motionCount) {
    if (count > 530) count = 530;
    std::memcpy(g_mailbox.points.data(), points, count * sizeof(ConPointRecord));
    if (motion && motionCount) std::memcpy(g_mailbox.motion.data(), motion, 15 * sizeof(uint32_t));
    g_mailbox.frames.fetch_add(1, std::memory_order_relaxed);
}

// A serial interface without a line; the benchmark hands the protocol the bytes itself.
class LoopSerial : public ComSerialItf {
  public:
    LoopSerial() : ComSerialItf(1024, true, 10) {}
    ~LoopSerial() override { DeleteReadThread(); }
    uint32_t Write(const uint8_t*, uint32_t count) override { return count; }
    void Feed(const Bytes& bytes) {
        GetProtocol()->ReceiveBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

void OwnMessage(const PtkMessage* m) {
    delete m;
}
void OwnStatus(PtkVQ4Status* s) {
    delete s;
}

// The library as the operator program sets it up: error handler, link, measurement processing
// with the motion callback, reading on.
class Stream {
  public:
    Stream()
        : errors_("measure_bench_errors.log", nullptr),
          link_(&serial_, &OwnMessage, nullptr, &OwnStatus, nullptr, nullptr) {
        ok_ = initCmdProcessMotionDLL(&measure_func) == 0 && cmdStartReading() == 0;
    }
    ~Stream() { doneCmdProcessDLL(); }
    bool Ok() const { return ok_; }
    PtkVQ4Interface& Link() { return link_; }
    LoopSerial& Serial() { return serial_; }

  private:
    ErrHandling errors_;
    LoopSerial serial_;
    PtkVQ4Interface link_;
    bool ok_ = false;
};

// The frames each path runs: whole scans at step 1 and 8, with and without motion values, and the
// demo scanner's frame (step 4 with motion: 133 words, three interpolated slots between two).
void Frames(benchmark::internal::Benchmark* b) {
    b->ArgNames({"step", "motion"})->Args({1, 0})->Args({8, 0})->Args({1, 1})->Args({4, 1});
}

void BM_Decode(benchmark::State& state) {
    const uint8_t step = static_cast<uint8_t>(state.range(0));
    const bool motion = state.range(1) != 0;
    const PtkVQ4Message message(IdOf(motion), Payload(step, motion), {});
    ConVQ4MeasureArea area;
    for (auto _ : state) {
        CmdVQ4Processing::DecodeMeasurement(message, 2, area);
        benchmark::DoNotOptimize(area.GetDistance(264).GetPoint().radius);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Decode)->Apply(Frames);

void BM_MeasurementPath(benchmark::State& state) {
    const uint8_t step = static_cast<uint8_t>(state.range(0));
    const bool motion = state.range(1) != 0;
    const Bytes payload = Payload(step, motion);
    Stream stream;
    if (!stream.Ok()) {
        state.SkipWithError("the measurement processing did not start");
        return;
    }
    const uint64_t before = g_mailbox.frames.load();
    for (auto _ : state) stream.Link().DeliverMessage(new PtkVQ4Message(IdOf(motion), payload, {}));
    if (g_mailbox.frames.load() - before != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("not every frame reached the callback");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeasurementPath)->Apply(Frames);

void BM_ReceivePath(benchmark::State& state) {
    const uint8_t step = static_cast<uint8_t>(state.range(0));
    const bool motion = state.range(1) != 0;
    const Bytes payload = Payload(step, motion);
    Bytes frame;
    PtkVQ4Frame::Build(IdOf(motion), payload.data(), payload.size(), nullptr, 0, false, frame);
    Stream stream;
    if (!stream.Ok()) {
        state.SkipWithError("the measurement processing did not start");
        return;
    }
    const uint64_t before = g_mailbox.frames.load();
    for (auto _ : state) stream.Serial().Feed(frame);
    if (g_mailbox.frames.load() - before != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("not every frame reached the callback");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}
BENCHMARK(BM_ReceivePath)->Apply(Frames);

}  // namespace

BENCHMARK_MAIN();
