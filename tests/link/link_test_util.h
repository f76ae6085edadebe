#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/com_serial_itf.h"
#include "link/ptk_base.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"

namespace linktest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

inline long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Polls cond every few milliseconds until it holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

// Short link timing for the life of the scope: the waits keep their meaning, only shorter.
class FastTiming {
  public:
    FastTiming() : saved_(ptkTiming()), savedSettings_(PtkVQ4::GetSettings()) {
        ptkTiming().sendPauseMs = 2;
        ptkTiming().defaultAckWaitMs = 300;
        ptkTiming().checkIntervalMs = 20;
        ptkTiming().checkRounds = 8;
        ptkTiming().startPauseMs = 0;
        ptkTiming().recoveryPauseMs = 0;
        PtkVQ4::GetSettings().defaultWriteDelay = 0;
    }
    ~FastTiming() {
        ptkTiming() = saved_;
        PtkVQ4::GetSettings() = savedSettings_;
    }

  private:
    PtkTiming saved_;
    PtkVQ4::Settings savedSettings_;
};

// A serial interface without a line: records what is written and lets the test hand bytes to
// the protocol as the read thread would.
class FakeSerialItf : public ComSerialItf {
  public:
    FakeSerialItf() : ComSerialItf(1024, true, 10) {}
    ~FakeSerialItf() override { DeleteReadThread(); }

    std::string GetDescription() const override { return "fake serial-itf"; }

    uint32_t Write(const uint8_t* buffer, uint32_t count) override {
        std::function<void(const Bytes&)> hook;
        {
            std::lock_guard<std::mutex> lk(mutex_);
            written_.emplace_back(buffer, buffer + count);
            hook = onWrite_;
        }
        if (throwOnWrite_) throw EX_WriteError("(1)not all characters were sent");
        if (hook) hook(Bytes(buffer, buffer + count));
        return count;
    }
    void SetWriteDelay(uint32_t ms) override { writeDelay_ = ms; }

    // Bytes from the "scanner", in chunks of the given size.
    void Feed(const Bytes& bytes, size_t chunk = 0) {
        if (chunk == 0) chunk = bytes.size() ? bytes.size() : 1;
        for (size_t i = 0; i < bytes.size(); i += chunk)
            GetProtocol()->ReceiveBytes(bytes.data() + i,
                                        static_cast<uint32_t>(std::min(chunk, bytes.size() - i)));
    }

    std::vector<Bytes> Written() {
        std::lock_guard<std::mutex> lk(mutex_);
        return written_;
    }
    void ClearWritten() {
        std::lock_guard<std::mutex> lk(mutex_);
        written_.clear();
    }
    void OnWrite(std::function<void(const Bytes&)> hook) {
        std::lock_guard<std::mutex> lk(mutex_);
        onWrite_ = std::move(hook);
    }
    void SetThrowOnWrite(bool on) { throwOnWrite_ = on; }
    uint32_t GetWriteDelay() const { return writeDelay_; }

  private:
    std::mutex mutex_;
    std::vector<Bytes> written_;
    std::function<void(const Bytes&)> onWrite_;
    std::atomic<bool> throwOnWrite_{false};
    std::atomic<uint32_t> writeDelay_{0};
};

inline const Bytes kAckFrame = {0, 0, 0x16, 0x01, 0x17, 0, 0, 0};
inline const Bytes kNakFrame = {0, 0, 0x17, 0x01, 0x16, 0, 0, 0};
inline const Bytes kKeepAlive = {0, 0, 0x14, 0x01, 0x15, 0, 0, 0};

}  // namespace linktest
