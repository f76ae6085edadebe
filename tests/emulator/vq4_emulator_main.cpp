// Runs a whole emulated scanner on a pseudo terminal until Ctrl-C, so that the operator program
// can be tried against it by hand: keep-alives, measurement frames of a room with a person
// walking through it, a configuration with seven field couples, identity, distances, diagnosis
// and passwords.
//
//   vq4_emulator [--port N] [--keepalive MS] [--measure MS] [--mode N] [--switch S]
//                [--couple N] [--motion] [--restart MS]
//
// --port N appends the pty as serial port N to the port map in the current user's settings file
// (and takes that line out again at exit), so that the operator program's port N reaches the
// emulator; the rest of the file is left as it is. Leaving configuration mode restarts the scanner,
// as a real one does: it is away for
// --restart MS (default 5000), long enough for the program to see the link drop and return.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "emulator/port_map_line.h"
#include "emulator/scanner_emulator.h"
#include "platform/registry.h"

namespace {
void Usage() {
    std::fprintf(
        stderr,
        "usage: vq4_emulator [--port N] [--keepalive MS] [--measure MS] [--mode N] [--switch S]\n"
        "                    [--couple N] [--motion] [--restart MS]\n"
        "  --port N       append serial port N, on this pty, to the port map of the settings file\n"
        "                 (the line goes again at the end; nothing else of the file changes)\n"
        "  --keepalive MS keep-alive period (default 200, 0 = none)\n"
        "  --measure MS   measurement frame period (default 200, 0 = none)\n"
        "  --mode N       operation mode reported in the status bits (default 2)\n"
        "  --switch S     the scanner selects the next field couple every S seconds\n"
        "                 (default 8, 0 = never)\n"
        "  --couple N     field couple 1..7 selected for good\n"
        "  --motion       measurement frames with motion values\n"
        "  --restart MS   leaving configuration mode restarts the scanner: it is away this\n"
        "                 long (default %d; 0 = it never restarts, and the program waits\n"
        "                 about 20 s for a restart that does not come)\n"
        "Passwords: level 2 %s, level 3 %s\n"
        "Maker key of the super password (vq4spw.key): %s\n",
        vq4emu::kRestartMs, vq4emu::DemoScanner::kLevel2Password,
        vq4emu::DemoScanner::kLevel3Password, vq4emu::DemoScanner::kMakerKey);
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
    vq4emu::DemoScanner::Options scene;
    int port = 0;
    int mode = scene.operationMode;
    int couple = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        int* target = nullptr;
        int low = 0, high = 60000;
        if (a == "--motion") {
            scene.motion = true;
            continue;
        }
        if (a == "--port") {
            target = &port;
            low = 1;
            high = 128;
        } else if (a == "--keepalive") {
            target = &options.keepAliveIntervalMs;
        } else if (a == "--measure") {
            target = &scene.measureIntervalMs;
        } else if (a == "--mode") {
            target = &mode;
            high = 7;
        } else if (a == "--switch") {
            target = &scene.switchSeconds;
            high = 3600;
        } else if (a == "--couple") {
            target = &couple;
            low = 1;
            high = vq4emu::DemoScanner::kCouples;
        } else if (a == "--restart") {
            target = &scene.restartMs;
        } else {
            Usage();
            return a == "--help" || a == "-h" ? 0 : 1;
        }
        if (i + 1 >= argc || !ParseInt(argv[++i], low, high, *target)) {
            Usage();
            return 1;
        }
    }
    options.operationMode = static_cast<uint8_t>(mode);
    scene.operationMode = static_cast<uint8_t>(mode);

    // Signals are taken by sigwait below, never by a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    vq4emu::ScannerEmulator emu(options);
    vq4emu::DemoScanner scanner(emu, scene);
    if (couple > 0) scanner.SelectCouple(couple - 1);
    if (!emu.Start()) {
        std::fprintf(stderr, "vq4_emulator: %s\n", emu.Error().c_str());
        return 1;
    }
    std::printf("%s\n", emu.SlavePath().c_str());
    // Only the port's line: the settings file is the operator's, and the program judges it.
    const std::filesystem::path settings = RegistryStore::DefaultFilePath();
    if (port > 0) {
        if (vq4emu::AddPortMapLine(settings, port, emu.SlavePath()))
            std::printf("serial port %d -> %s\n", port, emu.SlavePath().c_str());
        else
            std::fprintf(stderr, "vq4_emulator: cannot write the port map\n");
    }
    std::fflush(stdout);

    int sig = 0;
    sigwait(&signals, &sig);
    // The handlers go with the scanner object: the line stops first.
    emu.Stop();
    if (port > 0) vq4emu::RemovePortMapLine(settings, port, emu.SlavePath());
    return 0;
}
