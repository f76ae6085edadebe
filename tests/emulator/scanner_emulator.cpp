#include "emulator/scanner_emulator.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

namespace vq4emu {

namespace {
using Clock = std::chrono::steady_clock;

constexpr uint8_t kKeepAlive = 0x14;
constexpr uint8_t kAck = 0x16;
constexpr uint8_t kNak = 0x17;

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
    emu_.Send(emu_.MakeFrame(id, data, extra, ackRequested));
}

void Responder::Send(const Frame& frame) {
    emu_.Send(frame);
}

std::optional<bool> Responder::WaitForPcAck(int timeoutMs) {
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
    Bytes out;
    if (distances.empty() || step == 0) return out;
    uint16_t first = 0;
    uint16_t last = static_cast<uint16_t>(distances.size() - 1);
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

bool ScannerEmulator::Start() {
    if (running_) return true;
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error_ = std::string("no pseudo terminal: ") + strerror(errno);
        CloseFd(master_);
        return false;
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof(name)) != 0) {
        error_ = std::string("no pseudo terminal name: ") + strerror(errno);
        CloseFd(master_);
        return false;
    }
    slavePath_ = name;
    struct termios tio;
    if (tcgetattr(master_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(master_, TCSANOW, &tio);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = std::string("no pipe: ") + strerror(errno);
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
    return true;
}

void ScannerEmulator::Stop() {
    if (!running_.exchange(false)) return;
    if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, "x", 1);
    cv_.notify_all();
    if (io_.joinable()) io_.join();
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> w(writeMutex_);
    CloseFd(master_);
    CloseFd(slaveKeep_);
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
}

void ScannerEmulator::SetHandler(uint8_t id, Handler handler) {
    std::lock_guard<std::mutex> lk(mutex_);
    if (handler)
        handlers_[id] = std::move(handler);
    else
        handlers_.erase(id);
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
        if (silent_ || unplugged_) return;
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
        received_.push_back(Request{f, r.checksumOk, Clock::now()});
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
        cv_.notify_all();
    }
    if (reply != Reply::None) SendAck(reply == Reply::Ack);
    if (!handle) return;
    std::lock_guard<std::mutex> lk(mutex_);
    if (handlers_.count(f.id)) {
        work_.push_back(Request{f, true, Clock::now()});
        cv_.notify_all();
    }
}

void ScannerEmulator::WorkerLoop() {
    for (;;) {
        Request req;
        Handler handler;
        {
            std::unique_lock<std::mutex> lk(mutex_);
            cv_.wait(lk, [this] { return !running_ || !work_.empty(); });
            if (!running_) return;
            req = work_.front();
            work_.pop_front();
            auto it = handlers_.find(req.frame.id);
            if (it == handlers_.end()) continue;
            handler = it->second;
        }
        Responder out(*this);
        try {
            handler(req, out);
        } catch (...) {
            // A failing handler is a fault of the test that installed it, not of the line.
        }
    }
}

void ScannerEmulator::IoLoop() {
    Decoder decoder;
    Decoder::Result result;
    auto nextKeepAlive = Clock::now();
    auto nextMeasurement = Clock::now();
    uint8_t buf[4096];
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

        struct pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        int pr = ::poll(p, 2, timeout);
        if (pr < 0) continue;
        if (p[1].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof(drain)) > 0) {
            }
        }
        if (p[0].revents & POLLIN) {
            ssize_t n = ::read(master_, buf, sizeof(buf));
            for (ssize_t i = 0; i < n; ++i)
                if (decoder.Push(buf[i], result)) HandleIncoming(result);
        } else if (p[0].revents & (POLLHUP | POLLERR)) {
            // No PC on the line at the moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

}  // namespace vq4emu
