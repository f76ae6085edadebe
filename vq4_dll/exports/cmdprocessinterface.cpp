// Interface module of the measurement stream and the teach-in.
#include "vq4/cmdprocessinterface.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contour/con_handle_table.h"
#include "foundation/err_handling.h"
#include "foundation/export_frame.h"
#include "foundation/msc_exit.h"
#include "foundation/msc_single_instance.h"
#include "link/ptk_interface.h"
#include "link/ptk_link_state.h"
#include "measure/cmd_vq4_processing.h"
#include "measure/cmd_window_calls.h"
#include "measure/teach_in_thread.h"

namespace {

constexpr const char* kModule = "src\\cmdprocessinterface";
constexpr uint8_t kRecordMarked = 4;

// The exports run one at a time. The callbacks of the processing object run on the receiving
// thread with the processing lock held and never take this mutex: an export that holds it may
// wait for that lock.
std::mutex g_mutex;
std::atomic<int> g_initialised{0};
std::unique_ptr<CmdVQ4Processing> g_processing;
std::unique_ptr<TeachInThread> g_teachIn;

// Read on the receiving thread.
std::atomic<CmdMeasurementCallback> g_measurementCallback{nullptr};
std::atomic<CmdMotionCallback> g_motionCallback{nullptr};
// The measurement area of the processing object once it has been handed out; read under the
// processing lock.
std::atomic<const ConVQ4MeasureArea*> g_lastMeasurement{nullptr};
// Records handed to the caller's callback, and the external angles of their slots kept from
// frame to frame; used under the processing lock only.
std::vector<ConPointRecord> g_records;
ConArea::ExternalAngleCache g_externalAngles;

uint8_t RecordFlags(const ConArea::Distance& d) {
    return d.IsMarked() ? kRecordMarked : 0;
}

int32_t IndexOfExternalAngle(const ConArea& area, double angle) {
    return static_cast<int32_t>(
        area.GetIndexFromAngle(ConArea::ExternalToInternalAngle(angle, area)));
}

void measurementCallback(ConVQ4MeasureArea& area) {
    vq4::Guard<int>(kModule, 0, [&area] {
        g_lastMeasurement = &area;
        const uint32_t count = area.GetDistanceCount();
        g_records.resize(count);
        const int32_t start = IndexOfExternalAngle(area, area.GetActualStartAngle());
        const int32_t stop = IndexOfExternalAngle(area, area.GetActualStopAngle());
        g_externalAngles.Cover(count);
        ConPointRecord* const records = g_records.data();
        uint32_t i = 0;
        for (auto it = area.BeginDistances(); it != area.EndDistances(); ++it, ++i) {
            ConPointRecord& r = records[i];
            r.radius = it->GetPoint().radius;
            r.angle = g_externalAngles.Covered(i, it->GetPoint().angle, area);
            r.flags = RecordFlags(*it);
        }
        const int32_t resolution = static_cast<int32_t>(area.GetIndexIncrement());
        if (CmdMeasurementCallback callback = g_measurementCallback.load()) {
            callback(g_records.data(), count, start, stop, resolution);
        } else if (CmdMotionCallback motion = g_motionCallback.load()) {
            if (area.GetMotionValuesFlag()) {
                std::array<uint32_t, ConVQ4MeasureArea::kMotionValueCount> values =
                    area.GetMotionValues();
                motion(g_records.data(), count, start, stop, resolution, values.data(),
                       static_cast<uint32_t>(values.size()));
            } else {
                motion(g_records.data(), count, start, stop, resolution, nullptr, 0);
            }
        }
        return 0;
    });
}

// The teach-in has completed on the receiving thread. The teach-in thread closes its progress
// window and ends by itself; cmdTeachInStop joins and deletes it.
void teachInEndCallback() {
    vq4::Guard<int>(kModule, 0, [] {
        MscSingleInstance<TeachInThread>::GetUser()->MarkCompleted();
        return 0;
    });
}

void messageTextCallback(std::string text) {
    vq4::Guard<int>(kModule, 0, [&text] {
        CmdWindowCalls::AddMessage(text.c_str());
        return 0;
    });
}

// Called by the contour module before it destroys an area: a teach-in into that area ends
// first, and nothing writes into the area once this returns.
void cancelTeachInOf(const ConArea* area) {
    vq4::Guard<int>(kModule, 0, [area] {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_teachIn) g_teachIn->ForgetTarget(area);
        if (g_processing) g_processing->CancelTeachInOf(area);
        return 0;
    });
}

// Stops and deletes the teach-in thread; true when its teach-in failed.
bool DeleteTeachIn() {
    if (!g_teachIn) return false;
    try {
        CmdWindowCalls::StopThread(*g_teachIn);
        // Stopped before it could close its progress window: closed here, on the owner's thread.
        if (g_teachIn->TakeOpenProgress()) CmdWindowCalls::CloseProgress();
        // Waits until no measurement is being processed: the completion, which uses the thread
        // and its target, cannot run any more once the teach-in is off.
        if (g_processing) g_processing->StopTeachIn();
    } catch (...) {
        g_teachIn.reset();
        throw;
    }
    const bool failed = g_teachIn->HasFailed();
    g_teachIn.reset();
    return failed;
}

int Init() {
    if (g_initialised) return 0;
    if (!MscSingleInstance<PtkInterface>::Exists() || !MscSingleInstance<ErrHandling>::Exists())
        return vq4::kNotInitialised;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [] {
            // The link may come up later; the caller then initialises again.
            if (!PtkLinkInitialized()) return 0;
            auto errors = MscSingleInstance<ErrHandling>::GetUser();
            g_processing = std::make_unique<CmdVQ4Processing>(
                errors.Get(), &measurementCallback, &teachInEndCallback, &messageTextCallback);
            ConHandles::SetTeachInCancelHook(&cancelTeachInOf);
            g_initialised = 1;
            MscExit::Started(MscExit::kMeasurement, [] { doneCmdProcessDLL(); });
            return 0;
        },
        [] { g_processing.reset(); });
}

}  // namespace

int initCmdProcessDLL(CmdMeasurementCallback callback) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_initialised) return 0;
    g_measurementCallback = callback;
    return Init();
}

int initCmdProcessMotionDLL(CmdMotionCallback callback) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_initialised) return 0;
    g_motionCallback = callback;
    return Init();
}

int doneCmdProcessDLL(void) {
    VQ4_EXIT_GATE(0);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) return 0;
    MscExit::Done(MscExit::kMeasurement);
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [] {
            ConHandles::SetTeachInCancelHook(nullptr);
            // The teach-in thread works on the processing object: it goes first.
            DeleteTeachIn();
            g_lastMeasurement = nullptr;
            g_processing.reset();
            g_measurementCallback = nullptr;
            g_motionCallback = nullptr;
            g_initialised = 0;
            return 0;
        },
        [] {
            g_lastMeasurement = nullptr;
            g_processing.reset();
            g_initialised = 0;
        });
}

int cmdStartReading(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised == 1, [] {
        g_processing->StartReading();
        return 0;
    });
}

int cmdStopReading(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised == 1, [] {
        g_processing->StopReading();
        return 0;
    });
}

int cmdSetCallbackFunction(CmdMeasurementCallback callback) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised == 1, [callback] {
        // Once reading is off no measurement is in flight: the callback can change.
        g_processing->StopReading();
        g_measurementCallback = callback;
        return 0;
    });
}

int cmdSetMotionCallbackFunction(CmdMotionCallback callback) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised == 1, [callback] {
        g_processing->StopReading();
        g_motionCallback = callback;
        return 0;
    });
}

int cmdRequestMeasurement(uint32_t handle) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised == 1, [handle] {
        ConVQ4ConfigArea* area = ConHandles::Find(handle);
        if (!area) return -3;
        g_processing->RequestMeasurement(*area);
        return 0;
    });
}

int cmdGetMeasureDistanceValue(uint16_t index, ConPointRecord* record) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    return vq4::Export(kModule, g_initialised == 1, [index, record] {
        // The receiving thread overwrites the area with every measurement.
        MscLockGuard guard(CmdVQ4Processing::GetLock());
        const ConVQ4MeasureArea* area = g_lastMeasurement.load();
        if (!area || !record) return 0;
        const ConArea::Distance& d = area->GetDistance(index);
        record->radius = d.GetPoint().radius;
        record->angle = ConArea::InternalToExternalAngle(d.GetPoint().angle, *area);
        record->flags = RecordFlags(d);
        return 0;
    });
}

int getNumberOfObjects(void) {
    return MscBase::GetNumberOfObjects();
}

int cmdTeachInStart(uint32_t handle, uint16_t scans, uint16_t offset, double startAngle,
                    double stopAngle) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_initialised != 1) return vq4::kNotInitialised;
    if (g_teachIn) return -3;
    ConVQ4ConfigArea* area = ConHandles::Find(handle);
    if (!area) return -4;
    return vq4::Guard<int>(
        kModule, vq4::kException,
        [&] {
            g_teachIn = std::make_unique<TeachInThread>(area, scans, offset, startAngle, stopAngle);
            g_teachIn->Start();
            return 0;
        },
        [] { g_teachIn.reset(); });
}

int cmdTeachInStop(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_initialised != 1) return vq4::kNotInitialised;
    if (!g_teachIn) return -3;
    return vq4::Guard<int>(kModule, vq4::kException, [] { return DeleteTeachIn() ? -4 : 0; });
}

unsigned char cmdTeachInRunning(void) {
    VQ4_EXIT_GATE(0);
    std::lock_guard<std::mutex> lock(g_mutex);
    return (g_teachIn && g_teachIn->IsRunning()) ? 1 : 0;
}
