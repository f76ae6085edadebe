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

    // Declares the link up at the first valid frame and lost when a whole round of waits
    // (checkRounds x checkIntervalMs) passed without one. It sleeps until something can
    // change: a frame while the link is not up, the round's end after the last frame, or the
    // stop; while frames keep the link up it wakes once a round, not at every wait.
    class CheckConnectionThread : public MscThread {
      public:
        explicit CheckConnectionThread(PtkBase* protocol);
        ~CheckConnectionThread() override;

        void Stop() override;

        // On the read thread for every valid frame: a clock read and, while the link is up,
        // nothing more.
        void NoteFrame();
        uint8_t GetLinkState() const { return linkState_.load(); }
        // How often the body woke from a wait; tests show it sleeps while nothing changes.
        uint64_t GetWakeCount() const { return wakes_.load(); }

        static void SetErrorCallback(ErrorCallback callback) { errorCallback_ = callback; }
        static ErrorCallback GetErrorCallback() { return errorCallback_; }
        static void ReportError(const MscBase::Error& error);

      protected:
        void Run() override;

      private:
        void Supervise();
        bool Stopping() const { return stopping_.load() || IsStopRequested(); }
        void ReportLinkUp();
        void ReportLinkLost();
        void Publish(uint8_t state, void (PtkInterface::*notify)());

        PtkBase* protocol_;
        // steady_clock ticks of the last valid frame; 0 before the first.
        std::atomic<int64_t> lastFrame_{0};
        std::atomic<uint8_t> linkState_{kLinkUnknown};
        std::atomic<uint64_t> wakes_{0};
        // The body's sleep, ended by a frame that is news and by the stop.
        MscTimeout wake_{"check-connection-wake"};
        std::atomic<bool> stopping_{false};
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
