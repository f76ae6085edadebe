// Bytes per second through the receive path of the scanner link (byte receiver and frame
// decoder alone, and the whole engine with message delivery and status decoding) and through
// the frame builder. "line_multiple" is the rate divided by the byte rate of the fastest line,
// 768000 baud with ten bit times per byte; the receive path must reach at least 100.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "link/com_serial_itf.h"
#include "link/ptk_message.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "link/ptk_vq4_frame.h"
#include "link/ptk_vq4_interface.h"
#include "link/ptk_vq4_status.h"
#include "status/sts_vq4_info.h"

namespace {

constexpr double kFastestLineBytesPerSecond = 768000.0 / 10.0;

using Bytes = std::vector<uint8_t>;

Bytes Frame(uint8_t id, const Bytes& data, bool ack = false) {
    PtkVQ4OutputMessage m(id, data, {}, ack ? 1 : 0);
    Bytes out;
    PtkVQ4Frame::Build(m, out);
    return out;
}

// What the scanner sends in measurement mode: full contours with two-byte values, a keep-alive
// now and then, an occasional device warning.
Bytes ScannerStream(size_t minBytes) {
    std::mt19937 rng(7);
    Bytes contour = {8, 0x00, 0x01, 0x02, 0x11};
    for (int i = 0; i < 67; ++i) {
        uint16_t d = static_cast<uint16_t>(2000 + rng() % 2000) & 0xFFFE;
        contour.push_back(static_cast<uint8_t>(d >> 8));
        contour.push_back(static_cast<uint8_t>(d));
    }
    Bytes full(8, 0x11);  // a 0x23 contour: header, 529 values, motion block
    for (int i = 0; i < 529; ++i) {
        uint16_t d = (i % 50 == 0) ? 0 : static_cast<uint16_t>(1000 + rng() % 5000);
        full.push_back(static_cast<uint8_t>(d >> 8));
        full.push_back(static_cast<uint8_t>(d));
    }
    full.insert(full.end(), 18, 0x05);
    Bytes keepAlive = Frame(0x14, {});
    Bytes stream;
    for (int n = 0; stream.size() < minBytes; ++n) {
        Bytes f = Frame((n % 2) ? 0x21 : 0x23, (n % 2) ? contour : full);
        stream.insert(stream.end(), f.begin(), f.end());
        if (n % 10 == 0) stream.insert(stream.end(), keepAlive.begin(), keepAlive.end());
        if (n % 37 == 0) {
            Bytes w = Frame(0x54, {0x00, 0x07, 0x00, 0x01, 0x00, 0x02});
            stream.insert(stream.end(), w.begin(), w.end());
        }
    }
    return stream;
}

// Bytes per second, and the same as a multiple of the fastest line's byte rate.
class RateMeter {
  public:
    RateMeter() : start_(std::chrono::steady_clock::now()) {}
    void Report(benchmark::State& state, size_t bytesPerIteration) const {
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        double bytes = static_cast<double>(state.iterations()) * bytesPerIteration;
        state.SetBytesProcessed(static_cast<int64_t>(bytes));
        state.counters["line_multiple"] =
            seconds > 0 ? bytes / seconds / kFastestLineBytesPerSecond : 0;
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

// Byte receiver and frame decoder, in chunks of the read buffer's size (range(0)).
void BM_ReceiverAndDecoder(benchmark::State& state) {
    const Bytes stream = ScannerStream(1 << 20);
    const size_t chunk = static_cast<size_t>(state.range(0));
    PtkVQ4Receiver rx;
    PtkVQ4Frame::Decoded decoded;
    size_t frames = 0;
    RateMeter meter;
    for (auto _ : state) {
        for (size_t i = 0; i < stream.size(); i += chunk) {
            size_t n = std::min(chunk, stream.size() - i);
            rx.Feed(stream.data() + i, n, [&](const uint8_t* f, size_t s) {
                PtkVQ4Frame::Decode(f, s, decoded);
                ++frames;
            });
        }
        benchmark::DoNotOptimize(frames);
    }
    meter.Report(state, stream.size());
}
BENCHMARK(BM_ReceiverAndDecoder)->Arg(64)->Arg(8192);

class NullItf : public ComSerialItf {
  public:
    NullItf() : ComSerialItf(8192, true, 100) {}
    ~NullItf() override { DeleteReadThread(); }
    uint32_t Write(const uint8_t*, uint32_t count) override { return count; }
};

size_t g_messages = 0;
void TakeMessage(const PtkMessage* m) {
    ++g_messages;
    delete m;
}
void TakeStatus(PtkVQ4Status* s) {
    delete s;
}

// The whole receive path of the read thread: receiver, decoder, status model, message objects
// and their delivery to the message callback.
void BM_ProtocolEngine(benchmark::State& state) {
    const Bytes stream = ScannerStream(1 << 20);
    const size_t chunk = static_cast<size_t>(state.range(0));
    NullItf line;
    StsVQ4Info status;
    PtkVQ4Interface link(&line, &TakeMessage, nullptr, &TakeStatus, nullptr, nullptr);
    PtkVQ4* engine = link.GetVQ4Protocol();
    RateMeter meter;
    for (auto _ : state) {
        for (size_t i = 0; i < stream.size(); i += chunk) {
            size_t n = std::min(chunk, stream.size() - i);
            engine->ReceiveBytes(stream.data() + i, static_cast<uint32_t>(n));
        }
    }
    benchmark::DoNotOptimize(g_messages);
    meter.Report(state, stream.size());
}
BENCHMARK(BM_ProtocolEngine)->Arg(64)->Arg(8192);

// Frames of configuration blocks (700 data bytes, a third of them zero) and short commands.
void BM_FrameBuilder(benchmark::State& state) {
    std::mt19937 rng(11);
    Bytes block(static_cast<size_t>(state.range(0)));
    for (auto& b : block) b = (rng() % 3 == 0) ? 0 : static_cast<uint8_t>(rng());
    PtkVQ4OutputMessage m(0x31, block, {'p', 'a', 's', 's'}, 1);
    Bytes out;
    out.reserve(2200);
    size_t produced = 0;
    RateMeter meter;
    for (auto _ : state) {
        out.clear();
        PtkVQ4Frame::Build(m, out);
        produced = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    meter.Report(state, produced);
}
BENCHMARK(BM_FrameBuilder)->Arg(0)->Arg(16)->Arg(700);

}  // namespace

BENCHMARK_MAIN();
