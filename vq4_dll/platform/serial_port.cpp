#include "platform/serial_port.h"

// termios2 lives in the kernel's own header, which collides with <termios.h>: this file uses
// the ioctl interface only.
#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/registry.h"

namespace {
std::mutex& OverrideMutex() {
    static std::mutex m;
    return m;
}
std::map<uint32_t, std::string>& Overrides() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static std::map<uint32_t, std::string>& m = *new std::map<uint32_t, std::string>;
    return m;
}

long RemainingMs(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    return left < 0 ? 0 : left;
}
}  // namespace

std::string serialPortDevicePath(uint32_t port) {
    {
        std::lock_guard<std::mutex> lk(OverrideMutex());
        auto it = Overrides().find(port);
        if (it != Overrides().end()) return it->second;
    }
    if (port < 1 || port > 0x7FFFFFFF) return {};
    // The settings store's port map; a port without an entry is /dev/ttyS<n-1>.
    return ResolveSerialPortDevice(static_cast<int>(port));
}

void serialPortSetDeviceOverride(uint32_t port, const std::string& devicePath) {
    std::lock_guard<std::mutex> lk(OverrideMutex());
    if (devicePath.empty())
        Overrides().erase(port);
    else
        Overrides()[port] = devicePath;
}

std::string serialSystemErrorText(int error) {
    char buf[1024];
    // GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(error, buf, sizeof(buf));
    return text ? std::string(text) : std::string("unknown error ") + std::to_string(error);
}

SerialPort::~SerialPort() {
    if (fd_ >= 0) {
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
}

bool SerialPort::Fail() {
    lastError_ = errno;
    return false;
}

bool SerialPort::Open(const std::string& devicePath) {
    if (fd_ >= 0) Close();
    path_ = devicePath;
    if (devicePath.empty()) {
        lastError_ = ENOENT;
        return false;
    }
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail();
    // Not shared: a second program cannot open the line while we hold it.
    if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        int e = errno;
        ::close(fd);
        lastError_ = e;
        return false;
    }
    fd_ = fd;
    lastError_ = 0;
    return true;
}

bool SerialPort::Close() {
    if (fd_ < 0) return true;
    ioctl(fd_, TIOCNXCL);  // the exclusive flag would outlive us while another side holds the line
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return Fail();
    return true;
}

int SerialPort::Configure(const LineSettings& s) {
    struct termios2 tio;
    if (ioctl(fd_, TCGETS2, &tio) != 0) {
        Fail();
        return -1;
    }
    tio.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD);
    tio.c_cflag |= CREAD | CLOCAL | BOTHER;
    switch (s.dataBits) {
        case 5:
            tio.c_cflag |= CS5;
            break;
        case 6:
            tio.c_cflag |= CS6;
            break;
        case 7:
            tio.c_cflag |= CS7;
            break;
        default:
            tio.c_cflag |= CS8;
            break;
    }
    if (s.parity == 1) tio.c_cflag |= PARENB | PARODD;
    if (s.parity == 2) tio.c_cflag |= PARENB;
    if (s.stopBits == 2) tio.c_cflag |= CSTOPB;
    // Input speed follows the output speed.
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = s.baudRate;
    tio.c_ospeed = s.baudRate;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (ioctl(fd_, TCSETS2, &tio) != 0) {
        Fail();
        return -2;
    }
    return 0;
}

bool SerialPort::Purge() {
    if (ioctl(fd_, TCFLSH, TCIOFLUSH) != 0) return Fail();
    return true;
}

bool SerialPort::SetModemLine(int line, bool on) {
    int bits = line;
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) != 0) return Fail();
    return true;
}

bool SerialPort::ClearBreak() {
    if (ioctl(fd_, TIOCCBRK) != 0) return Fail();
    return true;
}

bool SerialPort::HungUp() {
    if (fd_ < 0) return false;
    struct pollfd p = {fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool SerialPort::IsDeviceGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

int SerialPort::Available() {
    int n = 0;
    if (fd_ < 0 || ioctl(fd_, FIONREAD, &n) != 0) {
        if (fd_ >= 0) lastError_ = errno;
        return -1;
    }
    return n;
}

long SerialPort::Read(uint8_t* buffer, size_t n, int timeoutMs) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    size_t got = 0;
    bool inputReported = false;
    for (;;) {
        // A raw line without minimum count reads 0 when nothing is waiting; whether the line
        // hung up is for poll to say.
        ssize_t r = ::read(fd_, buffer + got, n - got);
        // Nothing to read though poll reported input: the far end hung up (a pseudo terminal
        // reports its hang-up as input too), and no later read will bring anything.
        if (r == 0 && inputReported) {
            lastError_ = EIO;
            return got ? static_cast<long>(got) : -1;
        }
        inputReported = false;
        if (r > 0) {
            got += static_cast<size_t>(r);
            if (timeoutMs >= 0 || got == n) return static_cast<long>(got);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            lastError_ = errno;
            return got ? static_cast<long>(got) : -1;
        }
        struct pollfd p = {fd_, POLLIN, 0};
        int pr = ::poll(&p, 1, timeoutMs);
        if (pr < 0) {
            if (errno == EINTR) continue;
            lastError_ = errno;
            return got ? static_cast<long>(got) : -1;
        }
        if (pr == 0) return static_cast<long>(got);  // nothing within the time-out
        if (!(p.revents & POLLIN)) {
            lastError_ = EIO;  // hung up
            return got ? static_cast<long>(got) : -1;
        }
        inputReported = true;
        if (timeoutMs > 0) timeoutMs = 0;  // something arrived: take it and return
    }
}

long SerialPort::Write(const uint8_t* buffer, size_t n, int timeoutMs) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd_, buffer + done, n - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            lastError_ = errno;
            return done ? static_cast<long>(done) : -1;
        }
        long left = RemainingMs(deadline);
        if (left == 0) {
            lastError_ = ETIMEDOUT;
            break;
        }
        struct pollfd p = {fd_, POLLOUT, 0};
        int pr = ::poll(&p, 1, static_cast<int>(left));
        if (pr < 0 && errno != EINTR) {
            lastError_ = errno;
            break;
        }
        if (pr > 0 && !(p.revents & POLLOUT) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            lastError_ = EIO;
            break;
        }
    }
    return static_cast<long>(done);
}
