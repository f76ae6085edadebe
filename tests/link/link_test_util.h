#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/com_serial_itf.h"
#include "link/ptk_base.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "support/wait.h"

namespace linktest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

inline long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

using vq4test::WaitUntil;

inline pid_t ThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Whether a thread of this process sleeps in the kernel (waits on a lock, a condition or a
// time-out) rather than runs or is ready to run.
inline bool IsThreadBlocked(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state follows the command name, which is in parentheses and may hold blanks.
    const size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    return state == 'S' || state == 'D';
}

// A protocol that records the chunks the read thread hands it, and the thread that did; it can
// fail on the next chunk.
class RecordingProtocol : public PtkBase {
  public:
    explicit RecordingProtocol(ComSerialItf* itf) : PtkBase(itf, nullptr) {}
    ~RecordingProtocol() override { StopThreads(); }
    void ReceiveBytes(const uint8_t* bytes, uint32_t count) override {
        std::lock_guard<std::mutex> lk(mutex_);
        readerTid_ = ThreadId();
        if (failNext_) {
            failNext_ = false;
            throw EX_PureVirtualFunctionCalled("test");
        }
        chunks_.emplace_back(bytes, bytes + count);
    }
    void OnConnected() override {}
    std::vector<Bytes> Chunks() {
        std::lock_guard<std::mutex> lk(mutex_);
        return chunks_;
    }
    pid_t ReaderTid() {
        std::lock_guard<std::mutex> lk(mutex_);
        return readerTid_;
    }
    void FailNext() { failNext_ = true; }

  private:
    std::mutex mutex_;
    std::vector<Bytes> chunks_;
    pid_t readerTid_ = 0;
    bool failNext_ = false;
};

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
