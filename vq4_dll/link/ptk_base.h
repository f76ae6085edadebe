#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_thread.h"

class ComSerialItf;
class PtkInterface;
class PtkMessage;

// Protocol-independent part of the engine: binds itself to a serial interface, serialises
// sending and runs the connection check that declares the link up or lost.
class PtkBase : public MscBase {
  public:
    using ErrorCallback = void (*)(const MscBase::Error& error);

    enum LinkState : uint8_t { kLinkLost = 0, kLinkUp = 1, kLinkUnknown = 255 };

    // Declares the link up at the first valid frame of a round of waits and lost after a
    // whole round without one.
    class CheckConnectionThread : public MscThread {
      public:
        explicit CheckConnectionThread(PtkBase* protocol);
        ~CheckConnectionThread() override;

        void NoteFrame() { frameSeen_ = true; }
        uint8_t GetLinkState() const { return linkState_.load(); }

        static void SetErrorCallback(ErrorCallback callback) { errorCallback_ = callback; }
        static ErrorCallback GetErrorCallback() { return errorCallback_; }
        static void ReportError(const MscBase::Error& error);

      protected:
        void Run() override;

      private:
        void ReportLinkUp();
        void ReportLinkLost();
        void Publish(uint8_t state, void (PtkInterface::*notify)());

        PtkBase* protocol_;
        std::atomic<bool> frameSeen_{false};
        std::atomic<uint8_t> linkState_{kLinkUnknown};
        static inline std::atomic<ErrorCallback> errorCallback_{nullptr};
    };

    PtkBase(ComSerialItf* serialItf, PtkInterface* protocolItf);
    ~PtkBase() override;

    PtkBase(const PtkBase&) = delete;
    PtkBase& operator=(const PtkBase&) = delete;

    virtual void ReceiveBytes(const uint8_t* bytes, uint32_t count);
    // 1 acknowledged or no acknowledgement asked, 255 NAK, 254 no acknowledgement in time.
    virtual uint8_t Send(const PtkMessage* message, uint32_t ackWaitMs);
    virtual void ReportError(const MscBase::Error& error);
    virtual void OnConnected();

    void LockSend();
    void UnlockSend();
    void NoteFrame() { checkConnection_.NoteFrame(); }

    ComSerialItf* GetSerialItf() const { return serialItf_; }
    PtkInterface* GetProtocolItf() const { return protocolItf_; }
    CheckConnectionThread& GetCheckConnection() { return checkConnection_; }

  protected:
    // Stops the read thread and the connection check; derived destructors call it first so
    // that neither thread runs into a half-destroyed engine.
    void StopThreads();

    MscLockable& GetSendLock() { return *sendLock_; }

  private:
    CheckConnectionThread checkConnection_;
    ComSerialItf* serialItf_;
    std::unique_ptr<MscLockable> sendLock_;
    PtkInterface* protocolItf_;
};
