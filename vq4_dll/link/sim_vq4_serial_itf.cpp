/*
 * Produces an endless byte stream of simulated scanner frames. Read copies out a chunk and calls
 * PrepareFrame whenever the current frame is used up; PrepareFrame draws the next frame at random
 * and rewinds the read position. SetMeasureArea stores a new contour and prepares a frame at once,
 * dropping what was left of the old one. The frame, the position, the contour and the random
 * generator change together under lock_.
 */
#include "link/sim_vq4_serial_itf.h"

#include <chrono>
#include <new>
#include <thread>

namespace {
constexpr uint32_t kBufferSize = 1024;
constexpr uint16_t kReadTimeoutMs = 1000;
}  // namespace

SimVQ4SerialItf::SimVQ4SerialItf(const ConVQ4MeasureArea& area, double startAngle, double stopAngle,
                                 uint16_t step)
    : ComSerialItf(kBufferSize, true, kReadTimeoutMs), lock_(""), area_(area) {
    // Seeding comes first because PrepareFrame already draws from the generator below. A later
    // SeedRandom leaves the frame prepared here as it is.
    rng_.seed(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count() &
                                    0xFFFFFFFF));
    SetMeasureArea(area, startAngle, stopAngle, step);
    // Without a frame (step 0) the stream starts with one of the default contour.
    if (frame_.empty()) {
        MscLockGuard lk(lock_);
        PrepareFrame();
    }
}

SimVQ4SerialItf::~SimVQ4SerialItf() {
    // The read thread uses this object's Read: it ends before the members go.
    PauseReading();
    DeleteReadThread();
}

void SimVQ4SerialItf::SeedRandom(uint32_t seed) {
    MscLockGuard lk(lock_);
    rng_.seed(seed);
}

void SimVQ4SerialItf::SetMeasureArea(const ConVQ4MeasureArea& area, double startAngle,
                                     double stopAngle, uint16_t step) {
    if (step == 0) return;
    MscLockGuard lk(lock_);
    area_ = area;
    startAngle_ = startAngle;
    stopAngle_ = stopAngle;
    step_ = step;
    PrepareFrame();
}

std::vector<uint8_t> SimVQ4SerialItf::BuildKeepAliveFrame(bool faulty) {
    std::vector<uint8_t> f = {0x00, 0x00, 0x14, 0x01};
    if (faulty) f.insert(f.end(), {0x00, 0x00});
    f.insert(f.end(), {0x15, 0x00, 0x00, 0x00});
    return f;
}

std::vector<uint8_t> SimVQ4SerialItf::BuildMeasurementFrame(const ConVQ4MeasureArea& area,
                                                            double startAngle, double stopAngle,
                                                            uint16_t step, bool faulty) {
    // The value count below divides by step.
    if (step == 0) step = 1;
    uint32_t first = area.GetIndexFromAngle(ConArea::ExternalToInternalAngle(startAngle, area));
    uint32_t last = area.GetIndexFromAngle(ConArea::ExternalToInternalAngle(stopAngle, area));
    // Keeps the unsigned difference below from wrapping when the angles come in descending order.
    if (last < first) std::swap(first, last);
    // Rounds up: first 0, last 10 and step 4 give 14 / 4 = 3 values, for the indices 0, 4 and 10.
    uint32_t n = (last - first + 1 + step - 1) / step;
    // Two bytes per value; the 13 are 4 header bytes, the step, two index words, the checksum and
    // 3 closing zeros.
    size_t allocated = 2 * static_cast<size_t>(n) + 13;
    std::vector<uint8_t> f;
    try {
        f.reserve(allocated);
    } catch (const std::bad_alloc&) {
        throw EX_CannotCreateOutputBuffer();
    }
    auto put16 = [&f](uint32_t v) {
        f.push_back(static_cast<uint8_t>(v >> 8));
        f.push_back(static_cast<uint8_t>(v));
    };
    // Operation mode 1, one flags byte; the data goes out without zero stuffing.
    f.insert(f.end(), {0x00, 0x00, 0x21, 0x05});
    f.push_back(static_cast<uint8_t>(step));
    put16(first + 1);
    put16(last + 1);
    for (uint32_t i = 0; i + 1 < n; ++i)
        put16(static_cast<uint16_t>(area.GetDistance(first + i * step).GetRoundedDistance()));
    // The final value is taken at last itself, even where the step does not land on it.
    put16(static_cast<uint16_t>(area.GetDistance(last).GetRoundedDistance()));
    uint8_t sum = 0;
    for (uint8_t b : f) sum ^= b;
    if (faulty) ++sum;
    // The checksum byte is never 0, so it cannot lengthen the run of closing zeros.
    if (sum == 0) sum = 0xFF;
    f.push_back(sum);
    f.insert(f.end(), {0x00, 0x00, 0x00});
    if (f.size() > allocated) throw EX_ErrorWhileCalculatingMessage();
    return f;
}

// The caller holds lock_.
void SimVQ4SerialItf::PrepareFrame() {
    bool fault = (Random() % 10) == 0;
    uint32_t kind = Random() % 2;
    if (kind == 0)
        frame_ = BuildKeepAliveFrame(fault);
    else
        frame_ = BuildMeasurementFrame(area_, startAngle_, stopAngle_, step_, fault);
    frameSize_ = static_cast<uint16_t>(frame_.size());
    readPosition_ = 0;
}

uint32_t SimVQ4SerialItf::Read(uint8_t* buffer, uint32_t n) {
    MscLockGuard lk(lock_);
    // Between 1 and 100 bytes, cut to n. ReadByte uses up this draw too, so it advances a seeded
    // sequence like a larger read.
    uint32_t count = Random() % 100 + 1;
    if (count > n) count = n;
    for (uint32_t i = 0; i < count; ++i) {
        // Frames follow each other without gaps.
        if (readPosition_ >= frameSize_) PrepareFrame();
        buffer[i] = frame_[readPosition_++];
    }
    uint32_t pauseMax = maxPauseMs_;
    // A maximum of 50 gives 1 to 50 ms; 0 skips both the sleep and its draw.
    if (pauseMax) std::this_thread::sleep_for(std::chrono::milliseconds(Random() % pauseMax + 1));
    return count;
}

uint8_t SimVQ4SerialItf::ReadByte() {
    uint8_t b = 0;
    Read(&b, 1);
    return b;
}
