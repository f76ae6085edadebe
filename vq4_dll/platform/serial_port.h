#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// Serial line of the host over termios (termios2 for any baud rate, 109714 included), poll for
// read time-outs, TCFLSH for purging and TIOCMBIS/TIOCMBIC for the modem lines. It stands where
// the link would otherwise drive a COM port; the link's own classes add locking and policy.

// Device path of port number n: an explicit override (tests), else the port map of the settings
// store, else "/dev/ttyS<n-1>". Empty for port numbers below 1.
std::string serialPortDevicePath(uint32_t port);
// Points port n at a device path for this process (an empty path removes the override).
void serialPortSetDeviceOverride(uint32_t port, const std::string& devicePath);

// The system's text for an error number ("Permission denied").
std::string serialSystemErrorText(int error);

class SerialPort {
  public:
    struct LineSettings {
        uint32_t baudRate = 57600;
        uint8_t parity = 0;  // 0 none, 1 odd, 2 even
        uint8_t stopBits = 1;
        uint8_t dataBits = 8;
    };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Each call returns false on failure and leaves the error number in GetLastError.
    bool Open(const std::string& devicePath);  // exclusive, no controlling terminal
    bool Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The open line's descriptor for a wait on its input, -1 when closed.
    int Descriptor() const { return fd_.load(); }

    // Raw line: no echo, no line editing, no character translation, no flow control.
    // 0 done, -1 the line settings cannot be read, -2 they cannot be written.
    int Configure(const LineSettings& settings);
    bool Purge();                          // discards received and unsent bytes
    bool SetModemLine(int line, bool on);  // TIOCM_DTR or TIOCM_RTS
    bool ClearBreak();

    // Whether the device went away under the open line: a hang-up (the far end of a pseudo
    // terminal closed, a USB adapter pulled) or an error state that no read will clear.
    bool HungUp();
    // Whether an error number of a read or write means the device is gone.
    static bool IsDeviceGone(int error);

    // Bytes waiting in the input queue, -1 when the query fails.
    int Available();

    // Reads at most n bytes. timeoutMs < 0: waits until all n bytes have arrived;
    // 0: returns at once with what is waiting; > 0: returns with what is waiting, else with
    // what arrives first, or with nothing after timeoutMs. -1 on failure (hang-up included).
    long Read(uint8_t* buffer, size_t n, int timeoutMs);
    // Writes the bytes, waiting up to timeoutMs for the line to take them. Returns the number
    // written, -1 when nothing could be written because of an error.
    long Write(const uint8_t* buffer, size_t n, int timeoutMs);

    int GetLastError() const { return lastError_; }
    const std::string& GetDevicePath() const { return path_; }

  private:
    bool Fail();

    // Atomic because IsOpen is asked without the link's lock while the reading thread may close
    // a line whose device went away; every other use is under that lock.
    std::atomic<int> fd_{-1};
    int lastError_ = 0;
    std::string path_;
};
