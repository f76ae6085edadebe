#pragma once

// The library's real link (serial port, protocol engine, protocol interface) on a pseudo
// terminal to the scanner emulator with its configuration and diagnosis sides, with short
// waits, for the tests of the configuration and service exports.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cfg_test_util.h"
#include "cfgmanager/vq_cfg_config_manager.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "diagnosis/dgn_timing.h"
#include "emulator/config_handler.h"
#include "emulator/diag_handler.h"
#include "emulator/scanner_emulator.h"
#include "foundation/msc_single_instance.h"
#include "link/com_winnt_serial_itf.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "link/ptk_vq4_interface.h"
#include "platform/serial_port.h"
#include "status/sts_vq4_info.h"
#include "support/wait.h"

namespace cfgtest {

// Waits and pauses of link, transfer, manager and diagnosis for one scope.
class FastTiming {
  public:
    FastTiming()
        : link_(ptkTiming()),
          settings_(PtkVQ4::GetSettings()),
          transfer_(VqCfgVQ4ConfigData::GetTiming()),
          manager_(VqCfgConfigManager::GetTiming()),
          diag_(dgnTiming()) {
        ptkTiming().sendPauseMs = 1;
        ptkTiming().defaultAckWaitMs = 3000;
        ptkTiming().startPauseMs = 0;
        ptkTiming().recoveryPauseMs = 0;
        PtkVQ4::GetSettings().defaultWriteDelay = 0;
        auto& t = VqCfgVQ4ConfigData::GetTiming();
        t.answerWaitMs = 1500;
        t.longWaitMs = 1500;
        t.standardAckWaitMs = 2000;
        t.modePauseMs = 0;
        t.acceptPauseMs = 0;
        t.standardPauseMs = 0;
        VqCfgConfigManager::GetTiming().rangePauseMs = 1;
        VqCfgConfigManager::GetTiming().reconnectPollMs = 1;
        DgnTiming& d = dgnTiming();
        d.configSwitchPauseMs = 0;
        d.standardConfigPauseMs = 0;
        d.restartPollMs = 0;
        d.restartDropPolls = 2;
        d.restartReturnPolls = 2;
        d.levelPauseMs = 0;
        d.readWaitMs = 1500;
        d.errorListWaitMs = 300;
        d.errorListDeadlineMs = 3000;
    }
    ~FastTiming() {
        ptkTiming() = link_;
        PtkVQ4::GetSettings() = settings_;
        VqCfgVQ4ConfigData::GetTiming() = transfer_;
        VqCfgConfigManager::GetTiming() = manager_;
        dgnTiming() = diag_;
    }
    FastTiming(const FastTiming&) = delete;
    FastTiming& operator=(const FastTiming&) = delete;

  private:
    PtkTiming link_;
    PtkVQ4::Settings settings_;
    VqCfgVQ4ConfigData::Timing transfer_;
    VqCfgConfigManager::Timing manager_;
    DgnTiming diag_;
};

inline std::atomic<bool>& RigConnected() {
    static std::atomic<bool> connected{false};
    return connected;
}

// The status model hears of the link's connection as in the program.
inline void RigConnect(int) {
    RigConnected() = true;
    if (auto* s = dynamic_cast<StsVQInfo*>(MscSingleInstance<StsInfoBase>::InstancePtr.load()))
        s->OnConnect();
}

// What the link reported (checksum errors, unexpected acknowledgements, read faults).
inline std::vector<std::string>& RigLinkErrors() {
    static std::vector<std::string> errors;
    return errors;
}
inline std::mutex& RigLinkErrorMutex() {
    static std::mutex m;
    return m;
}
inline void RigError(const MscBase::Error& error) {
    std::lock_guard<std::mutex> lk(RigLinkErrorMutex());
    RigLinkErrors().push_back(std::to_string(error.GetNumber()) + " " + error.GetText());
}

inline void RigDisconnect(int) {
    RigConnected() = false;
    if (auto* s = dynamic_cast<StsVQInfo*>(MscSingleInstance<StsInfoBase>::InstancePtr.load()))
        s->OnDisconnect();
}

class LinkRig {
  public:
    static constexpr uint32_t kPort = 23;

    LinkRig() : emu_(Options()), diag_(emu_), config_(emu_) {
        // The waits of FastTiming do not look for the scanner's restart (and the link's
        // supervision takes its full 4 s): a restart would only meet the next exchange with a
        // scanner that is away. The restart itself is the demo scanner's tests' business.
        diag_.SetRestartSilenceMs(0);
        config_.SetRestartSilenceMs(0);
    }
    ~LinkRig() { Stop(); }
    LinkRig(const LinkRig&) = delete;
    LinkRig& operator=(const LinkRig&) = delete;

    // Empty on success, else what failed.
    std::string Start() {
        if (!emu_.Start()) return "emulator: " + emu_.Error();
        serialPortSetDeviceOverride(kPort, emu_.SlavePath());
        serial_ = std::make_unique<ComWinNTSerialItf>(kPort, 115200, true);
        link_ = std::make_unique<PtkVQ4Interface>(serial_.get(), nullptr, &RigError, nullptr,
                                                  &RigConnect, &RigDisconnect);
        link_->SetReadTimeout(5);
        RigConnected() = false;
        link_->Start();
        // The first request waits until the link has heard the scanner.
        if (!vq4test::WaitUntil([] { return RigConnected().load(); }))
            return "the link did not connect";
        return {};
    }

    void Stop() {
        if (link_) link_->Stop();
        link_.reset();
        serial_.reset();
        serialPortSetDeviceOverride(kPort, "");
        emu_.Stop();
    }

    vq4emu::ScannerEmulator& Emulator() { return emu_; }
    vq4emu::ConfigHandler& Scanner() { return config_; }
    vq4emu::DiagScanner& Diagnosis() { return diag_; }

  private:
    static vq4emu::ScannerEmulator::Options Options() {
        vq4emu::ScannerEmulator::Options o;
        // Keep-alives every second: with one every 50 ms the link now and then misses the
        // acknowledgement of a data frame (reported to the link's owners).
        o.keepAliveIntervalMs = 50;
        return o;
    }

    vq4emu::ScannerEmulator emu_;
    vq4emu::DiagScanner diag_;
    vq4emu::ConfigHandler config_;
    std::unique_ptr<ComWinNTSerialItf> serial_;
    std::unique_ptr<PtkVQ4Interface> link_;
};

}  // namespace cfgtest
