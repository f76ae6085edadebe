#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "contour/con_vq4_areas.h"
#include "foundation/ex_base.h"
#include "foundation/msc_thread.h"
#include "link/com_serial_itf.h"

// A scanner without a port: an endless stream of keep-alives and measurement frames of a fixed
// contour, about one frame in ten faulty, in chunks of random size at random intervals.
// Everything sent to it is ignored, so requests fail by time-out.
class SimVQ4SerialItf : public ComSerialItf {
  public:
    SimVQ4SerialItf(const ConVQ4MeasureArea& area, double startAngle, double stopAngle,
                    uint16_t step);
    ~SimVQ4SerialItf() override;

    std::string GetDescription() const override { return "simulated serial Interface for VQ4"; }
    uint32_t Read(uint8_t* buffer, uint32_t count) override;
    uint32_t Write(const uint8_t*, uint32_t count) override { return count; }
    uint8_t ReadByte() override;
    void WriteByte(uint8_t) override {}
    bool HasInput() override { return true; }

    // Step 0 leaves the prepared frame unchanged.
    void SetMeasureArea(const ConVQ4MeasureArea& area, double startAngle, double stopAngle,
                        uint16_t step);

    // The 0x21 frame of a contour: 00 00 21 05, step, first + 1, last + 1, the rounded
    // distances (every step-th and the last), checksum (one more when faulty), 00 00 00.
    static std::vector<uint8_t> BuildMeasurementFrame(const ConVQ4MeasureArea& area,
                                                      double startAngle, double stopAngle,
                                                      uint16_t step, bool faulty);
    // The keep-alive; a faulty one carries 00 00 15 inside, which the receiver abandons.
    static std::vector<uint8_t> BuildKeepAliveFrame(bool faulty);

    // Makes the stream repeatable (tests).
    void SeedRandom(uint32_t seed);
    // Longest pause after a read, 50 ms unless a test wants the stream faster.
    void SetMaxPause(uint32_t ms) { maxPauseMs_ = ms; }

    class EX_CannotCreateOutputBuffer : public EX_Base {
      public:
        EX_CannotCreateOutputBuffer() : EX_Base("SimVQ4SerialItf::EX_CannotCreateOutputBuffer") {
            GetStream() << "cannot create the output buffer for the simulated serial-interface";
        }
    };
    class EX_ErrorWhileCalculatingMessage : public EX_Base {
      public:
        EX_ErrorWhileCalculatingMessage()
            : EX_Base("SimVQ4SerialItf::EX_ErrorWhileCalculatingMessage") {
            GetStream() << "error while calulating the output-message buffer";
        }
    };

  private:
    void PrepareFrame();
    uint32_t Random() { return rng_(); }

    MscLockable lock_;
    ConVQ4MeasureArea area_;
    std::vector<uint8_t> frame_;
    uint16_t frameSize_ = 0;
    uint16_t readPosition_ = 0;
    double startAngle_ = 0.0;
    double stopAngle_ = 0.0;
    uint16_t step_ = 0;
    std::mt19937 rng_;
    uint32_t maxPauseMs_ = 50;
};
