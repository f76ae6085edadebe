#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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
// Handlers run one after the other on the emulator's worker thread; a request is queued for
// them before its acknowledgement goes out. They may send frames, sleep, and wait for the PC's
// acknowledgement of a frame they sent. A test reads what the handlers recorded only after
// WaitIdle(): a PC that has its acknowledgement may still be ahead of the handler. A later exchange
// (configuration transfer, diagnosis, authority) is added by registering handlers, e.g.
//
//   emu.SetHandler(0x30, [&](const vq4emu::Request& r, vq4emu::Responder& out) {
//       out.Reply(0x31, ReadImage(r.frame.data));
//   });
namespace vq4emu {

// How long the scanner is away when it restarts after configuration mode: longer than the 4 s of
// silence after which the PC's link supervision reports the line lost, so that the PC sees the
// restart and its wait for it ends when the scanner is back.
inline constexpr int kRestartMs = 5000;

struct Request {
    Frame frame;
    bool checksumOk = true;
    std::chrono::steady_clock::time_point time;
};

class ScannerEmulator;

// What a handler may do while it answers a request.
class Responder {
  public:
    // A muted responder sends nothing: the handler sees the request, another one answers it.
    explicit Responder(ScannerEmulator& emu, bool muted = false) : emu_(emu), muted_(muted) {}
    // Sends a frame with the emulator's current status bytes.
    void Reply(uint8_t id, const Bytes& data = {}, const Bytes& extra = {},
               bool ackRequested = false);
    void Send(const Frame& frame);
    // Waits for the PC's ACK (true) or NAK (false); nullopt after the time-out (at once when
    // muted: nothing was sent to be acknowledged).
    std::optional<bool> WaitForPcAck(int timeoutMs);
    ScannerEmulator& Emulator() { return emu_; }
    bool Muted() const { return muted_; }

  private:
    ScannerEmulator& emu_;
    bool muted_ = false;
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
    // The pseudo terminal the PC opens; a new one after Replug().
    std::string SlavePath() const;
    const std::string& Error() const { return error_; }

    // --- behaviour ---------------------------------------------------------------------------
    // Registers the handler of a message id (replacing an earlier one and every listener of
    // the id); null removes them.
    void SetHandler(uint8_t id, Handler handler);
    // The handler registered for the id (empty when none).
    Handler GetHandler(uint8_t id) const;
    // Lets a further handler see every request of the id after the registered one has answered
    // it; whatever the listener sends is dropped, so the request is answered once. This is how
    // two sides of the scanner (configuration and diagnosis) share a message id, e.g.
    //
    //   DiagScanner diag(emu);
    //   Handler enter = emu.GetHandler(0x11);
    //   ConfigHandler config(emu);           // answers 0x11 from now on
    //   emu.AddListener(0x11, enter);        // diag still follows configuration mode
    void AddListener(uint8_t id, Handler handler);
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
    // The scanner restarts: for ms it sends nothing (no keep-alives, no answers) and takes
    // nothing (requests are recorded but neither acknowledged nor handled); then it is back
    // with what it held. Returns at once.
    void Restart(int ms);
    // The cable is out while pulled: nothing goes out, nothing that the PC sends arrives (not
    // even recorded), and the scanner keeps what it holds; the terminal stays open, so the PC
    // sees a silent line rather than a hang-up.
    void SetLinePulled(bool pulled);
    // Pulls the cable: closes the pseudo terminal, so that the PC's end hangs up.
    void Unplug();
    // Plugs the scanner in again on a new pseudo terminal (see SlavePath()); its state is kept.
    bool Replug();

    // --- what the PC sent --------------------------------------------------------------------
    std::vector<Request> Received() const;
    int CountReceived(uint8_t id) const;
    // Waits for the count-th request of that id (counted since the last ClearReceived).
    bool WaitForRequest(uint8_t id, int timeoutMs, Request* out = nullptr, int count = 1);
    void ClearReceived();
    // Requests received since the start, ClearReceived() or not.
    int RequestsReceived() const { return requestsReceived_.load(); }
    // Barrier before a test reads a record of the emulator or of its handlers: waits until every
    // byte the PC wrote so far has been read, every request queued has been handled and no handler
    // runs. False when that did not happen within the deadline (a handler still busy).
    bool WaitIdle(std::chrono::milliseconds deadline = std::chrono::milliseconds(30000));
    int AcksFromPc() const { return acksFromPc_.load(); }
    int NaksFromPc() const { return naksFromPc_.load(); }
    int FramesSent() const { return framesSent_.load(); }

    // --- for tests of the emulator itself ----------------------------------------------------
    bool Running() const { return running_.load(); }
    // Called by the worker, under the emulator's lock, each time it has found nothing to do and
    // is about to wait: a test holds it there to see that Stop still reaches it.
    void SetIdleProbe(std::function<void()> probe);

    // Builds the 0x21 measurement data of a contour: step, first + 1, last + 1, then the
    // distances (every step-th index and the last), each big-endian 16-bit. Without a range,
    // the whole contour.
    static Bytes MeasurementData(const std::vector<uint16_t>& distances, uint16_t step);
    static Bytes MeasurementData(const std::vector<uint16_t>& distances, uint16_t step,
                                 uint16_t first, uint16_t last);

  private:
    friend class Responder;

    bool OpenLine();
    void IoLoop();
    void ReleaseLoop();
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
    mutable std::mutex pathMutex_;
    std::string slavePath_;
    std::string error_;
    std::atomic<bool> running_{false};
    std::atomic<bool> unplugged_{false};
    std::thread io_;
    std::thread worker_;
    // Ends the PC's exclusive use of the line once the PC is gone (see ReleaseLoop); the I/O
    // thread only reports the line's closes, so that the look for the PC never delays an answer.
    std::thread releaser_;
    std::mutex releaseMutex_;
    std::condition_variable releaseCv_;
    bool closeSeen_ = false;

    mutable std::mutex mutex_;  // options, handlers, faults, received requests
    std::condition_variable cv_;
    std::map<uint8_t, Handler> handlers_;
    std::map<uint8_t, std::vector<Handler>> listeners_;
    std::deque<Request> work_;
    bool handling_ = false;    // the worker runs a handler (set with the pop from work_)
    bool ackPending_ = false;  // the last request queued waits for its acknowledgement to go out
    std::atomic<bool> reading_{false};  // the I/O thread decodes bytes it read from the line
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
    bool pulled_ = false;
    std::chrono::steady_clock::time_point backAt_{};  // end of a restart
    uint32_t noise_ = 12345;
    std::optional<bool> pcAck_;
    std::function<void()> idleProbe_;

    std::mutex writeMutex_;  // one frame at a time on the line
    std::atomic<int> acksFromPc_{0};
    std::atomic<int> naksFromPc_{0};
    std::atomic<int> framesSent_{0};
    std::atomic<int> requestsReceived_{0};
};

// ---------------------------------------------------------------------------------------------

// The handlers one side of the scanner registers, removed again when that side goes. The ids
// are recorded as they are registered, so no second list can forget one. Declare it as the
// owner's last member: it then goes first, before the state its handlers use.
class HandlerSet {
  public:
    explicit HandlerSet(ScannerEmulator& emu) : emu_(emu) {}
    ~HandlerSet() {
        for (uint8_t id : ids_) emu_.SetHandler(id, nullptr);
    }
    HandlerSet(const HandlerSet&) = delete;
    HandlerSet& operator=(const HandlerSet&) = delete;

    void Set(uint8_t id, Handler handler) {
        emu_.SetHandler(id, std::move(handler));
        ids_.push_back(id);
    }

  private:
    ScannerEmulator& emu_;
    std::vector<uint8_t> ids_;
};

class ConfigHandler;
class DiagScanner;

// A whole scanner on one emulator, for trying the operator program by hand and for its
// integration tests: the configuration side (answering configuration mode and the standard
// configuration) and the diagnosis side (following them), an image with seven field couples,
// identity, distances and passwords, and a scene (room walls, a pillar, a person walking
// through) measured every period. The scanner marks the distances inside the PSF of its
// selected couple and raises its PSF and OSF flags while the person is inside them; the selected
// couple changes every switch period. Stop the emulator before this object goes.
class DemoScanner {
  public:
    struct Options {
        int measureIntervalMs = 200;  // 0: no measurement frames
        int switchSeconds = 8;        // 0: the selected couple stays
        bool motion = false;          // measurement frames with motion values (0x23)
        int restartMs = kRestartMs;   // away after configuration mode (0: no restart)
        uint8_t operationMode = 2;    // protective operation
        double timeScale = 1.0;       // scene time per wall-clock time
    };
    static constexpr int kCouples = 7;
    static constexpr int kPoints = 529;
    // Passwords of levels 2 and 3 on this scanner.
    static constexpr const char* kLevel2Password = "MAINT2";
    static constexpr const char* kLevel3Password = "CUST03";
    // The maker's key of this scanner's super password (64 hexadecimal digits), as a service
    // key medium carries it in vq4spw.key.
    static constexpr const char* kMakerKey =
        "5d3c0a9e71b24f86e0c3d1a7b9f2e4c68a1d7e3f5b0c92d4e6f8a1b3c5d7e9f0";

    DemoScanner(ScannerEmulator& emu, const Options& options);
    ~DemoScanner();
    DemoScanner(const DemoScanner&) = delete;
    DemoScanner& operator=(const DemoScanner&) = delete;

    // The configuration image and the distances (mm, index order) of field n in it.
    static Bytes Image();
    static std::vector<uint16_t> FieldDistances(int field);
    // The scene's distances at a time (seconds), unmarked.
    static std::vector<uint16_t> SceneDistances(double seconds);
    // The answer of the front-window calibration (98 bytes).
    static Bytes WindowCalibration();
    // Every diagnosis value the demo scanner gives.
    static void SetDiagnosisValues(DiagScanner& diag);

    // The selected couple (0..6); setting it ends the automatic switching.
    void SelectCouple(int couple);
    int SelectedCouple() const { return selected_.load(); }
    // The range the PC asked for with the output parameter (0x1A).
    void OutputRange(uint16_t* first, uint16_t* last, uint16_t* step) const;

    ConfigHandler& Config() { return *config_; }
    DiagScanner& Diagnosis() { return *diag_; }

  private:
    void Run();
    void Measure(double seconds);

    ScannerEmulator& emu_;
    Options options_;
    std::unique_ptr<DiagScanner> diag_;
    std::unique_ptr<ConfigHandler> config_;
    std::atomic<int> selected_{0};
    std::atomic<bool> autoSwitch_{true};
    mutable std::mutex rangeMutex_;
    uint16_t first_ = 0;
    uint16_t last_ = kPoints - 1;
    uint16_t step_ = 4;
    uint32_t counter_ = 0;
    std::atomic<bool> running_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace vq4emu
