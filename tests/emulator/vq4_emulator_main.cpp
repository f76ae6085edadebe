// Runs the scanner emulator on a pseudo terminal until Ctrl-C, so that the operator program
// can be tried against it by hand.
//
//   vq4_emulator [--port N] [--keepalive MS] [--measure MS] [--mode N]
//
// --port N enters the pty as serial port N in the settings store's port map of the current user
// (and removes the entry again at exit), so that the operator program's port N reaches the
// emulator.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "emulator/scanner_emulator.h"
#include "platform/registry.h"

namespace {
void Usage() {
    std::fprintf(stderr,
                 "usage: vq4_emulator [--port N] [--keepalive MS] [--measure MS] [--mode N]\n"
                 "  --port N       map serial port N of the settings store to the emulator\n"
                 "  --keepalive MS keep-alive period (default 200, 0 = none)\n"
                 "  --measure MS   measurement frame period (default 200, 0 = none)\n"
                 "  --mode N       operation mode reported in the status bits (default 1)\n");
}

bool ParseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    vq4emu::ScannerEmulator::Options options;
    options.keepAliveIntervalMs = 200;
    options.measurementIntervalMs = 200;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        int* target = nullptr;
        int low = 0, high = 60000;
        int mode = options.operationMode;
        if (a == "--port") {
            target = &port;
            low = 1;
            high = 128;
        } else if (a == "--keepalive") {
            target = &options.keepAliveIntervalMs;
        } else if (a == "--measure") {
            target = &options.measurementIntervalMs;
        } else if (a == "--mode") {
            target = &mode;
            high = 7;
        } else {
            Usage();
            return a == "--help" || a == "-h" ? 0 : 1;
        }
        if (i + 1 >= argc || !ParseInt(argv[++i], low, high, *target)) {
            Usage();
            return 1;
        }
        options.operationMode = static_cast<uint8_t>(mode);
    }

    // Signals are taken by sigwait below, never by a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    vq4emu::ScannerEmulator emu(options);
    if (!emu.Start()) {
        std::fprintf(stderr, "vq4_emulator: %s\n", emu.Error().c_str());
        return 1;
    }
    std::printf("%s\n", emu.SlavePath().c_str());
    if (port > 0) {
        if (SetSerialPortDevice(port, emu.SlavePath()))
            std::printf("serial port %d -> %s\n", port, emu.SlavePath().c_str());
        else
            std::fprintf(stderr, "vq4_emulator: cannot write the port map\n");
    }
    std::fflush(stdout);

    int sig = 0;
    sigwait(&signals, &sig);
    emu.Stop();
    if (port > 0) SetSerialPortDevice(port, "");
    return 0;
}
