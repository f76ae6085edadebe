// A Qt client of libvq4_dll that opens the library's windows as the operator program does (the
// message log, the status viewer, a progress window), then turns its event loop and calls
// exit(0) from a thread that is not the GUI thread:
//
//   status       inside the status reading's callback (the link's receiving thread)
//   measurement  inside the measurement callback
//   thread       from a plain thread of its own
//   stuck        from a plain thread of its own, while another one is inside a call of the
//                library that never returns (its status-text callback does not come back)
//   main         from main, the GUI thread, for comparison
//
//   exit_leaving_windows_client <how>
//
// Before exit it prints "exit called at <s>", and once the library has ended "library ended at
// <s>", both in seconds of CLOCK_MONOTONIC. Talks to the scanner on serial port 7 (the test maps
// it to the emulator). Exits 0; 10 + n when the n-th start failed, 2 for a wrong call, 3 when
// the scanner never answered, a window never opened or the call that hangs never got to its
// callback, 4 when nothing left in time.
// Needs VQ4_CONFIG_FILES.
#include <QApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "vq4/athdllinterface.h"
#include "vq4/cmdprocessinterface.h"
#include "vq4/cmdstatusinterface.h"
#include "vq4/coninterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/langinterface.h"
#include "vq4/mscinterface.h"
#include "vq4/pccfginterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vclprogress_itf.h"
#include "vq4/vclstatus_itf.h"
#include "vq4/vqcfginterface.h"

namespace {

constexpr unsigned char kPort = 7;
// A loaded machine with sanitizers is slow: every wait of the client allows this long.
constexpr int kDeadlineMs = 60000;

double Seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One write, so that the line never mixes with another thread's output.
void PrintStamp(const char* what) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s at %.6f\n", what, Seconds());
    if (n > 0) (void)!std::fwrite(line, 1, static_cast<size_t>(n), stderr);
    std::fflush(stderr);
}

void Leave() {
    PrintStamp("exit called");
    std::exit(0);
}

// Registered before the library's first start, so it runs once the library's end is over.
void TellLibraryEnded() {
    PrintStamp("library ended");
}

// Set once the windows are up in a callback way: the next such callback leaves.
std::atomic<bool> g_leaveInStatus{false};
std::atomic<bool> g_leaveInMeasurement{false};

void OnStatus(const unsigned char*) {
    if (g_leaveInStatus.exchange(false)) Leave();
}

void OnMeasurement(const ConPointRecord*, uint32_t, int32_t, int32_t, int32_t) {
    if (g_leaveInMeasurement.exchange(false)) Leave();
}

// The thread whose status-text callback never comes back, and whether it is inside it.
thread_local bool t_getStuck = false;
std::atomic<bool> g_stuck{false};

void OnStatusText(const char*) {
    if (!t_getStuck) return;
    g_stuck = true;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void GetStuck() {
    t_getStuck = true;
    statusViewerBeginAction("WAIT_FOR_CONNECTION");
}

void LeaveOnceStuck() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!g_stuck && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (g_stuck) Leave();
    std::fprintf(stderr, "the callback was never called\n");
    std::_Exit(3);
}

void OnConfirm(short*) {}

std::string ConfigFile(const char* name) {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    return std::string(dir ? dir : ".") + "/" + name;
}

// Turns the event loop until cond holds.
bool WaitFor(const std::function<bool()>& cond) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return cond();
}

// The modules of the operator program that own threads and windows, in its order, and the
// windows it opens: the message log, the status viewer and a progress window left open.
int StartWithWindows() {
    const std::string layout = ConfigFile("vq4_pccfglayout.cfg");
    const std::string errors = ConfigFile("vq4error_list.cfg");
    const std::string cfgLayout = ConfigFile("vq4cfglayout.cfg");
    const std::string texts = ConfigFile("");
    const std::vector<std::function<int()>> steps = {
        [] { return initMiscDLL(); },
        [&] { return initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()); },
        [&] { return initErrHandlerDLL("error.log", errors.c_str(), nullptr); },
        [&] { return initLanguageDLL(texts.c_str(), "vq4language_*.cfg"); },
        [] { return initContourDLL(4); },
        [] { return initStsInterfaceDLL(nullptr); },
        [] { return initPtkVQInterfaceDLL(kPort, 57600, 232, 5); },
        [] { return WaitFor([] { return stsIsConnect() == 1; }) ? 0 : -100; },
        [] { return initCmdStatusDLL(&OnStatus, nullptr); },
        [] { return cmdStatusStartReading(); },
        [] { return initCmdProcessDLL(&OnMeasurement); },
        [] { return initVqDiagnosisDLL(); },
        [&] { return initVqCfgManagerDLL(cfgLayout.c_str(), &OnConfirm, 3); },
        [] { return initAuthorityDLL(); },
        [] { return cmdStartReading(); },
        [] { return initStatusViewerDLL(&OnStatusText); },
        [] { return stsSetDisplayMsg(1); },
        [] { return WaitFor([] { return stsExistMessageDialog() == 1; }) ? 0 : -100; },
        [] { return initProgressDialogDLL("WAIT_FOR_CONNECTION"); },
        [] { return setProgressStatus(40); },
    };
    for (size_t n = 0; n < steps.size(); ++n) {
        const int r = steps[n]();
        if (r == -100) {
            std::fprintf(stderr, "step %zu: the scanner or a window never came\n", n + 1);
            return 3;
        }
        if (r != 0) {
            std::fprintf(stderr, "start %zu: %d\n", n + 1, r);
            return 10 + static_cast<int>(n) + 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    const std::string how = argv[1];
    if (how != "status" && how != "measurement" && how != "thread" && how != "stuck" &&
        how != "main")
        return 2;
    std::atexit(&TellLibraryEnded);
    if (const int r = StartWithWindows(); r != 0) return r;

    // The windows paint and tick while the client leaves: the GUI thread turns its loop and,
    // as the operator program's status timer does, asks the library now and then.
    QTimer poll;
    int percent = 40;
    QObject::connect(&poll, &QTimer::timeout, [&percent] {
        stsIsConnect();
        stsExistMessageDialog();
        statusViewerGetCurrentAction();
        setProgressStatus(percent = percent % 100 + 1);
    });
    poll.start(10);
    std::thread leaver;
    QTimer::singleShot(0, &app, [&] {
        if (how == "status") {
            g_leaveInStatus = true;
        } else if (how == "measurement") {
            g_leaveInMeasurement = true;
        } else if (how == "thread") {
            leaver = std::thread(&Leave);
        } else if (how == "stuck") {
            std::thread(&GetStuck).detach();
            leaver = std::thread(&LeaveOnceStuck);
        } else {
            QTimer::singleShot(0, &app, &Leave);
        }
    });
    QTimer::singleShot(kDeadlineMs, &app, [] {
        std::fprintf(stderr, "nothing left in time\n");
        QApplication::exit(4);
    });
    const int r = QApplication::exec();
    if (leaver.joinable()) leaver.join();
    return r;
}
