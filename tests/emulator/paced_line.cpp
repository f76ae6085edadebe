/*
 * Relays bytes between a pseudo terminal for the PC and the scanner's terminal at the pace of a
 * serial line. Start opens both ends and a wake-up pipe, then runs one relay thread for both
 * directions. In each round that thread waits in ppoll, lets Fill queue what has arrived and lets
 * Pump write the bytes whose sending time is over; the waits Pump returns set the next timeout.
 * Stop ends the thread through the pipe before it closes the descriptors.
 */
#include "emulator/paced_line.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace vq4emu {

namespace {

constexpr int kBitsPerByte = 10;

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Raw mode keeps the terminal from echoing bytes back or translating line ends, which would alter
// binary frames.
bool MakeRaw(int fd) {
    struct termios t;
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Writes all bytes; a far end that takes nothing for a second loses the rest.
void WriteAll(int fd, const uint8_t* data, size_t n) {
    size_t done = 0;
    int idle = 0;
    while (done < n && idle < 100) {
        const ssize_t w = ::write(fd, data + done, n - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            idle = 0;
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN) return;
        struct pollfd p = {fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
        ++idle;
    }
}

}  // namespace

PacedLine::PacedLine(std::string scannerPath, uint32_t baud)
    : scannerPath_(std::move(scannerPath)), baud_(baud) {
    if (baud_ > 0) {
        // At 9600 baud this gives 1,041,666 ns a byte. Baud 0 leaves byteTime_ at zero, which Pump
        // takes as no pacing.
        byteTime_ = std::chrono::nanoseconds(1'000'000'000LL * kBitsPerByte / baud_);
    }
}

PacedLine::~PacedLine() {
    Stop();
}

std::chrono::nanoseconds PacedLine::WireTime(uint64_t bytes) const {
    return byteTime_ * static_cast<int64_t>(bytes);
}

// Bytes still queued are not dropped; they count once Pump has written them.
void PacedLine::ResetCounters() {
    toScanner_.carried = 0;
    toPc_.carried = 0;
}

bool PacedLine::Start() {
    pcMaster_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (pcMaster_ < 0 || ::grantpt(pcMaster_) != 0 || ::unlockpt(pcMaster_) != 0) {
        error_ = std::string("no pseudo terminal: ") + ::strerror(errno);
        Stop();
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(pcMaster_, name, sizeof(name)) != 0) {
        error_ = "no name of the pseudo terminal";
        Stop();
        return false;
    }
    pcPath_ = name;
    pcSlaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    scannerFd_ = ::open(scannerPath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (pcSlaveKeep_ < 0 || scannerFd_ < 0 || !MakeRaw(pcSlaveKeep_) || !MakeRaw(scannerFd_)) {
        error_ = std::string("cannot open the line ends: ") + ::strerror(errno);
        Stop();
        return false;
    }
    SetNonBlocking(pcMaster_);
    int wake[2];
    if (::pipe(wake) != 0) {
        error_ = "no wake-up pipe";
        Stop();
        return false;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    SetNonBlocking(wakeRead_);

    toScanner_.from = pcMaster_;
    toScanner_.to = scannerFd_;
    toPc_.from = scannerFd_;
    toPc_.to = pcMaster_;
    // Set before the thread starts, as Run would otherwise find it false and return at once.
    running_ = true;
    relay_ = std::thread([this] { Run(); });
    return true;
}

// Also cleans up after a Start that failed half way, and may be called again: exchange lets one
// call join the thread, and CloseFd skips descriptors already at -1. Joining comes first so that
// the relay does not use a closed descriptor.
void PacedLine::Stop() {
    if (running_.exchange(false)) {
        const char c = 1;
        (void)!::write(wakeWrite_, &c, 1);
        if (relay_.joinable()) relay_.join();
    }
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
    CloseFd(scannerFd_);
    CloseFd(pcSlaveKeep_);
    CloseFd(pcMaster_);
}

// Reads until nothing is left, so the descriptor must be non-blocking. Moving lineFree up to now
// keeps an idle spell from counting as sending time, which would let the next bytes out in a
// burst.
void PacedLine::Fill(Direction& d) {
    uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(d.from, buf, sizeof(buf));
        if (n <= 0) return;
        const auto now = Clock::now();
        // An idle line starts sending the first byte now.
        if (d.queue.empty() && d.lineFree < now) d.lineFree = now;
        d.queue.insert(d.queue.end(), buf, buf + n);
    }
}

int PacedLine::Pump(Direction& d, Clock::time_point now) {
    if (d.queue.empty()) return -1;
    std::vector<uint8_t> out;
    if (byteTime_.count() == 0) {
        out.assign(d.queue.begin(), d.queue.end());
        d.queue.clear();
    } else {
        // lineFree advances by whole byte times, not to now, so a late wake-up does not slow the
        // line. With 1 ms a byte, lineFree at 0 and now at 3.5 ms, three bytes go out, lineFree
        // becomes 3 ms and the wait returned is 500 microseconds.
        while (!d.queue.empty() && d.lineFree + byteTime_ <= now) {
            out.push_back(d.queue.front());
            d.queue.pop_front();
            d.lineFree += byteTime_;
        }
    }
    if (!out.empty()) {
        WriteAll(d.to, out.data(), out.size());
        d.carried += out.size();
    }
    if (d.queue.empty()) return -1;
    const auto wait = d.lineFree + byteTime_ - now;
    return static_cast<int>(
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(wait).count()));
}

void PacedLine::Run() {
    int waitUs = -1;
    while (running_) {
        struct pollfd p[3] = {
            {pcMaster_, POLLIN, 0}, {scannerFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        struct timespec ts;
        struct timespec* timeout = nullptr;
        // Without traffic the relay still looks round now and then (a PC that reopens).
        const int us = waitUs < 0 ? 20000 : waitUs;
        ts.tv_sec = us / 1000000;
        ts.tv_nsec = static_cast<long>(us % 1000000) * 1000;
        timeout = &ts;
        // ppoll takes nanoseconds; the whole milliseconds of poll would be too coarse for a byte
        // at 115200 baud, about 87 microseconds.
        const int pr = ::ppoll(p, 3, timeout, nullptr);
        if (pr < 0 && errno != EINTR) break;
        if (pr > 0) {
            if (p[0].revents & POLLIN) Fill(toScanner_);
            if (p[1].revents & POLLIN) Fill(toPc_);
            if (p[2].revents & POLLIN) {
                char drain[16];
                while (::read(wakeRead_, drain, sizeof(drain)) > 0) {
                }
            }
            // A PC end without a reader reports a hang-up; do not spin on it.
            if ((p[0].revents & (POLLHUP | POLLERR)) && !(p[0].revents & POLLIN)) {
                ::usleep(2000);
            }
        }
        const auto now = Clock::now();
        const int a = Pump(toScanner_, now);
        const int b = Pump(toPc_, now);
        // The earlier of the two deadlines counts; -1 means that direction has nothing queued.
        waitUs = a < 0 ? b : (b < 0 ? a : std::min(a, b));
    }
}

}  // namespace vq4emu
