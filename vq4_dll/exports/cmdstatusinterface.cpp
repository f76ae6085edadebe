// Interface module of the status reading.
#include "vq4/cmdstatusinterface.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/export_frame.h"
#include "foundation/msc_exit.h"
#include "foundation/msc_single_instance.h"
#include "link/ptk_interface.h"
#include "link/ptk_link_state.h"
#include "measure/cmd_vq4_status.h"

namespace {

constexpr const char* kModule = "src\\cmdstatusinterface";

std::mutex g_mutex;  // the exports run one at a time; the trampolines never take it
// Becomes 1 once g_status has been built and returns to 0 when it is taken down, so an export that
// finds 1 under g_mutex may use the pointer.
std::atomic<int> g_initialised{0};
std::unique_ptr<CmdVQ4Status> g_status;
// Both slots are atomic because the trampolines read them without g_mutex while an export may be
// writing them.
std::atomic<CmdStatusCallback> g_statusCallback{nullptr};
std::atomic<CmdStatusCallback> g_codeCallback{nullptr};

void Forward(const std::atomic<CmdStatusCallback>& slot, const uint8_t* value) {
    if (!value) return;
    // Loaded once into a local: an export may clear the slot between the test and the call, and a
    // second load could then give null.
    CmdStatusCallback callback = slot.load();
    if (!callback) return;
    vq4::Guard<int>(kModule, 0, [callback, value] {
        callback(value);
        return 0;
    });
}

void statusChangeCallback(const uint8_t* snapshot) {
    Forward(g_statusCallback, snapshot);
}

void statusCodeCallback(const uint8_t* code) {
    Forward(g_codeCallback, code);
}

}  // namespace

int initCmdStatusDLL(CmdStatusCallback statusCallback, CmdStatusCallback codeCallback) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_initialised) return 0;
    // Stored before the link is checked, so the trampolines find their callbacks as soon as the
    // status object exists. A call after a successful set-up returns above and leaves the present
    // callbacks in place.
    g_statusCallback = statusCallback;
    g_codeCallback = codeCallback;
    if (!MscSingleInstance<PtkInterface>::Exists()) return vq4::kNotInitialised;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [] {
            // The link may come up later; the caller then initialises again.
            if (!PtkLinkInitialized()) return 0;
            g_status = std::make_unique<CmdVQ4Status>(&statusChangeCallback, &statusCodeCallback);
            // Not reached while the link is down: the call then returns 0 with this still at 0, so
            // a result of 0 alone does not mean that reading can start.
            g_initialised = 1;
            MscExit::Started(MscExit::kStatusReading, [] { doneCmdStatusDLL(); });
            return 0;
        },
        [] { g_status.reset(); });
}

int doneCmdStatusDLL(void) {
    VQ4_EXIT_GATE(0);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) return 0;
    MscExit::Done(MscExit::kStatusReading);
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [] {
            // Destroyed before the slots are cleared, so a report made up to its end still finds
            // its callback.
            g_status.reset();
            g_statusCallback = nullptr;
            g_codeCallback = nullptr;
            g_initialised = 0;
            return 0;
        },
        [] { g_initialised = 0; });
}

int cmdStatusStartReading(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    // Without a link there is no status to read.
    const bool ready = g_initialised == 1 && MscSingleInstance<PtkInterface>::Exists();
    return vq4::Export(kModule, ready, [] {
        g_status->StartReading();
        return 0;
    });
}

int cmdStatusStopReading(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised == 1, [] {
        g_status->StopReading();
        return 0;
    });
}

int cmdStatusSetCallbackFunction(CmdStatusCallback statusCallback, CmdStatusCallback codeCallback) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised == 1, [statusCallback, codeCallback] {
        // Reading stops before the slots change, because they are written one after the other and
        // a report in between could meet one new and one old callback. It is not restarted here:
        // the caller does that with cmdStatusStartReading.
        g_status->StopReading();
        g_statusCallback = statusCallback;
        g_codeCallback = codeCallback;
        return 0;
    });
}
