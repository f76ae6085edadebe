#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emulator/emu_frame.h"

// A VQ4 scanner on a pseudo terminal: test equipment for the link, never part of the product.
//
// The PC side opens SlavePath() like any serial device. The emulator sends keep-alives and
// measurement frames, acknowledges requests and hands each request to the handler registered
// for its message id. Faults can be switched on at any time.
//
// Handlers run one after the other on the emulator's worker thread, after the acknowledgement
// went out; they may send frames, sleep, and wait for the PC's acknowledgement of a frame they
// sent. A later exchange (configuration transfer, diagnosis, authority) is added by registering
// handlers, e.g.
//
//   emu.SetHandler(0x30, [&](const vq4emu::Request& r, vq4emu::Responder& out) {
//       out.Reply(0x31, ReadImage(r.frame.data));
//   });
namespace vq4emu {

struct Request {
    Frame frame;
    bool checksumOk = true;
    std::chrono::steady_clock::time_point time;
};

class ScannerEmulator;

// What a handler may do while it answers a request.
class Responder {
  public:
    explicit Responder(ScannerEmulator& emu) : emu_(emu) {}
    // Sends a frame with the emulator's current status bytes.
    void Reply(uint8_t id, const Bytes& data = {}, const Bytes& extra = {},
               bool ackRequested = false);
    void Send(const Frame& frame);
    // Waits for the PC's ACK (true) or NAK (false); nullopt after the time-out.
    std::optional<bool> WaitForPcAck(int timeoutMs);
    ScannerEmulator& Emulator() { return emu_; }

  private:
    ScannerEmulator& emu_;
};

using Handler = std::function<void(const Request& request, Responder& out)>;

class ScannerEmulator {
  public:
    struct Options {
        int keepAliveIntervalMs = 200;  // 0: no keep-alives
        int measurementIntervalMs = 0;  // 0: no measurement frames
        uint8_t headerCode = 3;         // flags bytes the scanner sends (1 to 3)
        uint8_t operationMode = 1;
        uint8_t statusByte = 0;
        uint8_t fieldByte = 0;
    };

    ScannerEmulator();
    explicit ScannerEmulator(const Options& options);
    ~ScannerEmulator();

    ScannerEmulator(const ScannerEmulator&) = delete;
    ScannerEmulator& operator=(const ScannerEmulator&) = delete;

    // Opens the pty pair and starts the threads. False (with Error()) when no pty is available.
    bool Start();
    void Stop();
    const std::string& SlavePath() const { return slavePath_; }
    const std::string& Error() const { return error_; }

    // --- behaviour ---------------------------------------------------------------------------
    // Registers the handler of a message id (replacing an earlier one); null removes it.
    void SetHandler(uint8_t id, Handler handler);
    void SetKeepAliveInterval(int ms);
    void SetMeasurementInterval(int ms);
    // The data of the measurement frames (id 0x21 unless given otherwise).
    void SetMeasurementPayload(const Bytes& data, uint8_t id = 0x21);
    // Status carried in the flags bytes of every frame the emulator sends.
    void SetStatus(uint8_t operationMode, uint8_t statusByte, uint8_t fieldByte);
    void SetHeaderCode(uint8_t code);

    // --- sending -----------------------------------------------------------------------------
    Frame MakeFrame(uint8_t id, const Bytes& data = {}, const Bytes& extra = {},
                    bool ackRequested = false) const;
    void Send(const Frame& frame);
    void SendRaw(const Bytes& bytes);  // exactly these bytes, faults not applied

    // --- faults ------------------------------------------------------------------------------
    void CorruptNextChecksums(int count);   // the next count frames carry a wrong checksum
    void SetGarbageBetweenFrames(bool on);  // noise in front of every frame
    void SetSplitIntoSingleBytes(bool on, int gapMs = 1);  // one write per byte
    void WithholdAcks(int count);  // the next count acknowledgements are not sent
    void NakNext(int count);       // the next count requests get a NAK
    void SetSilent(bool on);       // nothing goes out, not even acknowledgements
    void Unplug();                 // closes the line for good

    // --- what the PC sent --------------------------------------------------------------------
    std::vector<Request> Received() const;
    int CountReceived(uint8_t id) const;
    // Waits for the count-th request of that id (counted since the last ClearReceived).
    bool WaitForRequest(uint8_t id, int timeoutMs, Request* out = nullptr, int count = 1);
    void ClearReceived();
    int AcksFromPc() const { return acksFromPc_.load(); }
    int NaksFromPc() const { return naksFromPc_.load(); }
    int FramesSent() const { return framesSent_.load(); }

    // Builds the 0x21 measurement data of a contour: step, first + 1, last + 1, then the
    // distances (every step-th index and the last), each big-endian 16-bit.
    static Bytes MeasurementData(const std::vector<uint16_t>& distances, uint16_t step);

  private:
    friend class Responder;

    void IoLoop();
    void WorkerLoop();
    void HandleIncoming(const Decoder::Result& r);
    void SendAck(bool ack);
    void WriteFrameBytes(const Bytes& bytes);
    void WriteLocked(const uint8_t* data, size_t n);
    std::optional<bool> WaitForPcAck(int timeoutMs);
    Bytes Garbage();

    Options options_;
    int master_ = -1;
    int slaveKeep_ = -1;  // keeps the line alive while the PC closes and reopens it
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string slavePath_;
    std::string error_;
    std::atomic<bool> running_{false};
    std::atomic<bool> unplugged_{false};
    std::thread io_;
    std::thread worker_;

    mutable std::mutex mutex_;  // options, handlers, faults, received requests
    std::condition_variable cv_;
    std::map<uint8_t, Handler> handlers_;
    std::deque<Request> work_;
    std::vector<Request> received_;
    Bytes measurement_;
    uint8_t measurementId_ = 0x21;
    int corruptChecksums_ = 0;
    bool garbage_ = false;
    bool split_ = false;
    int splitGapMs_ = 1;
    int withholdAcks_ = 0;
    int nakNext_ = 0;
    bool silent_ = false;
    uint32_t noise_ = 12345;
    std::optional<bool> pcAck_;

    std::mutex writeMutex_;  // one frame at a time on the line
    std::atomic<int> acksFromPc_{0};
    std::atomic<int> naksFromPc_{0};
    std::atomic<int> framesSent_{0};
};

}  // namespace vq4emu
