#include "link/ptk_base.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "link/com_serial_itf.h"
#include "link/ptk_interface.h"
#include "link/ptk_timing.h"

PtkTiming& ptkTiming() {
    static PtkTiming timing;
    return timing;
}

PtkBase::PtkBase(ComSerialItf* serialItf, PtkInterface* protocolItf)
    : checkConnection_(this),
      serialItf_(serialItf),
      sendLock_(std::make_unique<MscLockable>("send-lock")),
      protocolItf_(protocolItf) {
    if (serialItf_) serialItf_->BindProtocol(this);
}

PtkBase::~PtkBase() {
    StopThreads();
}

void PtkBase::StopThreads() {
    if (serialItf_) serialItf_->StopReading();
    checkConnection_.Stop();
}

void PtkBase::ReceiveBytes(const uint8_t*, uint32_t) {
    throw EX_PureVirtualFunctionCalled("src\\ptkbase");
}

uint8_t PtkBase::Send(const PtkMessage*, uint32_t) {
    throw EX_PureVirtualFunctionCalled("src\\ptkbase");
}

void PtkBase::ReportError(const MscBase::Error&) {
    throw EX_PureVirtualFunctionCalled("src\\ptkbase");
}

void PtkBase::OnConnected() {
    throw EX_PureVirtualFunctionCalled("inc\\protocol\\ptkbase");
}

void PtkBase::LockSend() {
    sendLock_->Lock();
}

void PtkBase::UnlockSend() {
    sendLock_->Unlock();
}

// ---------------------------------------------------------------------------------------------

PtkBase::CheckConnectionThread::CheckConnectionThread(PtkBase* protocol)
    : MscThread("check-connection"), protocol_(protocol) {}

PtkBase::CheckConnectionThread::~CheckConnectionThread() {
    Stop();
}

void PtkBase::CheckConnectionThread::Stop() {
    // The body sleeps on a wait of its own, which the stop ends as well.
    stopping_ = true;
    wake_.WakeUp();
    MscThread::Stop();
    // Joined, or never started and still to be started.
    stopping_ = false;
}

void PtkBase::CheckConnectionThread::ReportError(const MscBase::Error& error) {
    ErrorCallback cb = errorCallback_.load();
    if (!cb) return;
    try {
        cb(error);
    } catch (...) {
        // A reporter that fails must not end the check.
    }
}

// The state is shown only after the callbacks ran, so whoever reads "up" or "lost" knows they
// were told; this thread alone writes it.
void PtkBase::CheckConnectionThread::Publish(uint8_t state, void (PtkInterface::*notify)()) {
    if (linkState_.load() == state) return;
    try {
        if (state == kLinkUp) protocol_->OnConnected();
        if (PtkInterface* itf = protocol_->GetProtocolItf()) (itf->*notify)();
    } catch (...) {
        linkState_.store(state);
        throw;
    }
    linkState_.store(state);
}

void PtkBase::CheckConnectionThread::ReportLinkUp() {
    Publish(kLinkUp, &PtkInterface::NotifyConnected);
}

void PtkBase::CheckConnectionThread::ReportLinkLost() {
    Publish(kLinkLost, &PtkInterface::NotifyDisconnected);
}

void PtkBase::CheckConnectionThread::NoteFrame() {
    lastFrame_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                     std::memory_order_relaxed);
    // While the link is up the check reads the time at its deadline; otherwise the frame is
    // news at once. A frame that meets the link just going lost is read after the report.
    if (linkState_.load() != kLinkUp) wake_.WakeUp();
}

void PtkBase::CheckConnectionThread::Supervise() {
    using Clock = std::chrono::steady_clock;
    // The round runs from the last frame, or from the start while none came.
    Clock::time_point since = Clock::now();
    int64_t known = 0;
    while (!Stopping()) {
        const int64_t last = lastFrame_.load(std::memory_order_relaxed);
        if (last != known) {
            known = last;
            since = Clock::time_point(Clock::duration(last));
            ReportLinkUp();
        }
        // Tests shorten the timing while the link runs: read again at each wake.
        const auto round = std::chrono::milliseconds(
            uint64_t{std::atomic_ref<uint32_t>(ptkTiming().checkIntervalMs).load()} *
            std::atomic_ref<uint32_t>(ptkTiming().checkRounds).load());
        if (linkState_.load() == kLinkLost) {
            // Nothing can change before the next frame.
            wake_.Wait(0);
        } else {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(since + round -
                                                                           Clock::now());
            if (left.count() <= 0) {
                ReportLinkLost();
                continue;  // a frame that came meanwhile is read at once
            }
            wake_.Wait(static_cast<uint32_t>(std::min<int64_t>(left.count(), UINT32_MAX)));
        }
        ++wakes_;
    }
}

void PtkBase::CheckConnectionThread::Run() {
    try {
        Supervise();
    } catch (const EX_Base& ex) {
        ReportError(MscBase::Error(1, ex.GetMessage()));
        while (!IsStopRequested()) Wait(0);
    } catch (...) {
        ReportError(MscBase::Error(1, "unknown Exception occured"));
        while (!IsStopRequested()) Wait(0);
    }
    Exit();
}
