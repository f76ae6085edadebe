#pragma once

// The library's real link (serial port, protocol engine, protocol interface) on a pseudo
// terminal to the scanner emulator with its configuration side, optionally through a line
// paced at a baud rate.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "authority/ath_vq4_control.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "diagnosis/dgn_access_level.h"
#include "diagnosis/dgn_timing.h"
#include "emulator/config_handler.h"
#include "emulator/paced_line.h"
#include "emulator/scanner_emulator.h"
#include "link/com_winnt_serial_itf.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "link/ptk_vq4_interface.h"
#include "platform/serial_port.h"

namespace cfgtest {

// Waits and pauses of link and transfer for one scope; tests run them short, the benchmark
// keeps the real ones.
class TransferTimingScope {
  public:
    explicit TransferTimingScope(bool fast)
        : link_(ptkTiming()),
          settings_(PtkVQ4::GetSettings()),
          transfer_(VqCfgVQ4ConfigData::GetTiming()),
          dgn_(dgnTiming()) {
        if (!fast) return;
        dgnTiming().levelPauseMs = 0;
        ptkTiming().sendPauseMs = 1;
        ptkTiming().defaultAckWaitMs = 3000;
        ptkTiming().startPauseMs = 0;
        ptkTiming().recoveryPauseMs = 0;
        PtkVQ4::GetSettings().defaultWriteDelay = 0;
        auto& t = VqCfgVQ4ConfigData::GetTiming();
        t.answerWaitMs = 1500;
        t.longWaitMs = 1500;
        t.standardAckWaitMs = 3000;
        t.modePauseMs = 0;
        t.acceptPauseMs = 0;
        t.standardPauseMs = 0;
    }
    ~TransferTimingScope() {
        ptkTiming() = link_;
        PtkVQ4::GetSettings() = settings_;
        VqCfgVQ4ConfigData::GetTiming() = transfer_;
        dgnTiming() = dgn_;
    }
    TransferTimingScope(const TransferTimingScope&) = delete;
    TransferTimingScope& operator=(const TransferTimingScope&) = delete;

  private:
    PtkTiming link_;
    PtkVQ4::Settings settings_;
    VqCfgVQ4ConfigData::Timing transfer_;
    DgnTiming dgn_;
};

class TransferRig {
  public:
    static constexpr uint32_t kPort = 17;

    // baud 0: no paced line, the PC talks to the emulator's terminal directly. The read
    // time-out is also the read thread's pause when the line is quiet (100 ms in the program).
    explicit TransferRig(uint32_t baud = 0, uint32_t readTimeoutMs = 5, int keepAliveMs = 200)
        : emu_(Options(keepAliveMs)), config_(emu_), baud_(baud), readTimeoutMs_(readTimeoutMs) {
        // The image's own transfer does not wait for the scanner's restart (its manager does):
        // a restart here would only meet the next exchange with a scanner that is away.
        config_.SetRestartSilenceMs(0);
    }
    ~TransferRig() { Stop(); }
    TransferRig(const TransferRig&) = delete;
    TransferRig& operator=(const TransferRig&) = delete;

    // Empty on success, else what failed.
    std::string Start() {
        if (!emu_.Start()) return "emulator: " + emu_.Error();
        std::string path = emu_.SlavePath();
        if (baud_ > 0) {
            line_ = std::make_unique<vq4emu::PacedLine>(path, baud_);
            if (!line_->Start()) return "paced line: " + line_->Error();
            path = line_->PcPath();
        }
        serialPortSetDeviceOverride(kPort, path);
        serial_ = std::make_unique<ComWinNTSerialItf>(kPort, baud_ > 0 ? baud_ : 115200, true);
        link_ = std::make_unique<PtkVQ4Interface>(serial_.get(), nullptr, nullptr, nullptr, nullptr,
                                                  nullptr);
        link_->SetReadTimeout(readTimeoutMs_);
        link_->Start();
        return {};
    }

    void Stop() {
        if (link_) link_->Stop();
        link_.reset();
        serial_.reset();
        serialPortSetDeviceOverride(kPort, "");
        if (line_) line_->Stop();
        emu_.Stop();
    }

    vq4emu::ScannerEmulator& Emulator() { return emu_; }
    AthVQ4Control& Authority() { return authority_; }
    vq4emu::ConfigHandler& Scanner() { return config_; }
    vq4emu::PacedLine* Line() { return line_.get(); }

    // Errors the link reported (checksum errors, unexpected acknowledgements, read faults).
    static std::vector<std::string> LinkErrors() {
        std::lock_guard<std::mutex> lk(ErrorMutex());
        return Errors();
    }
    static void ClearLinkErrors() {
        std::lock_guard<std::mutex> lk(ErrorMutex());
        Errors().clear();
    }

  private:
    static std::mutex& ErrorMutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Errors() {
        static std::vector<std::string> e;
        return e;
    }
    static void RecordError(const MscBase::Error& error) {
        std::lock_guard<std::mutex> lk(ErrorMutex());
        Errors().push_back(std::to_string(error.GetNumber()) + " " + error.GetText());
    }

    static vq4emu::ScannerEmulator::Options Options(int keepAliveMs) {
        vq4emu::ScannerEmulator::Options o;
        o.keepAliveIntervalMs = keepAliveMs;
        return o;
    }

    // The level and password that every transfer sends first (level 0 without password).
    AthVQ4Control authority_{nullptr, "", false, "", &dgnSendAccessLevel};
    vq4emu::ScannerEmulator emu_;
    vq4emu::ConfigHandler config_;
    uint32_t baud_;
    uint32_t readTimeoutMs_;
    std::unique_ptr<vq4emu::PacedLine> line_;
    std::unique_ptr<ComWinNTSerialItf> serial_;
    std::unique_ptr<PtkVQ4Interface> link_;
};

}  // namespace cfgtest
