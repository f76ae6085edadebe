#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>

// A serial line of a given baud rate between the PC and the scanner emulator: a second
// pseudo terminal whose far end the PC opens, and a relay that passes every byte on to the
// emulator's terminal and back no faster than the line would carry it. Each direction is
// paced on its own (full duplex), with ten bit times per byte (start, eight data bits, stop).
// Test equipment, never part of the product.
namespace vq4emu {

class PacedLine {
  public:
    // baud 0 passes bytes on as fast as they come.
    PacedLine(std::string scannerPath, uint32_t baud);
    ~PacedLine();
    PacedLine(const PacedLine&) = delete;
    PacedLine& operator=(const PacedLine&) = delete;

    // Opens both ends and starts the relay; false (with Error()) when that fails.
    bool Start();
    void Stop();

    // The device the PC opens.
    const std::string& PcPath() const { return pcPath_; }
    const std::string& Error() const { return error_; }

    // Bytes carried so far in each direction, and the time the line needs for n bytes.
    uint64_t BytesToScanner() const { return toScanner_.carried.load(); }
    uint64_t BytesToPc() const { return toPc_.carried.load(); }
    std::chrono::nanoseconds WireTime(uint64_t bytes) const;
    void ResetCounters();

  private:
    using Clock = std::chrono::steady_clock;

    struct Direction {
        int from = -1;
        int to = -1;
        std::deque<uint8_t> queue;
        Clock::time_point lineFree{};  // when the byte now on the line has been sent
        std::atomic<uint64_t> carried{0};
    };

    void Run();
    // Moves the bytes whose time has come; returns the wait until the next one (or -1).
    int Pump(Direction& d, Clock::time_point now);
    void Fill(Direction& d);

    std::string scannerPath_;
    uint32_t baud_;
    std::chrono::nanoseconds byteTime_{0};
    std::string pcPath_;
    std::string error_;
    int pcMaster_ = -1;
    int pcSlaveKeep_ = -1;  // keeps the PC's end alive while the PC closes and reopens it
    int scannerFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> running_{false};
    std::thread relay_;
    Direction toScanner_;
    Direction toPc_;
};

}  // namespace vq4emu
