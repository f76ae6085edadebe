#include "link/com_winnt_serial_itf.h"

#include <errno.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "foundation/msc_thread.h"
#include "link/ptk_timing.h"
#include "platform/registry.h"

namespace {
constexpr uint32_t kBufferSize = 8192;
constexpr uint16_t kInitialReadTimeoutMs = 1000;
// Set-up, purge and byte-read retries are bounded so that a dead line cannot hold a thread.
constexpr int kMaxRounds = 20;
// A lost device is looked for at most this often.
constexpr uint32_t kMinRecoveryIntervalMs = 20;

void SleepMs(uint32_t ms) {
    if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Unlocks on every path unless released earlier.
class PortLock {
  public:
    explicit PortLock(ComSerialItf& itf) : itf_(itf) { itf_.Lock(); }
    ~PortLock() {
        if (held_) itf_.Unlock();
    }
    void Release() {
        if (held_) {
            held_ = false;
            itf_.Unlock();
        }
    }
    void Take() {
        if (!held_) {
            itf_.Lock();
            held_ = true;
        }
    }
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

  private:
    ComSerialItf& itf_;
    bool held_ = true;
};
}  // namespace

// ---------------------------------------------------------------------------------------------

ComWinNTSerialItf::Parameter::Parameter(uint32_t port, uint32_t baudRate, uint8_t parity,
                                        uint8_t stopBits, uint8_t dataBits, bool dtr, bool rts)
    : port_(port),
      baudRate_(baudRate),
      parity_(parity),
      stopBits_(stopBits),
      dataBits_(dataBits),
      dtr_(dtr),
      rts_(rts) {
    if (port < 1 || port > 128) throw EX_IllegalParameter("serial-com");
    if (baudRate < 1200 || baudRate > 768000) throw EX_IllegalParameter("baudrate");
    if (parity > 2) throw EX_IllegalParameter("parity");
    if (stopBits < 1 || stopBits > 2) throw EX_IllegalParameter("start-stop bits");
    if (dataBits < 5 || dataBits > 8) throw EX_IllegalParameter("databits");
}

void ComWinNTSerialItf::Parameter::Write(std::ostream& os) const {
    os << std::hex;
    os << "{ " << port_ << ", " << baudRate_ << ", " << static_cast<unsigned>(parity_) << ", "
       << static_cast<unsigned>(stopBits_) << ", " << static_cast<unsigned>(dataBits_) << ", "
       << (dtr_ ? 1 : 0) << ", " << (rts_ ? 1 : 0) << " }";
    os << std::dec;
}

void ComWinNTSerialItf::Parameter::Read(std::istream& is) {
    auto fail = [&is]() {
        is >> std::dec;
        throw EX_ErrorWhileLoading();
    };
    char c = 0;
    do {
        if (!is.get(c)) fail();
    } while (c != '{');
    unsigned long v[7] = {};
    auto number = [&](unsigned long& out) {
        if (!(is >> std::hex >> out)) fail();
    };
    auto expect = [&](char want) {
        char got = 0;
        if (!(is >> got) || got != want) fail();
    };
    for (int i = 0; i < 5; ++i) {
        number(v[i]);
        if (i < 4) expect(',');
    }
    char next = 0;
    if (!(is >> next)) fail();
    if (next == ',') {
        number(v[5]);
        expect(',');
        number(v[6]);
        expect('}');
    } else if (next != '}') {
        fail();
    }
    is >> std::dec;
    port_ = static_cast<uint32_t>(v[0]);
    baudRate_ = static_cast<uint32_t>(v[1]);
    parity_ = static_cast<uint8_t>(v[2]);
    stopBits_ = static_cast<uint8_t>(v[3]);
    dataBits_ = static_cast<uint8_t>(v[4]);
    dtr_ = v[5] != 0;
    rts_ = v[6] != 0;
}

// ---------------------------------------------------------------------------------------------

ComWinNTSerialItf::ComWinNTSerialItf(uint32_t port, uint32_t baudRate, bool readTimeoutEnabled)
    : ComSerialItf(kBufferSize, readTimeoutEnabled, kInitialReadTimeoutMs),
      settings_(port, baudRate, 0, 1, 8, true, true) {
    {
        PortLock lock(*this);
        Open();
    }
    ApplyTimeouts(0);
}

ComWinNTSerialItf::~ComWinNTSerialItf() {
    // The read thread ends before the port closes, so it never reads a closed line.
    PauseReading();
    DeleteReadThread();
    try {
        PortLock lock(*this);
        Close();
    } catch (...) {
        // Nothing is left to report to while the interface goes away.
    }
}

std::string ComWinNTSerialItf::GetSystemErrorText(int error) {
    std::string text = serialSystemErrorText(error);
    if (text.size() > 1024) text.resize(1024);
    return text;
}

std::string ComWinNTSerialItf::GetDescription() const {
    static const char kParity[] = {'N', 'O', 'E'};
    std::ostringstream os;
    os << "Com " << settings_.GetPort() << " [" << settings_.GetBaudRate() << "baud/"
       << static_cast<unsigned>(settings_.GetDataBits())
       << (settings_.GetParity() < 3 ? kParity[settings_.GetParity()] : '?')
       << static_cast<unsigned>(settings_.GetStopBits()) << "]";
    return os.str();
}

ComWinNTSerialItf::Parameter ComWinNTSerialItf::GetParameter() const {
    return settings_;
}

std::string ComWinNTSerialItf::GetDevicePath() const {
    // The reading thread may be opening the line again under a new name.
    PortLock lock(const_cast<ComWinNTSerialItf&>(*this));
    return port_.GetDevicePath();
}

void ComWinNTSerialItf::PurgeLocked() {
    for (int i = 0; i < kMaxRounds && port_.IsOpen(); ++i)
        if (port_.Purge()) return;
}

void ComWinNTSerialItf::Open() {
    OpenPath(serialPortDevicePath(settings_.GetPort()));
    lineLost_ = false;
}

void ComWinNTSerialItf::OpenPath(const std::string& path) {
    const std::string com = "COM" + std::to_string(settings_.GetPort());
    for (int round = 1;; ++round) {
        if (!port_.Open(path)) {
            int e = port_.GetLastError();
            throw EX_ItfInitFailed(com + ": " + "cannot open serial interface: " +
                                   GetSystemErrorText(e) + " [" + path + "]");
        }
        PurgeLocked();
        SerialPort::LineSettings line;
        line.baudRate = settings_.GetBaudRate();
        line.parity = settings_.GetParity();
        line.stopBits = settings_.GetStopBits();
        line.dataBits = settings_.GetDataBits();
        int result = port_.Configure(line);
        if (result == 0) {
            PurgeLocked();
            SetModemLine(TIOCM_DTR, settings_.UsesDTR(), true);
            SetModemLine(TIOCM_RTS, settings_.UsesRTS(), true);
            return;
        }
        int e = port_.GetLastError();
        // An interrupted set-up is tried again on a freshly opened line.
        if (e == EINTR && round < kMaxRounds) {
            PurgeLocked();
            port_.Close();
            SleepMs(ptkTiming().recoveryPauseMs);
            continue;
        }
        port_.Close();
        if (result == -1) throw EX_ItfInitFailed("can't get interface state");
        throw EX_ItfInitFailed("can't get interface state: " + GetSystemErrorText(e));
    }
}

void ComWinNTSerialItf::DropLostLineLocked() {
    // The device is gone: its descriptor will never carry a byte again, and holding it keeps
    // a dead device (a deleted pseudo terminal) in use.
    lostPath_ = port_.GetDevicePath();
    port_.Close();
    lineLost_ = true;
    lostNameLeft_ = false;
    nextRecovery_ = std::chrono::steady_clock::now();
}

void ComWinNTSerialItf::RecoverLostLineLocked() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextRecovery_) return;
    nextRecovery_ = now + std::chrono::milliseconds(std::max<uint32_t>(ptkTiming().recoveryPauseMs,
                                                                       kMinRecoveryIntervalMs));
    // By the port's name again: the port map may name a new device by now. A map entry that
    // went away would fall back to the port's default device, which is another line: the name
    // the line was lost under is tried until it exists again.
    const int port = static_cast<int>(settings_.GetPort());
    std::string path = serialPortDevicePath(settings_.GetPort());
    // A pseudo terminal's number goes to the next program that asks for one: the same name
    // is that program's terminal until the port map has named it anew (a scanner program that
    // ended removes its entry and enters the new terminal when it starts again). Without an
    // entry such a name is never tried, or the line would take another program's terminal.
    const bool lostTerminal = lostPath_.rfind("/dev/pts/", 0) == 0;
    if (path != lostPath_) {
        lostNameLeft_ = true;
        if (path == DefaultSerialPortDevice(port)) {
            if (lostTerminal) return;
            path = lostPath_;
        }
    }
    if (path == lostPath_ && lostTerminal && !lostNameLeft_) return;
    try {
        OpenPath(path);
    } catch (const EX_Base&) {
        port_.Close();
        return;
    }
    SetModemLine(TIOCM_DTR, dtrOn_.load(), settings_.UsesDTR());
    SetModemLine(TIOCM_RTS, rtsOn_.load(), settings_.UsesRTS());
    lineLost_ = false;
}

void ComWinNTSerialItf::Close() {
    StopReading();
    if (!port_.IsOpen()) return;
    PurgeLocked();
    port_.ClearBreak();
    if (!port_.Close())
        throw EX_ItfDoneFailed("cannot close serial interface: " +
                               GetSystemErrorText(port_.GetLastError()));
}

int ComWinNTSerialItf::PortTimeoutMs() const {
    switch (timeoutMode_.load()) {
        case TimeoutMode::ReadTimeout:
            return static_cast<int>(portTimeoutMs_.load());
        case TimeoutMode::Immediate:
            return 0;
        case TimeoutMode::NoTimeouts:
            return -1;
    }
    return 0;
}

uint32_t ComWinNTSerialItf::Read(uint8_t* buffer, uint32_t count) {
    if (count > GetBufferSize()) throw EX_ReadError("size is greater than buffer-size");
    if (!buffer) throw EX_ReadError("no input-buffer given");
    PortLock lock(*this);
    long n = port_.Read(buffer, count, PortTimeoutMs());
    if (n < 0 && port_.IsOpen() && SerialPort::IsDeviceGone(port_.GetLastError()))
        DropLostLineLocked();
    // A failed read is no exception: the count decides.
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

uint32_t ComWinNTSerialItf::Write(const uint8_t* buffer, uint32_t count) {
    uint32_t written = 0;
    bool stopped = false;
    {
        PortLock lock(*this);
        uint32_t delay = writeDelay_.load();
        // Long enough for the bytes at the line's rate, so that a line that takes nothing
        // (no peer, flow stopped) fails instead of holding the port for ever.
        uint64_t wireMs = static_cast<uint64_t>(count) * 10000u / settings_.GetBaudRate();
        int timeout = static_cast<int>(1000 + 2 * wireMs);
        if (delay == 0) {
            long n = port_.Write(buffer, count, timeout);
            written = n > 0 ? static_cast<uint32_t>(n) : 0;
        } else {
            // A frame on its way when the program's end comes stops at its next byte: the
            // scanner drops a frame it never got whole. One the end itself sends (giving up a
            // pending write) goes out whole, at the pace the scanner needs.
            const bool cuttable = !MscCallWaits::Ended();
            for (uint32_t i = 0; i < count; ++i) {
                if (cuttable && MscCallWaits::Ended()) {
                    stopped = true;
                    break;
                }
                long n = port_.Write(buffer + i, 1, 1000);
                if (n > 0) written += static_cast<uint32_t>(n);
                if (n < 0) break;
                if (cuttable)
                    MscThread::Sleep(delay);
                else
                    SleepMs(delay);
            }
        }
        if (stopped) {
            MscCallWaits::NoteCut();
            throw MscCallEnded("sending a frame");
        }
        if (written != count && port_.IsOpen() &&
            (port_.HungUp() || SerialPort::IsDeviceGone(port_.GetLastError())))
            DropLostLineLocked();
    }
    if (written != count) throw EX_WriteError("(1)not all characters were sent");
    return count;
}

uint8_t ComWinNTSerialItf::ReadByte() {
    PortLock lock(*this);
    int timeout = PortTimeoutMs();
    if (timeout == 0) timeout = GetReadTimeout() ? GetReadTimeout() : 1;
    for (int i = 0; i < kMaxRounds; ++i) {
        uint8_t b = 0;
        if (port_.Read(&b, 1, timeout) == 1) return b;
    }
    throw EX_ReadError("no byte received");
}

void ComWinNTSerialItf::WriteByte(uint8_t byte) {
    PortLock lock(*this);
    if (port_.Write(&byte, 1, 1000) != 1) throw EX_WriteError("(2)not all characters were sent");
}

void ComWinNTSerialItf::SetTimeoutsLocked(TimeoutMode mode, uint32_t ms) {
    PurgeLocked();
    timeoutMode_ = mode;
    portTimeoutMs_ = ms;
}

void ComWinNTSerialItf::SetReadTimeout(uint32_t ms) {
    if (!IsReadTimeoutEnabled()) return;
    PortLock lock(*this);
    SetTimeoutsLocked(TimeoutMode::ReadTimeout, ms);
    lastReadTimeout_ = ms;
    SetReadTimeoutValue(static_cast<uint16_t>(ms > 0xFFFF ? 0xFFFF : ms));
}

void ComWinNTSerialItf::ApplyTimeouts(uint32_t ms) {
    PortLock lock(*this);
    if (IsReadTimeoutEnabled()) {
        SetTimeoutsLocked(TimeoutMode::ReadTimeout, ms);
        lastReadTimeout_ = ms;
        SetReadTimeoutValue(static_cast<uint16_t>(ms > 0xFFFF ? 0xFFFF : ms));
    } else {
        SetTimeoutsLocked(TimeoutMode::Immediate, 0);
    }
}

void ComWinNTSerialItf::SetReadTimeoutForBytes(uint32_t n) {
    double ms = n * (1.0 / settings_.GetBaudRate() * 10 * 1000) * 1.1;
    SetReadTimeout(static_cast<uint32_t>(ms));
}

void ComWinNTSerialItf::SetWriteDelay(uint32_t ms) {
    PortLock lock(*this);
    writeDelay_ = ms;
}

void ComWinNTSerialItf::DisableReadTimeout() {
    ComSerialItf::DisableReadTimeout();
    PortLock lock(*this);
    SetTimeoutsLocked(TimeoutMode::NoTimeouts, 0);
}

bool ComWinNTSerialItf::HasInput() {
    // The poll is a port operation like any other: a writer may be closing or reopening the line.
    PortLock lock(*this);
    // The read thread asks this after every wait that saw no input, at least once a read
    // time-out: here a lost device is noticed and looked for again (a read that finds the
    // device gone drops the line too).
    if (port_.IsOpen() && port_.HungUp()) DropLostLineLocked();
    if (lineLost_) RecoverLostLineLocked();
    return port_.IsOpen() && port_.Available() > 0;
}

void ComWinNTSerialItf::LoadParameters(std::istream& is) {
    settings_.Read(is);
}

void ComWinNTSerialItf::SaveParameters(std::ostream& os) {
    settings_.Write(os);
}

void ComWinNTSerialItf::SetModemLine(int line, bool on, bool enabled) {
    if (!enabled || !port_.IsOpen()) return;
    // A line without modem lines (a pseudo terminal) has nothing to switch.
    port_.SetModemLine(line, on);
}

void ComWinNTSerialItf::SetDTR(bool on) {
    if (!settings_.UsesDTR()) return;
    PortLock lock(*this);
    PurgeLocked();
    SetModemLine(TIOCM_DTR, on, true);
    dtrOn_ = on;
}

void ComWinNTSerialItf::SetRTS(bool on) {
    if (!settings_.UsesRTS()) return;
    PortLock lock(*this);
    PurgeLocked();
    SetModemLine(TIOCM_RTS, on, true);
    rtsOn_ = on;
}

void ComWinNTSerialItf::Reopen(uint32_t port, uint32_t baudRate) {
    Parameter backup = settings_;
    backup.SetDTR(true);
    backup.SetRTS(true);
    // Checked before anything is closed, so that bad values leave the running port alone.
    Parameter next(port, baudRate, settings_.GetParity(), settings_.GetStopBits(),
                   settings_.GetDataBits(), true, true);

    // The read thread is stopped and joined before the port lock is taken: it may itself be
    // waiting for that lock.
    PauseReading();
    DeleteReadThread();
    PortLock lock(*this);
    auto restart = [&]() {
        lock.Release();
        uint32_t last = lastReadTimeout_.load();
        ApplyTimeouts(last);
        if (last != 0) SetReadTimeout(last);
        lock.Take();
        CreateReadThread();
        lock.Release();
        ResumeReading();
    };
    try {
        Close();
        settings_ = next;
        Open();
        dtrOn_ = true;
        rtsOn_ = true;
        restart();
    } catch (const EX_ItfInitFailed&) {
        port_.Close();
        settings_ = backup;
        try {
            Open();
            dtrOn_ = true;
            rtsOn_ = true;
            restart();
        } catch (...) {
            lock.Release();
            ResumeReading();
            throw;
        }
        throw;
    } catch (...) {
        lock.Release();
        ResumeReading();
        throw;
    }
}
