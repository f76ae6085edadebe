// A client of libvq4_dll on serial port 7 (the test maps it to the emulator) for the transfers
// that end while the scanner's echo waits for the operator.
//
//   cfgmanager_broken_transfer_client store hang|exit
//       writes its process id to "client-pid", loads the configuration, changes a safety value
//       and stores it; when the echo arrives it writes its process id to "echo-shown" and then
//       waits for ever (to be killed) or calls exit() from inside the confirmation callback
//   cfgmanager_broken_transfer_client load
//       loads the configuration and prints "LOAD <result> STARTING_TYPE=<value>"
//
// Message boxes go to stderr (no window system). Exits 0; 2 for a wrong call, 3 when the
// scanner never answered, 10 + n when the n-th start failed, 20 when a step failed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "support/wait.h"
#include "vq4/athdllinterface.h"
#include "vq4/coninterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/langinterface.h"
#include "vq4/mscinterface.h"
#include "vq4/pccfginterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vqcfginterface.h"

namespace {

constexpr int kPort = 7;
bool g_exitInCallback = false;

std::string ConfigFile(const char* name) {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    return std::string(dir ? dir : ".") + "/" + name;
}

// The file appears whole, so a test that finds it can read the id.
void WritePid(const std::string& file) {
    const std::string part = file + ".tmp";
    if (FILE* f = std::fopen(part.c_str(), "w")) {
        std::fprintf(f, "%d\n", static_cast<int>(::getpid()));
        std::fclose(f);
        std::rename(part.c_str(), file.c_str());
    }
}

void OnConfirm(short* flags) {
    (void)flags;
    WritePid("echo-shown");
    if (g_exitInCallback) std::exit(0);
    // Holds the echo open until the test kills the process.
    for (;;) ::pause();
}

bool Connected() {
    return vq4test::WaitUntil([] { return stsIsConnect() == 1; }, std::chrono::seconds(60));
}

std::string StartingType() {
    char value[32] = {};
    if (vqCfgGetParameter("SK-DATA.STARTING_TYPE", value, sizeof value, 0) != 1) return "?";
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "store" && argc == 3) {
        g_exitInCallback = std::strcmp(argv[2], "exit") == 0;
        if (!g_exitInCallback && std::strcmp(argv[2], "hang") != 0) return 2;
        WritePid("client-pid");
    } else if (mode != "load" || argc != 2) {
        return 2;
    }

    const std::string settings = ConfigFile("vq4_pccfglayout.cfg");
    const std::string errors = ConfigFile("vq4error_list.cfg");
    const std::string layout = ConfigFile("vq4cfglayout.cfg");
    const std::string languages = ConfigFile("");
    const std::string english = ConfigFile("vq4language_english.cfg");
    int step = 0;
    for (int r : {initMiscDLL(), initPcCfgManagerDLL("VQ4-configprogram", settings.c_str()),
                  initErrHandlerDLL("error.log", errors.c_str(), nullptr),
                  initLanguageDLL(languages.c_str(), "vq4language_*.cfg"),
                  langReadFromFile(english.c_str()), initContourDLL(4),
                  initStsInterfaceDLL(nullptr), initPtkVQInterfaceDLL(kPort, 57600, 232, 5)}) {
        ++step;
        if (r != 0) {
            std::fprintf(stderr, "start %d: %d\n", step, r);
            return 10 + step;
        }
    }
    if (!Connected()) return 3;
    for (int r : {initVqDiagnosisDLL(), initVqCfgManagerDLL(layout.c_str(), &OnConfirm, 3),
                  initAuthorityDLL()}) {
        ++step;
        if (r != 0) {
            std::fprintf(stderr, "start %d: %d\n", step, r);
            return 10 + step;
        }
    }

    // What the scanner offers (its reference contours), as the program asks after connecting.
    int features = 0;
    vqDgnGetAdditionalFeatureAndSetStsInfo(&features);
    const int loaded = vqCfgLoad();
    if (mode == "load") {
        std::printf("LOAD %d STARTING_TYPE=%s\n", loaded, StartingType().c_str());
        std::fflush(stdout);
        return 0;
    }
    if (loaded != 0) {
        std::fprintf(stderr, "load: %d\n", loaded);
        return 20;
    }
    // The level that may change safety values.
    if (athSetNewAuthorityLevel(3, "CUST03") != 1) {
        std::fprintf(stderr, "log-in refused\n");
        return 20;
    }
    const std::string changed = StartingType() == "1" ? "0" : "1";
    if (const int r = vqCfgSetParameter("SK-DATA.STARTING_TYPE", changed.c_str(), 0); r != 1) {
        std::fprintf(stderr, "set parameter: %d\n", r);
        return 20;
    }
    std::fprintf(stderr, "store: %d\n", vqCfgStore());
    return 20;  // the callback never lets the store return
}
