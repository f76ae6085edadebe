#pragma once
// The demo scanner on a pseudo terminal, reached through a serial port number: the port map of
// this process's settings folder names the terminal, and child processes started with the same
// settings folder read it too. For tests whose clients open the port like a program would.

#include <memory>
#include <string>

#include "emulator/scanner_emulator.h"
#include "platform/registry.h"

namespace vq4test {

class DemoScannerOnPort {
  public:
    // Starts the scanner and maps port to it; false with Error() when either fails.
    bool Start(int port, const vq4emu::ScannerEmulator::Options& link,
               const vq4emu::DemoScanner::Options& scene) {
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(link);
        scanner_ = std::make_unique<vq4emu::DemoScanner>(*emu_, scene);
        if (!emu_->Start()) {
            error_ = emu_->Error();
            return false;
        }
        if (!SetSerialPortDevice(port, emu_->SlavePath())) {
            error_ = "the port map could not be written";
            return false;
        }
        return true;
    }

    // The emulator stops before the scene that answers on it goes.
    void Stop() {
        if (emu_) emu_->Stop();
        scanner_.reset();
        emu_.reset();
    }

    ~DemoScannerOnPort() { Stop(); }

    vq4emu::ScannerEmulator& Emulator() { return *emu_; }
    vq4emu::DemoScanner& Scanner() { return *scanner_; }
    const std::string& Error() const { return error_; }

  private:
    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
    std::unique_ptr<vq4emu::DemoScanner> scanner_;
    std::string error_;
};

}  // namespace vq4test
