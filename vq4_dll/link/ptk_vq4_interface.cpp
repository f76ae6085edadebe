/*
 * Connects the protocol engine with the application's callbacks and owns that engine. The engine
 * calls ReportError and DeliverStatus, which run the callbacks under the interface lock and stop
 * calling them once shutdown has begun.
 */
#include "link/ptk_vq4_interface.h"

#include <new>

#include "link/com_serial_itf.h"
#include "link/ptk_base.h"
#include "link/ptk_vq4.h"
#include "link/ptk_vq4_status.h"

PtkVQ4Interface::PtkVQ4Interface(ComSerialItf* serialItf, MessageCallback messageCallback,
                                 ErrorCallback errorCallback, StatusCallback statusCallback,
                                 ConnectCallback connectCallback,
                                 ConnectCallback disconnectCallback)
    : PtkInterface(nullptr, messageCallback, connectCallback, disconnectCallback),
      serialItf_(serialItf),
      errorCallback_(errorCallback),
      statusCallback_(statusCallback),
      errorLock_(std::make_unique<MscLockable>("error-lock")) {
    try {
        // The engine needs this object, so the base starts with a null protocol and gets the real
        // one below.
        protocol_ = std::make_unique<PtkVQ4>(serialItf, this);
    } catch (const std::bad_alloc&) {
        throw EX_CannotCreateProtocol();
    }
    SetProtocol(protocol_.get());
    ComSerialItf::ReadThread::SetErrorCallback(errorCallback);
    PtkBase::CheckConnectionThread::SetErrorCallback(errorCallback);
    protocol_->OnConnected();
    initialized_ = true;
}

PtkVQ4Interface::~PtkVQ4Interface() {
    // A delivery in progress ends first.
    GetInterfaceLock().Lock();
    GetInterfaceLock().Unlock();
    BeginShutdown();
    protocol_.reset();  // stops the serial reading and the connection check
    SetProtocol(nullptr);
}

void PtkVQ4Interface::ReportError(const MscBase::Error& error) {
    MscLockGuard il(GetInterfaceLock());
    if (IsShuttingDown()) return;
    inErrorReport_ = true;
    try {
        {
            MscLockGuard el(*errorLock_);
            if (errorCallback_) errorCallback_(error);
        }
        // Comes after the callback. If the callback throws, this reset is skipped and the
        // exception goes on to the caller.
        if (protocol_) protocol_->ResetReceiver();
    } catch (...) {
        inErrorReport_ = false;
        throw;
    }
    inErrorReport_ = false;
}

void PtkVQ4Interface::DeliverStatus(PtkVQ4Status* status) {
    MscLockGuard il(GetInterfaceLock());
    StatusCallback cb = statusCallback_.load();
    // Exactly one side frees the status: the callback if it is called, otherwise this method.
    if (!IsShuttingDown() && cb)
        cb(status);
    else
        delete status;
}

void PtkVQ4Interface::SetReadTimeout(uint32_t ms) {
    if (protocol_ && protocol_->GetSerialItf()) protocol_->GetSerialItf()->SetReadTimeout(ms);
}
