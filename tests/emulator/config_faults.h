#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "emulator/config_handler.h"
#include "emulator/scanner_emulator.h"

// Faults of the configuration side that a ConfigHandler does not play by itself, each for the
// life of the object (the handlers it replaces come back with its end). Test equipment.
namespace vq4emu {

// A scanner of the long range type: the end of a protected write is answered with 0x34 and the
// data are stored at once; no echo follows.
class AcceptProtectedWriteWithoutEcho {
  public:
    explicit AcceptProtectedWriteWithoutEcho(ScannerEmulator& emu);
    ~AcceptProtectedWriteWithoutEcho();
    AcceptProtectedWriteWithoutEcho(const AcceptProtectedWriteWithoutEcho&) = delete;
    AcceptProtectedWriteWithoutEcho& operator=(const AcceptProtectedWriteWithoutEcho&) = delete;

  private:
    ScannerEmulator& emu_;
    Handler endOfWrite_;
    Handler accept_;
};

// A line that, once the request of the given id (0x30 read, 0x33 end of a write) has come,
// keeps sending image data messages (0x31, 64 bytes from address 0) until the object ends or
// Stop is called; the request itself gets no other answer.
class EndlessImageData {
  public:
    EndlessImageData(ScannerEmulator& emu, uint8_t requestId);
    ~EndlessImageData();
    EndlessImageData(const EndlessImageData&) = delete;
    EndlessImageData& operator=(const EndlessImageData&) = delete;

    void Stop();
    // Data messages sent so far.
    int Sent() const;

  private:
    void Run();

    ScannerEmulator& emu_;
    uint8_t requestId_;
    Handler original_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool started_ = false;
    bool stop_ = false;
    int sent_ = 0;
    std::thread thread_;
};

}  // namespace vq4emu
