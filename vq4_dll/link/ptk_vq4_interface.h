#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/msc_base.h"
#include "foundation/msc_thread.h"
#include "link/ptk_interface.h"

class ComSerialItf;
class PtkVQ4;
class PtkVQ4Status;

// The concrete protocol interface: creates the VQ4 engine on a serial interface and adds an
// error callback and a status callback to the callbacks of PtkInterface.
class PtkVQ4Interface : public PtkInterface {
  public:
    using ErrorCallback = void (*)(const MscBase::Error& error);
    using StatusCallback = void (*)(PtkVQ4Status* status);  // takes ownership

    PtkVQ4Interface(ComSerialItf* serialItf, MessageCallback messageCallback,
                    ErrorCallback errorCallback, StatusCallback statusCallback,
                    ConnectCallback connectCallback, ConnectCallback disconnectCallback);
    ~PtkVQ4Interface() override;

    bool IsInitialized() const { return initialized_.load(); }

    // Called by the protocol; resets the receiver afterwards.
    void ReportError(const MscBase::Error& error);
    // Called by the protocol for every valid frame.
    void DeliverStatus(PtkVQ4Status* status);

    void SetReadTimeout(uint32_t ms);

    StatusCallback GetStatusCallback() const { return statusCallback_.load(); }
    void SetStatusCallback(StatusCallback callback) { statusCallback_ = callback; }
    ErrorCallback GetErrorCallback() const { return errorCallback_; }

    ComSerialItf* GetSerialItf() const { return serialItf_; }
    PtkVQ4* GetVQ4Protocol() const { return protocol_.get(); }
    bool IsInErrorReport() const { return inErrorReport_.load(); }

  private:
    std::atomic<bool> initialized_{false};
    ComSerialItf* serialItf_;
    ErrorCallback errorCallback_;
    std::atomic<StatusCallback> statusCallback_;
    std::unique_ptr<MscLockable> errorLock_;
    std::atomic<bool> inErrorReport_{false};
    std::unique_ptr<PtkVQ4> protocol_;
};
