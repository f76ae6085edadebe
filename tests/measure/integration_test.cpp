// The measurement stream end to end: scanner emulator on a pseudo terminal, real termios port,
// protocol engine, measurement processing and exports, up to a callback that keeps the operator
// program's contract; and the same over the simulated scanner.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "emulator/scanner_emulator.h"
#include "exports/ptkvqinterface_module.h"
#include "link/ptk_timing.h"
#include "link/sim_vq4_serial_itf.h"
#include "measure_test_util.h"
#include "platform/serial_port.h"
#include "vq4/cmdprocessinterface.h"
#include "vq4/mscinterface.h"
#include "vq4/ptkvqinterface.h"

namespace {

using measuretest::Bytes;
using measuretest::Mailbox;
using measuretest::Motion;
using measuretest::MotionRow;
using measuretest::Values;

constexpr unsigned char kPort = 6;
constexpr int kScanIntervalMs = 40;  // the scanner's scan time

double Rad(const ConPointRecord& r) {
    return r.radius;
}
double Ang(const ConPointRecord& r) {
    return r.angle;
}

// The link without its start pauses, for the life of the scope.
class ShortLinkPauses {
  public:
    ShortLinkPauses() : saved_(ptkTiming()) {
        ptkTiming().startPauseMs = 0;
        ptkTiming().recoveryPauseMs = 0;
        ptkTiming().sendPauseMs = 2;
    }
    ~ShortLinkPauses() { ptkTiming() = saved_; }

  private:
    PtkTiming saved_;
};

// A contour with a different radius at every index; even values, so none is marked.
std::vector<uint16_t> Contour() {
    std::vector<uint16_t> v;
    for (uint16_t i = 0; i < 529; ++i) v.push_back(static_cast<uint16_t>(1000 + 6 * i));
    return v;
}

class PtyStreamTest : public testing::Test {
  protected:
    void SetUp() override {
        vq4emu::ScannerEmulator::Options o;
        o.keepAliveIntervalMs = 100;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(o);
        ASSERT_TRUE(emu_->Start()) << emu_->Error();
        // For this process only: the tests of this program run in parallel on one settings store.
        serialPortSetDeviceOverride(kPort, emu_->SlavePath());
        ASSERT_EQ(initPtkVQInterfaceDLL(kPort, 57600, 232, 5), 0);
    }
    void TearDown() override {
        EXPECT_EQ(doneCmdProcessDLL(), 0);
        EXPECT_EQ(donePtkVQInterfaceDLL(), 0);
        serialPortSetDeviceOverride(kPort, "");
        emu_.reset();
    }

    ShortLinkPauses pauses_;
    measuretest::TestLanguage language_;
    ErrHandling errors_{"measure_errors.log", nullptr};
    Mailbox mailbox_;
    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
};

TEST_F(PtyStreamTest, MeasurementsAtTheScannersRateReachTheCallbackWithMotionValues) {
    const std::vector<MotionRow> rows = {
        {1200, 3400, 0x11, 0x03}, {0x0102, 0x0304, 0x05, 0x06}, {0xFFFE, 0, 0, 0x77}};
    emu_->SetMeasurementPayload(Motion(42, 300, 17, Values(1, 1, 529, Contour()), rows), 0x23);
    ASSERT_EQ(initCmdProcessMotionDLL(&Mailbox::measure_func), 0);
    ASSERT_EQ(cmdStartReading(), 0);
    emu_->SetMeasurementInterval(kScanIntervalMs);

    // The timer side takes a few frames one after the other.
    for (int n = 0; n < 5; ++n) {
        Mailbox::Frame f;
        ASSERT_TRUE(mailbox_.Take(f)) << "frame " << n;
        ASSERT_EQ(f.count, 529u);
        EXPECT_EQ(f.start, 0);
        EXPECT_EQ(f.stop, 528);
        EXPECT_EQ(f.resolution, 1);
        for (uint32_t i = 0; i < 529; ++i) {
            ASSERT_EQ(Rad(f.points[i]), 1000.0 + 6 * i) << i;
            ASSERT_NEAR(Ang(f.points[i]), -5.04 + 0.36 * i, 1e-9) << i;
            ASSERT_EQ(f.points[i].flags, 0) << i;
        }
        // The slot past the count holds an empty record.
        EXPECT_EQ(Rad(f.points[529]), 0.0);
        ASSERT_EQ(f.motionCount, 15u);
        EXPECT_EQ(f.motion, (std::array<uint32_t, 15>{265, 1200, 3400, 0x11, 0x03, 300, 0x0102,
                                                      0x0304, 0x05, 0x06, 17, 0xFFFE, 0, 0, 0x77}));
    }
    // The stream keeps coming at the scanner's rate.
    const int calls = mailbox_.Calls();
    EXPECT_TRUE(measuretest::WaitUntil([&] { return mailbox_.Calls() >= calls + 10; }));

    // Reading off: nothing more arrives.
    ASSERT_EQ(cmdStopReading(), 0);
    mailbox_.Clear();
    const int stopped = mailbox_.Calls();
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kScanIntervalMs));
    EXPECT_EQ(mailbox_.Calls(), stopped);
}

TEST_F(PtyStreamTest, ReducedMeasurementsAndScannerMessagesOnTheLine) {
    ASSERT_EQ(initCmdProcessMotionDLL(&Mailbox::measure_func), 0);
    ASSERT_EQ(cmdStartReading(), 0);
    // Every fourth distance of the front half, in single bytes.
    std::vector<uint16_t> bytes(67, 0x81);  // 128 mm, marked
    emu_->SetMeasurementPayload(Values(4, 133, 397, bytes, 1), 0x20);
    emu_->SetMeasurementInterval(kScanIntervalMs);
    Mailbox::Frame f;
    ASSERT_TRUE(mailbox_.Take(f));
    EXPECT_EQ(f.start, 132);
    EXPECT_EQ(f.stop, 396);
    EXPECT_EQ(f.resolution, 4);
    EXPECT_EQ(f.motionCount, 0u);
    EXPECT_EQ(Rad(f.points[132]), 128.0);
    EXPECT_EQ(f.points[132].flags, 4);
    EXPECT_EQ(Rad(f.points[131]), 0.0);
    EXPECT_EQ(Rad(f.points[397]), 0.0);

    // An error message of the scanner becomes an error report.
    const uint16_t before = errors_.GetTotalCount();
    emu_->Send(emu_->MakeFrame(0x53, {0, 7, 0, 0, 0, 2}));
    EXPECT_TRUE(measuretest::WaitUntil([&] { return errors_.GetTotalCount() > before; }));
}

// ---------------------------------------------------------------------------------------------
// Simulated scanner

// The ellipse of the simulated scanner, 2000 mm across and 4000 mm ahead, at an index.
double Ellipse(uint32_t index) {
    const double internal = (180.0 - (-5.04 + 0.36 * index)) * M_PI / 180.0;
    const double a = 2000.0, b = 4000.0;
    const double c = std::cos(internal), s = std::sin(internal);
    return a * b / std::sqrt(b * b * c * c + a * a * s * s);
}

void ExpectEllipse(const Mailbox::Frame& f) {
    ASSERT_EQ(f.count, 529u);
    EXPECT_EQ(f.start, 0);
    EXPECT_EQ(f.stop, 528);
    EXPECT_EQ(f.resolution, 8);
    EXPECT_EQ(f.motionCount, 0u);
    // Transmitted: every eighth distance and the last, in whole millimetres whose bit 0 is the
    // marked flag.
    for (uint32_t i = 0; i <= 528; i = (i == 520) ? 528 : i + 8)
        EXPECT_NEAR(Rad(f.points[i]), Ellipse(i), 1.5) << i;
    for (uint32_t i = 1; i < 528; ++i) EXPECT_NEAR(Rad(f.points[i]), Ellipse(i), 8.0) << i;
    EXPECT_NEAR(Rad(f.points[264]), 4000.0, 0.5);
}

TEST(SimulatedStreamTest, SourceSimulateDeliversTheEllipse) {
    ShortLinkPauses pauses;
    measuretest::TestLanguage language;
    ErrHandling errors("measure_errors.log", nullptr);
    Mailbox mailbox;
    ASSERT_EQ(initMiscDLL(), 0);
    const char* argv[] = {"vq4_hmi", "-source", "simulate"};
    ASSERT_EQ(mscAnalyzeCommandline(3, argv), 0);
    ASSERT_EQ(initPtkVQInterfaceDLL(77, 57600, 232, 5), 0);
    ASSERT_EQ(initCmdProcessMotionDLL(&Mailbox::measure_func), 0);
    ASSERT_EQ(cmdStartReading(), 0);
    for (int n = 0; n < 3; ++n) {
        Mailbox::Frame f;
        ASSERT_TRUE(mailbox.Take(f)) << "frame " << n;
        ExpectEllipse(f);
    }
    EXPECT_EQ(doneCmdProcessDLL(), 0);
    EXPECT_EQ(donePtkVQInterfaceDLL(), 0);
    EXPECT_EQ(doneMiscDLL(), 0);
}

// The simulated scanner, counting what it hands out: measurement frames, and those of them
// whose checksum it spoiled. Frames follow each other without gaps, so the stream can be cut
// into frames by their known shapes.
class CountingSim : public SimVQ4SerialItf {
  public:
    explicit CountingSim(const ConVQ4MeasureArea& area)
        : SimVQ4SerialItf(area, area.GetStartAngle(), area.GetStopAngle(), 8) {}
    ~CountingSim() override {
        PauseReading();
        DeleteReadThread();
    }

    uint32_t Read(uint8_t* buffer, uint32_t count) override {
        const uint32_t n = SimVQ4SerialItf::Read(buffer, count);
        pending_.insert(pending_.end(), buffer, buffer + n);
        Cut();
        return n;
    }

    std::atomic<int> measurements{0};
    std::atomic<int> faulty{0};
    std::atomic<bool> unknownShape{false};

  private:
    static constexpr size_t kMeasurementSize = 147;

    void Cut() {
        for (;;) {
            if (pending_.size() < 4) return;
            if (pending_[0] != 0 || pending_[1] != 0) {
                unknownShape = true;
                pending_.clear();
                return;
            }
            size_t size = 0;
            if (pending_[2] == 0x21) {
                size = kMeasurementSize;
            } else if (pending_[2] == 0x14) {
                if (pending_.size() < 5) return;
                size = pending_[4] == 0 ? 10 : 8;  // the faulty keep-alive carries 00 00 inside
            } else {
                unknownShape = true;
                pending_.clear();
                return;
            }
            if (pending_.size() < size) return;
            if (pending_[2] == 0x21) {
                uint8_t sum = 0;
                for (size_t i = 0; i < size - 4; ++i) sum ^= pending_[i];
                if (sum == 0) sum = 0xFF;
                ++measurements;
                if (pending_[size - 4] != sum) ++faulty;
            }
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(size));
        }
    }

    std::deque<uint8_t> pending_;  // used on the read thread only
};

TEST(SimulatedStreamTest, AboutOneMeasurementInTenIsRejected) {
    measuretest::TestLanguage language;
    ErrHandling errors("measure_errors.log", nullptr);
    ConVQ4MeasureArea ellipse;
    ellipse.MakeCircleContour(2000, 4000);
    auto sim = std::make_unique<CountingSim>(ellipse);
    sim->SeedRandom(20240611);
    sim->SetMaxPause(1);
    auto link = std::make_unique<PtkVQ4Interface>(sim.get(), &ptkOnMessage, &ptkOnError,
                                                  &ptkOnStatus, nullptr, nullptr);
    Mailbox mailbox;
    ASSERT_EQ(initCmdProcessMotionDLL(&Mailbox::measure_func), 0);
    ASSERT_EQ(cmdStartReading(), 0);
    link->Start();
    Mailbox::Frame f;
    ASSERT_TRUE(mailbox.Take(f));
    ExpectEllipse(f);
    ASSERT_TRUE(
        measuretest::WaitUntil([&] { return sim->measurements >= 300; }, std::chrono::minutes(1)));
    link->Stop();
    const int produced = sim->measurements;
    const int faulty = sim->faulty;
    EXPECT_FALSE(sim->unknownShape);
    // Every faultless measurement reached the callback and no faulty one; the last chunk read
    // may have been dropped by the stop.
    const int good = produced - faulty;
    EXPECT_LE(mailbox.Calls(), good);
    EXPECT_GE(mailbox.Calls(), good - 2);
    const double share = static_cast<double>(faulty) / produced;
    EXPECT_GT(share, 0.03) << faulty << " of " << produced;
    EXPECT_LT(share, 0.2) << faulty << " of " << produced;
    EXPECT_EQ(doneCmdProcessDLL(), 0);
    link.reset();
    sim.reset();
}

}  // namespace
