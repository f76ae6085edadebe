#include "emulator/scanner_emulator.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>

#include "emulator/config_handler.h"
#include "emulator/diag_handler.h"
#include "foundation/vq4_message_ids.h"

namespace vq4emu {

namespace {
using Clock = std::chrono::steady_clock;

constexpr uint8_t kKeepAlive = Vq4MessageId::kKeepAlive;
constexpr uint8_t kAck = Vq4MessageId::kAck;
constexpr uint8_t kNak = Vq4MessageId::kNak;

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

Bytes DefaultMeasurement() {
    std::vector<uint16_t> d(529, 3000);
    return ScannerEmulator::MeasurementData(d, 8);
}
}  // namespace

// ---------------------------------------------------------------------------------------------

void Responder::Reply(uint8_t id, const Bytes& data, const Bytes& extra, bool ackRequested) {
    if (muted_) return;
    emu_.Send(emu_.MakeFrame(id, data, extra, ackRequested));
}

void Responder::Send(const Frame& frame) {
    if (muted_) return;
    emu_.Send(frame);
}

std::optional<bool> Responder::WaitForPcAck(int timeoutMs) {
    if (muted_) return std::nullopt;
    return emu_.WaitForPcAck(timeoutMs);
}

// ---------------------------------------------------------------------------------------------

ScannerEmulator::ScannerEmulator() : ScannerEmulator(Options{}) {}

ScannerEmulator::ScannerEmulator(const Options& options)
    : options_(options), measurement_(DefaultMeasurement()) {}

ScannerEmulator::~ScannerEmulator() {
    Stop();
}

Bytes ScannerEmulator::MeasurementData(const std::vector<uint16_t>& distances, uint16_t step) {
    if (distances.empty()) return {};
    return MeasurementData(distances, step, 0, static_cast<uint16_t>(distances.size() - 1));
}

Bytes ScannerEmulator::MeasurementData(const std::vector<uint16_t>& distances, uint16_t step,
                                       uint16_t first, uint16_t last) {
    Bytes out;
    if (distances.empty() || step == 0 || first > last || last >= distances.size()) return out;
    size_t n = (static_cast<size_t>(last - first) + 1 + step - 1) / step;
    out.push_back(static_cast<uint8_t>(step));
    auto put16 = [&out](unsigned v) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    };
    put16(first + 1u);
    put16(last + 1u);
    for (size_t i = 0; i + 1 < n; ++i) put16(distances[first + i * step]);
    put16(distances[last]);
    return out;
}

bool ScannerEmulator::OpenLine() {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        error_ = std::string("no pseudo terminal: ") + strerror(errno);
        CloseFd(master);
        return false;
    }
    char name[128];
    if (ptsname_r(master, name, sizeof(name)) != 0) {
        error_ = std::string("no pseudo terminal name: ") + strerror(errno);
        CloseFd(master);
        return false;
    }
    struct termios tio;
    if (tcgetattr(master, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(master, TCSANOW, &tio);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::lock_guard<std::mutex> w(writeMutex_);
    master_ = master;
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    std::lock_guard<std::mutex> p(pathMutex_);
    slavePath_ = name;
    return true;
}

bool ScannerEmulator::Start() {
    if (running_) return true;
    if (!OpenLine()) return false;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = std::string("no pipe: ") + strerror(errno);
        std::lock_guard<std::mutex> w(writeMutex_);
        CloseFd(master_);
        CloseFd(slaveKeep_);
        return false;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    unplugged_ = false;
    running_ = true;
    io_ = std::thread(&ScannerEmulator::IoLoop, this);
    worker_ = std::thread(&ScannerEmulator::WorkerLoop, this);
    releaser_ = std::thread(&ScannerEmulator::ReleaseLoop, this);
    return true;
}

void ScannerEmulator::Stop() {
    {
        // Under the lock: the worker tests running_ under it, so the change cannot fall between
        // its test and its wait and leave it waiting for ever while join() waits for it.
        std::lock_guard<std::mutex> lk(mutex_);
        if (!running_.exchange(false)) return;
    }
    if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, "x", 1);
    cv_.notify_all();
    {
        std::lock_guard<std::mutex> lk(releaseMutex_);
        releaseCv_.notify_all();
    }
    if (io_.joinable()) io_.join();
    if (worker_.joinable()) worker_.join();
    if (releaser_.joinable()) releaser_.join();
    std::lock_guard<std::mutex> w(writeMutex_);
    CloseFd(master_);
    CloseFd(slaveKeep_);
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
}

std::string ScannerEmulator::SlavePath() const {
    std::lock_guard<std::mutex> p(pathMutex_);
    return slavePath_;
}

void ScannerEmulator::SetIdleProbe(std::function<void()> probe) {
    std::lock_guard<std::mutex> lk(mutex_);
    idleProbe_ = std::move(probe);
}

void ScannerEmulator::SetHandler(uint8_t id, Handler handler) {
    std::lock_guard<std::mutex> lk(mutex_);
    listeners_.erase(id);
    if (handler)
        handlers_[id] = std::move(handler);
    else
        handlers_.erase(id);
}

Handler ScannerEmulator::GetHandler(uint8_t id) const {
    std::lock_guard<std::mutex> lk(mutex_);
    auto it = handlers_.find(id);
    return it != handlers_.end() ? it->second : Handler();
}

void ScannerEmulator::AddListener(uint8_t id, Handler handler) {
    if (!handler) return;
    std::lock_guard<std::mutex> lk(mutex_);
    listeners_[id].push_back(std::move(handler));
}

void ScannerEmulator::SetKeepAliveInterval(int ms) {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        options_.keepAliveIntervalMs = ms;
    }
    if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, "x", 1);
}

void ScannerEmulator::SetMeasurementInterval(int ms) {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        options_.measurementIntervalMs = ms;
    }
    if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, "x", 1);
}

void ScannerEmulator::SetMeasurementPayload(const Bytes& data, uint8_t id) {
    std::lock_guard<std::mutex> lk(mutex_);
    measurement_ = data;
    measurementId_ = id;
}

void ScannerEmulator::SetStatus(uint8_t operationMode, uint8_t statusByte, uint8_t fieldByte) {
    std::lock_guard<std::mutex> lk(mutex_);
    options_.operationMode = operationMode;
    options_.statusByte = statusByte;
    options_.fieldByte = fieldByte;
}

void ScannerEmulator::SetHeaderCode(uint8_t code) {
    std::lock_guard<std::mutex> lk(mutex_);
    options_.headerCode = code;
}

Frame ScannerEmulator::MakeFrame(uint8_t id, const Bytes& data, const Bytes& extra,
                                 bool ackRequested) const {
    std::lock_guard<std::mutex> lk(mutex_);
    Frame f;
    f.id = id;
    // Two zero bytes in a row cannot stand in a header: flags bytes that are 0 at the end are
    // left out, the PC reads absent ones as 0 anyway.
    uint8_t code = options_.headerCode & 3;
    if (code == 3 && options_.fieldByte == 0) code = 2;
    if (code == 2 && options_.statusByte == 0) code = 1;
    f.flags1 = static_cast<uint8_t>(code | ((options_.operationMode & 7) << 2));
    f.flags2 = options_.statusByte;
    f.flags3 = options_.fieldByte;
    f.data = data;
    f.extra = extra;
    f.ackRequested = ackRequested;
    return f;
}

void ScannerEmulator::CorruptNextChecksums(int count) {
    std::lock_guard<std::mutex> lk(mutex_);
    corruptChecksums_ = count;
}

void ScannerEmulator::SetGarbageBetweenFrames(bool on) {
    std::lock_guard<std::mutex> lk(mutex_);
    garbage_ = on;
}

void ScannerEmulator::SetSplitIntoSingleBytes(bool on, int gapMs) {
    std::lock_guard<std::mutex> lk(mutex_);
    split_ = on;
    splitGapMs_ = gapMs;
}

void ScannerEmulator::WithholdAcks(int count) {
    std::lock_guard<std::mutex> lk(mutex_);
    withholdAcks_ = count;
}

void ScannerEmulator::NakNext(int count) {
    std::lock_guard<std::mutex> lk(mutex_);
    nakNext_ = count;
}

void ScannerEmulator::SetSilent(bool on) {
    std::lock_guard<std::mutex> lk(mutex_);
    silent_ = on;
}

void ScannerEmulator::SetLinePulled(bool pulled) {
    std::lock_guard<std::mutex> lk(mutex_);
    pulled_ = pulled;
}

void ScannerEmulator::Restart(int ms) {
    std::lock_guard<std::mutex> lk(mutex_);
    backAt_ = std::max(backAt_, Clock::now() + std::chrono::milliseconds(std::max(ms, 0)));
}

void ScannerEmulator::Unplug() {
    unplugged_ = true;
    if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, "x", 1);
    // The I/O thread closes the line; wait until it has.
    for (int i = 0; i < 200 && running_; ++i) {
        {
            std::lock_guard<std::mutex> w(writeMutex_);
            if (master_ < 0) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ScannerEmulator::Replug() {
    if (!running_ || !unplugged_) return false;
    // The I/O thread ends once it has closed the line.
    if (io_.joinable()) io_.join();
    if (!OpenLine()) return false;
    unplugged_ = false;
    io_ = std::thread(&ScannerEmulator::IoLoop, this);
    return true;
}

std::vector<Request> ScannerEmulator::Received() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return received_;
}

int ScannerEmulator::CountReceived(uint8_t id) const {
    std::lock_guard<std::mutex> lk(mutex_);
    return static_cast<int>(std::count_if(received_.begin(), received_.end(),
                                          [id](const Request& r) { return r.frame.id == id; }));
}

bool ScannerEmulator::WaitForRequest(uint8_t id, int timeoutMs, Request* out, int count) {
    std::unique_lock<std::mutex> lk(mutex_);
    const Request* found = nullptr;
    auto pred = [&] {
        int seen = 0;
        for (const auto& r : received_)
            if (r.frame.id == id && ++seen == count) {
                found = &r;
                return true;
            }
        return false;
    };
    if (!cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), pred)) return false;
    if (out) *out = *found;
    return true;
}

void ScannerEmulator::ClearReceived() {
    std::lock_guard<std::mutex> lk(mutex_);
    received_.clear();
}

bool ScannerEmulator::WaitIdle(std::chrono::milliseconds deadline) {
    // In this order: bytes still on the line, bytes the I/O thread is decoding, then requests
    // queued or in a handler. Each stage hands its work to the next before it looks empty.
    auto lineDrained = [this] {
        std::lock_guard<std::mutex> w(writeMutex_);
        int pending = 0;
        if (master_ >= 0 && ::ioctl(master_, FIONREAD, &pending) == 0 && pending > 0) return false;
        return !reading_.load();
    };
    const auto end = Clock::now() + deadline;
    std::unique_lock<std::mutex> lk(mutex_);
    for (;;) {
        if (!running_) return work_.empty() && !handling_;
        lk.unlock();
        const bool drained = lineDrained();
        lk.lock();
        if (drained && work_.empty() && !handling_) return true;
        if (Clock::now() >= end) return false;
        // Woken when a handler ends; the line is looked at again every few milliseconds.
        cv_.wait_for(lk, std::chrono::milliseconds(2));
    }
}

std::optional<bool> ScannerEmulator::WaitForPcAck(int timeoutMs) {
    std::unique_lock<std::mutex> lk(mutex_);
    cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [this] { return pcAck_.has_value(); });
    return pcAck_;
}

Bytes ScannerEmulator::Garbage() {
    // Never a zero: noise must not look like a start mark and swallow the frame behind it.
    Bytes g(1 + noise_ % 7);
    for (auto& b : g) {
        noise_ = noise_ * 1103515245u + 12345u;
        b = static_cast<uint8_t>(1 + (noise_ >> 16) % 255);
    }
    return g;
}

void ScannerEmulator::Send(const Frame& frame) {
    bool corrupt = false;
    Bytes bytes;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        if (silent_ || pulled_ || unplugged_ || Clock::now() < backAt_) return;
        if (corruptChecksums_ != 0) {
            corrupt = true;
            if (corruptChecksums_ > 0) --corruptChecksums_;
        }
        if (garbage_) bytes = Garbage();
        if (frame.ackRequested) pcAck_.reset();
    }
    Bytes f = Encode(frame, corrupt);
    bytes.insert(bytes.end(), f.begin(), f.end());
    WriteFrameBytes(bytes);
    ++framesSent_;
}

void ScannerEmulator::SendRaw(const Bytes& bytes) {
    std::lock_guard<std::mutex> w(writeMutex_);
    WriteLocked(bytes.data(), bytes.size());
}

void ScannerEmulator::WriteFrameBytes(const Bytes& bytes) {
    bool split;
    int gap;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        split = split_;
        gap = splitGapMs_;
    }
    std::lock_guard<std::mutex> w(writeMutex_);
    if (!split) {
        WriteLocked(bytes.data(), bytes.size());
        return;
    }
    for (uint8_t b : bytes) {
        WriteLocked(&b, 1);
        if (gap > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gap));
    }
}

void ScannerEmulator::WriteLocked(const uint8_t* data, size_t n) {
    size_t done = 0;
    auto deadline = Clock::now() + std::chrono::milliseconds(1000);
    while (done < n && master_ >= 0 && !unplugged_) {
        ssize_t w = ::write(master_, data + done, n - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN) return;  // nobody listening: the bytes are lost
        if (Clock::now() > deadline) return;
        struct pollfd p = {master_, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
}

void ScannerEmulator::SendAck(bool ack) {
    Send(MakeFrame(ack ? kAck : kNak));
}

void ScannerEmulator::HandleIncoming(const Decoder::Result& r) {
    if (r.tooShort) return;
    const Frame& f = r.frame;
    if (f.id == kAck || f.id == kNak) {
        std::lock_guard<std::mutex> lk(mutex_);
        if (pulled_ || Clock::now() < backAt_) return;  // restarting: nobody listens
        bool ack = r.checksumOk && f.id == kAck;
        (ack ? acksFromPc_ : naksFromPc_)++;
        pcAck_ = ack;
        cv_.notify_all();
        return;
    }
    enum class Reply { None, Ack, Nak } reply = Reply::None;
    bool handle = r.checksumOk;
    {
        std::lock_guard<std::mutex> lk(mutex_);
        if (pulled_) return;  // never reached the scanner
        received_.push_back(Request{f, r.checksumOk, Clock::now()});
        ++requestsReceived_;
        if (Clock::now() < backAt_) {
            // Restarting: the request is lost, unacknowledged and unanswered.
            cv_.notify_all();
            return;
        }
        if (f.ackRequested) {
            if (!r.checksumOk) {
                reply = Reply::Nak;
            } else if (nakNext_ != 0) {
                if (nakNext_ > 0) --nakNext_;
                reply = Reply::Nak;
                handle = false;
            } else if (withholdAcks_ != 0) {
                if (withholdAcks_ > 0) --withholdAcks_;
                handle = false;
            } else {
                reply = Reply::Ack;
            }
        }
        // Queued before the acknowledgement goes out, so that a PC holding the acknowledgement
        // finds the request handled after WaitIdle(); handled only after it went out, so that a
        // handler which silences the line (a restart) does not swallow it.
        if (handle && (handlers_.count(f.id) || listeners_.count(f.id))) {
            work_.push_back(Request{f, true, Clock::now()});
            ackPending_ = reply != Reply::None;
        }
        cv_.notify_all();
    }
    if (reply == Reply::None) return;
    SendAck(reply == Reply::Ack);
    {
        std::lock_guard<std::mutex> lk(mutex_);
        ackPending_ = false;
    }
    cv_.notify_all();
}

void ScannerEmulator::WorkerLoop() {
    for (;;) {
        Request req;
        Handler handler;
        std::vector<Handler> listeners;
        {
            std::unique_lock<std::mutex> lk(mutex_);
            cv_.wait(lk, [this] {
                if (!running_ || (!work_.empty() && !ackPending_)) return true;
                if (idleProbe_) idleProbe_();
                return false;
            });
            if (!running_) return;
            req = work_.front();
            work_.pop_front();
            handling_ = true;
            if (auto it = handlers_.find(req.frame.id); it != handlers_.end()) handler = it->second;
            if (auto it = listeners_.find(req.frame.id); it != listeners_.end())
                listeners = it->second;
        }
        // The registered handler answers; listeners only look. A failing handler is a fault
        // of the test that installed it, not of the line.
        if (handler) {
            Responder out(*this);
            try {
                handler(req, out);
            } catch (...) {
            }
        }
        for (const Handler& listener : listeners) {
            Responder muted(*this, true);
            try {
                listener(req, muted);
            } catch (...) {
            }
        }
        {
            std::lock_guard<std::mutex> lk(mutex_);
            handling_ = false;
        }
        cv_.notify_all();
    }
}

namespace {

// Whether the device is open anywhere but in the emulator's own descriptor: in another process,
// or in this one when the PC runs in it (the tests' rigs).
bool HeldByAnother(const std::string& device, int ownFd) {
    const std::string self = std::to_string(::getpid());
    const std::string own = std::to_string(ownFd);
    std::error_code ec;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdError;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
            if (pid == self && fd.path().filename() == own) continue;
            std::error_code linkError;
            if (std::filesystem::read_symlink(fd.path(), linkError) == device) return true;
        }
    }
    return false;
}

}  // namespace

void ScannerEmulator::ReleaseLoop() {
    // The PC takes the line for exclusive use. On a serial port that ends with its last close,
    // also when the PC is killed; the emulator's own end of the terminal would keep it for ever
    // and lock the next start out, so it ends it once nobody else holds the line.
    while (running_) {
        {
            std::unique_lock<std::mutex> lk(releaseMutex_);
            releaseCv_.wait(lk, [this] { return closeSeen_ || !running_; });
            closeSeen_ = false;
        }
        if (!running_) break;
        const std::string device = SlavePath();
        int own = -1;
        int exclusive = 0;
        {
            std::lock_guard<std::mutex> w(writeMutex_);
            own = slaveKeep_;
            if (own < 0 || ::ioctl(own, TIOCGEXCL, &exclusive) != 0) exclusive = 0;
        }
        if (!exclusive || HeldByAnother(device, own)) continue;
        std::lock_guard<std::mutex> w(writeMutex_);
        // Still the same line: a replug meanwhile has a flag of its own.
        if (slaveKeep_ == own && SlavePath() == device) ::ioctl(slaveKeep_, TIOCNXCL);
    }
}

void ScannerEmulator::IoLoop() {
    Decoder decoder;
    Decoder::Result result;
    auto nextKeepAlive = Clock::now();
    auto nextMeasurement = Clock::now();
    uint8_t buf[4096];
    // Every close of the line by another process: the PC may have left.
    const std::string device = SlavePath();
    const int closes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (closes >= 0) ::inotify_add_watch(closes, device.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() {
            if (fd >= 0) ::close(fd);
        }
    } closeWatch{closes};
    while (running_) {
        if (unplugged_) {
            std::lock_guard<std::mutex> w(writeMutex_);
            CloseFd(master_);
            CloseFd(slaveKeep_);
            break;
        }
        int keepAlive, measurement;
        {
            std::lock_guard<std::mutex> lk(mutex_);
            keepAlive = options_.keepAliveIntervalMs;
            measurement = options_.measurementIntervalMs;
        }
        auto now = Clock::now();
        if (keepAlive > 0 && now >= nextKeepAlive) {
            Send(MakeFrame(kKeepAlive));
            nextKeepAlive = now + std::chrono::milliseconds(keepAlive);
        }
        if (measurement > 0 && now >= nextMeasurement) {
            Bytes data;
            uint8_t id;
            {
                std::lock_guard<std::mutex> lk(mutex_);
                data = measurement_;
                id = measurementId_;
            }
            Send(MakeFrame(id, data));
            nextMeasurement = now + std::chrono::milliseconds(measurement);
        }
        int timeout = 50;
        now = Clock::now();
        auto until = [&](Clock::time_point t) {
            return static_cast<int>(std::max<long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count()));
        };
        if (keepAlive > 0) timeout = std::min(timeout, until(nextKeepAlive));
        if (measurement > 0) timeout = std::min(timeout, until(nextMeasurement));

        struct pollfd p[3] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}, {closes, POLLIN, 0}};
        int pr = ::poll(p, closes >= 0 ? 3 : 2, timeout);
        if (pr < 0) continue;
        if (closes >= 0 && (p[2].revents & POLLIN)) {
            alignas(struct inotify_event) char events[1024];
            while (::read(closes, events, sizeof(events)) > 0) {
            }
            std::lock_guard<std::mutex> lk(releaseMutex_);
            closeSeen_ = true;
            releaseCv_.notify_all();
        }
        if (p[1].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof(drain)) > 0) {
            }
        }
        if (p[0].revents & POLLIN) {
            reading_ = true;
            ssize_t n = ::read(master_, buf, sizeof(buf));
            for (ssize_t i = 0; i < n; ++i)
                if (decoder.Push(buf[i], result)) HandleIncoming(result);
            reading_ = false;
        } else if (p[0].revents & (POLLHUP | POLLERR)) {
            // No PC on the line at the moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// DemoScanner

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStartAngle = -5.04;  // external degrees of index 0
constexpr double kAngleStep = 0.36;
constexpr uint8_t kOutputParameterId = Vq4MessageId::kOutputParameter;
constexpr uint32_t kFieldStart = 1024;
constexpr uint32_t kFieldBlock = 1096;
constexpr uint16_t kRefcontBit = 0x8000;

// Direction of distance index i: external 0 degrees on the negative x axis, 90 straight ahead.
void Direction(int i, double& dx, double& dy) {
    const double a = (kStartAngle + kAngleStep * i) * kPi / 180.0;
    dx = -std::cos(a);
    dy = std::sin(a);
}

// One field: a rectangle in front of the scanner (front, left, right in m) or a circle.
struct Shape {
    bool circle;
    double front, left, right;  // circle: front = radius
};

// The PSF of each couple; the OSF is the same shape grown.
const Shape kPsf[DemoScanner::kCouples] = {
    {false, 1.5, 0.8, 0.8}, {true, 1.8, 0, 0},      {false, 2.2, 1.2, 1.2}, {false, 2.0, 1.8, 0.7},
    {true, 2.0, 0, 0},      {false, 3.2, 0.6, 0.6}, {false, 1.0, 2.0, 2.0},
};
constexpr double kOsfGrowFront = 1.2;
constexpr double kOsfGrowSide = 0.8;
constexpr double kRear = 0.15;  // how far a rectangle reaches behind the scanner

double ShapeDistance(const Shape& s, double dx, double dy) {
    if (s.circle) return s.front;
    double t = 1e9;
    if (dy > 1e-9) t = std::min(t, s.front / dy);
    if (dy < -1e-9) t = std::min(t, kRear / -dy);
    if (dx > 1e-9) t = std::min(t, s.right / dx);
    if (dx < -1e-9) t = std::min(t, s.left / -dx);
    return t;
}

// First hit of a ray from the scanner with a circle, or a huge value.
double RayCircle(double dx, double dy, double cx, double cy, double r) {
    const double b = dx * cx + dy * cy;
    const double disc = b * b - (cx * cx + cy * cy - r * r);
    if (disc < 0) return 1e9;
    const double t = b - std::sqrt(disc);
    return t > 0 ? t : 1e9;
}

uint16_t Millimetres(double metres) {
    return static_cast<uint16_t>(std::clamp(std::lround(metres * 1000.0), 0L, 32000L));
}

void PutLittleWord(Bytes& image, uint32_t address, uint16_t value) {
    image[address] = static_cast<uint8_t>(value & 0xFF);
    image[address + 1] = static_cast<uint8_t>(value >> 8);
}

void PutBigWord(Bytes& data, uint32_t value) {
    data.push_back(static_cast<uint8_t>(value >> 8));
    data.push_back(static_cast<uint8_t>(value));
}

Bytes BigWords(std::initializer_list<uint32_t> words) {
    Bytes data;
    for (uint32_t w : words) PutBigWord(data, w);
    return data;
}

Bytes BigLong(uint32_t value) {
    return BigWords({value >> 16, value & 0xFFFF});
}

Bytes HexBytes(const char* hex) {
    Bytes bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

std::vector<uint16_t> DemoScanner::FieldDistances(int field) {
    std::vector<uint16_t> d(kPoints, 0);
    if (field < 0 || field >= 2 * kCouples) return d;
    Shape s = kPsf[field / 2];
    if (field % 2 == 1) {
        s.front += kOsfGrowFront;
        s.left += kOsfGrowSide;
        s.right += kOsfGrowSide;
    }
    for (int i = 0; i < kPoints; ++i) {
        double dx = 0;
        double dy = 0;
        Direction(i, dx, dy);
        d[i] = Millimetres(ShapeDistance(s, dx, dy));
    }
    return d;
}

Bytes DemoScanner::Image() {
    Bytes image(ConfigHandler::kImageSize, 0);
    const std::string name = "VQ4 DEMO";
    std::copy(name.begin(), name.end(), image.begin());
    PutLittleWord(image, 0x064, 4);  // output resolution: every fourth distance
    PutLittleWord(image, 0x066, 4);  // baud rate
    PutLittleWord(image, 0x200, 1);  // application: hazard area, restarted by hand
    PutLittleWord(image, 0x204, 70);
    PutLittleWord(image, 0x208, 255);  // restart: manual
    PutLittleWord(image, 0x20A, 2);    // PSF and OSF violated in two scans in a row (80 ms)
    PutLittleWord(image, 0x20C, 2);
    PutLittleWord(image, 0x21E, (104u << 9) | 59u);  // date
    PutLittleWord(image, 0x220, (10u << 8) | 5u);    // time
    for (int n = 0; n < 2 * kCouples; ++n) {
        const uint32_t block = kFieldStart + kFieldBlock * static_cast<uint32_t>(n);
        const auto distances = FieldDistances(n);
        for (int i = 0; i < kPoints; ++i) {
            uint16_t w = distances[i];
            // The third couple's PSF watches its middle stretch as reference contour.
            if (n == 4 && i >= 230 && i <= 300) w |= kRefcontBit;
            PutLittleWord(image, block + 2 * static_cast<uint32_t>(i), w);
        }
        // Each couple may start and may switch to its neighbours.
        const int c = n / 2;
        uint16_t switching = static_cast<uint16_t>(1u << (2 * c));
        if (c > 0) switching |= static_cast<uint16_t>(1u << (2 * (c - 1)));
        if (c + 1 < kCouples) switching |= static_cast<uint16_t>(1u << (2 * (c + 1)));
        PutLittleWord(image, block + 0x426, switching);
        PutLittleWord(image, block + 0x428, 70);  // smallest object seen (mm)
        const std::string field = (n % 2 == 0 ? "PSF " : "OSF ") + std::to_string(c + 1);
        std::copy(field.begin(), field.end(), image.begin() + block + 0x438);
    }
    ConfigHandler::MakeConsistent(image);
    return image;
}

// What the front-window calibration measures: per light path a dark and a bright reading, the
// amplification, the threshold and its limits; the two reference paths a little brighter.
Bytes DemoScanner::WindowCalibration() {
    Bytes answer(98, 0);
    for (int led = 0; led < 8; ++led) {
        const bool reference = led == 0 || led == 7;
        const int bright = (reference ? 3610 : 3420) - 23 * led;
        const int dark = 118 + 7 * led;
        const int threshold = (bright + dark) / 2;
        const uint16_t values[6] = {
            uint16_t(dark),      uint16_t(bright),          uint16_t(reference ? 12 : 16 + led),
            uint16_t(threshold), uint16_t(threshold - 450), uint16_t(bright + 380)};
        for (int item = 0; item < 6; ++item)
            DiagScanner::PutCalibrationValue(answer, item, led, values[item]);
    }
    return answer;
}

std::vector<uint16_t> DemoScanner::SceneDistances(double seconds) {
    // A room 7.5 m wide and 6 m deep, a pillar, and a person walking to and fro in front of
    // the scanner.
    const double px = -2.2 + 5.0 * (0.5 - 0.5 * std::cos(2 * kPi * seconds / 14.0));
    const double py = 1.4 + 0.9 * std::sin(2 * kPi * seconds / 9.0);
    std::vector<uint16_t> d(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        double dx = 0;
        double dy = 0;
        Direction(i, dx, dy);
        double t = 1e9;
        if (dy > 1e-9) t = std::min(t, 6.0 / dy);
        if (dy < -1e-9) t = std::min(t, 0.4 / -dy);
        if (dx > 1e-9) t = std::min(t, 4.0 / dx);
        if (dx < -1e-9) t = std::min(t, 3.5 / -dx);
        t = std::min(t, RayCircle(dx, dy, 2.2, 3.5, 0.2));
        t = std::min(t, RayCircle(dx, dy, px, py, 0.25));
        d[i] = Millimetres(t);
    }
    return d;
}

// Every diagnosis value the scanner gives, in the sizes their text forms need. Words and long
// words are high byte first.
void DemoScanner::SetDiagnosisValues(DiagScanner& diag) {
    diag.SetItemText(1, "VQ4 demo");
    diag.SetItemText(2, "emulated scanner");
    diag.SetItemText(3, "DEMO-000042");
    diag.SetItemText(4, "final test passed");
    // Operating hours: 2 years, 17 days, 5 hours and 42 minutes, in minutes.
    diag.SetItem(6, BigLong(2 * 525600 + 17 * 1440 + 5 * 60 + 42));
    diag.SetItemText(7, "V7.2");
    diag.SetItem(12, {0x12, 0x34, 'D', 'E', 'M', 'O'});
    // Reference target at 500 mm: bright and dark distance (1/32 mm) and amplitude.
    diag.SetItem(14, BigWords({500 * 32, 291, 500, 500 * 32 + 20, 16}));
    diag.SetItem(15, BigWords({12840, 12840 / 32, 13105, 13105 / 32}));
    // Calibration: minimum, maximum and measured value of each quantity.
    diag.SetItem(16, BigWords({480, 520, 501, 470, 530, 499}));
    diag.SetItem(17, BigWords({250, 330, 291, 8, 30, 16}));
    diag.SetItem(18, BigWords({2400, 2600, 2498, 20, 80, 43, 900, 1100, 1012}));
    diag.SetItem(19, BigWords({0, 30, 12, 0, 300, 275, 0xFFF2, 500}));  // offset -14 mm
    // Front window: the bright reading of each light path now, and the limits it was
    // calibrated to (upper, ratio, dirt, ratio, lower).
    Bytes now;
    Bytes upper;
    Bytes dirt;
    Bytes lower;
    for (int led = 0; led < 8; ++led) {
        const int bright = (led == 0 || led == 7 ? 3610 : 3420) - 23 * led;
        const int dark = 118 + 7 * led;
        PutBigWord(now, static_cast<uint32_t>(bright - 12));
        PutBigWord(upper, static_cast<uint32_t>(bright + 380));
        if (led >= 1 && led <= 6) PutBigWord(dirt, static_cast<uint32_t>(bright - 600));
        PutBigWord(lower, static_cast<uint32_t>((bright + dark) / 2 - 450));
    }
    diag.SetItem(20, now);
    diag.SetItem(21, BigWords({2501, 41, 1009}));
    Bytes window = upper;
    PutBigWord(window, 120);
    window.insert(window.end(), dirt.begin(), dirt.end());
    PutBigWord(window, 80);
    window.insert(window.end(), lower.begin(), lower.end());
    diag.SetItem(22, window);
    diag.SetItem(23, BigWords({200}));   // minimum field distance (mm)
    diag.SetItem(24, BigWords({3500}));  // maximum PSF distance (mm)
    diag.SetItem(25, BigWords({1058}));  // measurement pulses a scan
    diag.SetItem(26, BigWords({1000}));  // code wheel pulses a turn
    diag.SetItem(27, BigWords({40}));    // scan time (ms)
    diag.SetItem(28, BigWords({14}));    // first measurement pulse
    // One dust zone up to 1000 mm: 100 mm with dust, 50 mm without.
    diag.SetItem(29, BigWords({1, 1000, 50, 100}));
    diag.SetItem(30, {0x00, 0xA3, 0x42, 0x05});  // type 00A3, version B05
    diag.SetItem(31, BigWords({0x7878}));        // no automatic reboot
    diag.SetItem(32, BigWords({4000, 3000, 3990, 2800, 2500, 120, 80}));
    diag.SetItem(33, BigWords({14000, 11000}));
    diag.SetItem(34, BigWords({31, 1843, 182}));  // high voltage: temperature, DAC, volts
    diag.SetItem(35, BigWords({5, 25, 50}));
    // Features (a cleared bit is offered): seven field couples, and the reference contour that
    // its third couple's PSF holds; a scanner holds only what it offers.
    diag.SetItem(36, {0xFF, 0xFF, 0xFF, 0xF6});
    diag.SetItem(37, BigLong(0x00000013));
    diag.SetItemText(38, "DZ4-104-00042");
    diag.SetItem(39, BigWords({0x3A7C}));
    diag.SetItem(40, BigLong(38 * 1440 + 4 * 60));   // last backup 38 days 4 hours ago
    diag.SetItem(41, BigWords({3301, 1799, 1801}));  // TDC supplies (mV)
    Bytes registers;
    for (uint32_t r : {0x00242A11u, 0x01000000u, 0x02000F00u, 0x03000000u, 0x04200000u, 0x05000000u,
                       0x06000000u, 0x07000203u, 0x0B000000u, 0x0C000000u, 0x0E000000u}) {
        const Bytes l = BigLong(r);
        registers.insert(registers.end(), l.begin(), l.end());
    }
    diag.SetItem(42, registers);
    // Table index 3, register 7 with exponent 2 and factor 3 (51.4 ps), multiplier 0x0120.
    diag.SetItem(43, BigWords({3, 0x0203, 0x0120}));
    diag.SetItem(44, BigWords({3135, 3465, 3301, 1710, 1890, 1799, 1710, 1890, 1801}));
    diag.SetItem(45, BigWords({0, 12, 3300, 47}));
}

DemoScanner::DemoScanner(ScannerEmulator& emu, const Options& options)
    : emu_(emu), options_(options) {
    diag_ = std::make_unique<DiagScanner>(emu_);
    // Both sides hear configuration mode and the standard configuration; the configuration
    // side answers.
    const uint8_t shared[] = {0x11, 0x12, 0x38};
    std::vector<std::pair<uint8_t, Handler>> diagSide;
    for (uint8_t id : shared) diagSide.emplace_back(id, emu_.GetHandler(id));
    config_ = std::make_unique<ConfigHandler>(emu_);
    for (auto& [id, handler] : diagSide) emu_.AddListener(id, handler);
    emu_.AddListener(kOutputParameterId, [this](const Request& r, Responder&) {
        const Bytes& d = r.frame.data;
        if (d.size() < 6) return;
        const uint16_t first = static_cast<uint16_t>(d[0] << 8 | d[1]);
        const uint16_t last = static_cast<uint16_t>(d[2] << 8 | d[3]);
        const uint16_t step = static_cast<uint16_t>(d[4] << 8 | d[5]);
        std::lock_guard<std::mutex> lk(rangeMutex_);
        if (first == 0xFFFF || step == 0 || first > last || last >= kPoints) {
            // Back to what the scanner sends by itself.
            first_ = 0;
            last_ = kPoints - 1;
            step_ = 4;
        } else {
            first_ = first;
            last_ = last;
            step_ = step;
        }
    });

    config_->SetImage(Image());
    // The configuration side answers 0x12 and restarts the scanner; the diagnosis side only
    // follows configuration mode.
    config_->SetRestartSilenceMs(options_.restartMs);
    diag_->SetRestartSilenceMs(0);
    diag_->SetLevelPassword(1, kLevel2Password);
    diag_->SetLevelPassword(2, kLevel3Password);
    SetDiagnosisValues(*diag_);
    diag_->SetWindowCalibration(WindowCalibration());
    diag_->SetMakerKey(HexBytes(kMakerKey));

    emu_.SetMeasurementInterval(options_.measureIntervalMs);
    Measure(0.0);
    running_ = true;
    thread_ = std::thread(&DemoScanner::Run, this);
}

DemoScanner::~DemoScanner() {
    {
        std::lock_guard<std::mutex> lk(wakeMutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    config_.reset();
    diag_.reset();
}

void DemoScanner::SelectCouple(int couple) {
    autoSwitch_ = false;
    selected_ = std::clamp(couple, 0, kCouples - 1);
}

void DemoScanner::OutputRange(uint16_t* first, uint16_t* last, uint16_t* step) const {
    std::lock_guard<std::mutex> lk(rangeMutex_);
    if (first) *first = first_;
    if (last) *last = last_;
    if (step) *step = step_;
}

void DemoScanner::Run() {
    const auto start = std::chrono::steady_clock::now();
    const int period = options_.measureIntervalMs > 0 ? options_.measureIntervalMs : 200;
    std::unique_lock<std::mutex> lk(wakeMutex_);
    while (running_) {
        wake_.wait_for(lk, std::chrono::milliseconds(period));
        if (!running_) break;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() *
            options_.timeScale;
        if (autoSwitch_ && options_.switchSeconds > 0)
            selected_ = static_cast<int>(seconds / options_.switchSeconds) % kCouples;
        Measure(seconds);
    }
}

void DemoScanner::Measure(double seconds) {
    std::vector<uint16_t> scene = SceneDistances(seconds);
    const int couple = selected_.load();
    const auto psf = FieldDistances(2 * couple);
    const auto osf = FieldDistances(2 * couple + 1);
    bool psfViolated = false;
    bool osfViolated = false;
    for (int i = 0; i < kPoints; ++i) {
        // Bit 0 of a distance marks it: here, inside the PSF in use.
        const bool inPsf = scene[i] < psf[i];
        psfViolated = psfViolated || inPsf;
        osfViolated = osfViolated || scene[i] < osf[i];
        scene[i] = static_cast<uint16_t>((scene[i] & ~1u) | (inPsf ? 1u : 0u));
    }
    const uint8_t status =
        static_cast<uint8_t>((psfViolated ? 0x01 : 0) | (osfViolated ? 0x02 : 0));
    // Configuration mode is reported while the PC holds the scanner in it.
    const uint8_t mode = config_->InConfigMode() ? 3 : options_.operationMode;
    emu_.SetStatus(mode, status, static_cast<uint8_t>(couple + 1));
    if (options_.measureIntervalMs <= 0) return;

    uint16_t first = 0;
    uint16_t last = kPoints - 1;
    uint16_t step = 4;
    OutputRange(&first, &last, &step);
    Bytes values = ScannerEmulator::MeasurementData(scene, step, first, last);
    if (!options_.motion) {
        emu_.SetMeasurementPayload(values, 0x21);
        return;
    }
    // Motion values: a counter, the distance indices of rows 2 and 3 in the header, and three
    // rows of speed, distance, two bytes after the distances (the last one of row 1 the state).
    const uint32_t counter = ++counter_;
    const uint32_t row2 = 120;
    const uint32_t row3 = 400;
    Bytes data = {static_cast<uint8_t>(counter >> 24), static_cast<uint8_t>((row2 >> 4) & 0x3F),
                  static_cast<uint8_t>(counter >> 16), static_cast<uint8_t>(row2 & 0x0F),
                  static_cast<uint8_t>(counter >> 8),  static_cast<uint8_t>((row3 >> 4) & 0x3F),
                  static_cast<uint8_t>(counter),       static_cast<uint8_t>(row3 & 0x0F)};
    data.insert(data.end(), values.begin(), values.end());
    const uint8_t state = static_cast<uint8_t>(1 + static_cast<int>(seconds / 5.0) % 3);
    const uint32_t rows[3] = {264, row2, row3};
    for (int r = 0; r < 3; ++r) {
        PutBigWord(data, 300u + 150u * state + 10u * static_cast<uint32_t>(r));
        PutBigWord(data, scene[rows[r]] & ~1u);
        data.push_back(static_cast<uint8_t>(r));
        data.push_back(r == 0 ? state : 0);
    }
    emu_.SetMeasurementPayload(data, 0x23);
}

}  // namespace vq4emu
