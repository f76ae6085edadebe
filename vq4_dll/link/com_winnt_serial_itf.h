#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "foundation/ex_base.h"
#include "link/com_serial_itf.h"
#include "platform/serial_port.h"

// The serial interface over a real serial line of the PC. Port number n is opened through the
// port map of the settings store (a device path; /dev/ttyS<n-1> without an entry).
class ComWinNTSerialItf : public ComSerialItf {
  public:
    class Parameter {
      public:
        Parameter(uint32_t port, uint32_t baudRate, uint8_t parity, uint8_t stopBits,
                  uint8_t dataBits, bool dtr, bool rts);
        Parameter(const Parameter&) = default;
        Parameter& operator=(const Parameter&) = default;

        uint32_t GetPort() const { return port_; }
        uint32_t GetBaudRate() const { return baudRate_; }
        uint8_t GetParity() const { return parity_; }
        uint8_t GetStopBits() const { return stopBits_; }
        uint8_t GetDataBits() const { return dataBits_; }
        bool UsesDTR() const { return dtr_; }
        bool UsesRTS() const { return rts_; }
        void SetDTR(bool on) { dtr_ = on; }
        void SetRTS(bool on) { rts_ = on; }

        // "{ 1, e100, 0, 1, 8, 1, 1 }": numbers in hexadecimal, DTR and RTS as 1 or 0.
        void Write(std::ostream& os) const;
        // The inverse; "{ 2, 4b00, 0, 1, 8 }" without DTR and RTS clears both. Not range-checked.
        void Read(std::istream& is);

        class EX_IllegalParameter : public EX_Base {
          public:
            explicit EX_IllegalParameter(const std::string& name)
                : EX_Base("ComWinNTSerialItf::Parameter::EX_IllegalParameter") {
                GetStream() << "the given value of the parameter " << name << " was invalid";
            }
        };
        class EX_ErrorWhileLoading : public EX_Base {
          public:
            EX_ErrorWhileLoading() : EX_Base("ComWinNTSerialItf::Parameter::EX_ErrorWhileLoading") {
                GetStream() << "error while loading the parameters from a input-stream";
            }
        };

      private:
        uint32_t port_;
        uint32_t baudRate_;
        uint8_t parity_;
        uint8_t stopBits_;
        uint8_t dataBits_;
        bool dtr_;
        bool rts_;
    };

    // How reads wait: up to the read time-out for the first byte, not at all, or until the
    // requested count has arrived.
    enum class TimeoutMode { ReadTimeout, Immediate, NoTimeouts };

    ComWinNTSerialItf(uint32_t port, uint32_t baudRate, bool readTimeoutEnabled);
    ~ComWinNTSerialItf() override;

    std::string GetDescription() const override;
    uint32_t Read(uint8_t* buffer, uint32_t count) override;
    uint32_t Write(const uint8_t* buffer, uint32_t count) override;
    uint8_t ReadByte() override;
    void WriteByte(uint8_t byte) override;
    void SetReadTimeout(uint32_t ms) override;
    void SetReadTimeoutForBytes(uint32_t n) override;
    void SetWriteDelay(uint32_t ms) override;
    void DisableReadTimeout() override;
    bool HasInput() override;
    int InputDescriptor() const override { return port_.Descriptor(); }
    void LoadParameters(std::istream& is) override;
    void SaveParameters(std::ostream& os) override;
    virtual void ApplyTimeouts(uint32_t ms);

    // Open and Close run under the interface lock (the caller's).
    void Open();
    // Whether the device went away under the open line and is being looked for again.
    bool IsLineLost() const { return lineLost_.load(); }
    void Close();
    // Switches to another port or baud rate; after a failure the old settings are in force.
    void Reopen(uint32_t port, uint32_t baudRate);
    void SetDTR(bool on);
    void SetRTS(bool on);

    Parameter GetParameter() const;
    std::string GetDevicePath() const;
    uint32_t GetWriteDelay() const { return writeDelay_.load(); }
    TimeoutMode GetTimeoutMode() const { return timeoutMode_.load(); }
    bool IsOpen() const { return port_.IsOpen(); }
    // The state last given to the modem lines (a pseudo terminal has none to read back).
    bool IsDTROn() const { return dtrOn_.load(); }
    bool IsRTSOn() const { return rtsOn_.load(); }

    static std::string GetSystemErrorText(int error);

  private:
    void OpenPath(const std::string& path);
    void DropLostLineLocked();
    void RecoverLostLineLocked();
    void PurgeLocked();
    void SetTimeoutsLocked(TimeoutMode mode, uint32_t ms);
    int PortTimeoutMs() const;
    void SetModemLine(int line, bool on, bool enabled);

    SerialPort port_;
    std::atomic<uint32_t> writeDelay_{0};
    std::atomic<uint32_t> lastReadTimeout_{0};
    Parameter settings_;
    std::atomic<TimeoutMode> timeoutMode_{TimeoutMode::Immediate};
    std::atomic<uint32_t> portTimeoutMs_{0};
    std::atomic<bool> dtrOn_{true};
    std::atomic<bool> rtsOn_{true};
    // A device that went away (hang-up, EIO) is closed and opened again by its name, so that a
    // scanner that comes back, or a symbolic link that points at its new device, is found.
    std::atomic<bool> lineLost_{false};
    std::string lostPath_;
    bool lostNameLeft_ = false;  // the port's name has named another device since the loss
    std::chrono::steady_clock::time_point nextRecovery_{};
};
