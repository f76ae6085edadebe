#include "link/ptk_base.h"

#include <atomic>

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

void PtkBase::CheckConnectionThread::Run() {
    try {
        while (!IsStopRequested()) {
            frameSeen_ = false;
            bool seen = false;
            // Tests shorten the timing while the link runs.
            uint32_t rounds = std::atomic_ref<uint32_t>(ptkTiming().checkRounds).load();
            for (uint32_t i = 0; i < rounds && !IsStopRequested(); ++i) {
                Wait(std::atomic_ref<uint32_t>(ptkTiming().checkIntervalMs).load());
                if (frameSeen_.load()) {
                    seen = true;
                    ReportLinkUp();
                    break;
                }
            }
            if (!seen && !IsStopRequested()) ReportLinkLost();
        }
    } catch (const EX_Base& ex) {
        ReportError(MscBase::Error(1, ex.GetMessage()));
        while (!IsStopRequested()) Wait(500);
    } catch (...) {
        ReportError(MscBase::Error(1, "unknown Exception occured"));
        while (!IsStopRequested()) Wait(500);
    }
    Exit();
}
