#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "link/msc_ring.h"

class PtkBase;
class PtkMessage;

// The one object through which the library talks to the scanner. Received messages go either
// straight to the message callback or, while a requester waits for its answer, into a queue.
// The system lock makes request/response exchanges exclusive:
//
//   LockSystem; StartQueueing; SetWaitTime; SendMessage;
//   WaitForMessage until the answer (other messages: HandBackMessage);
//   StopQueueing; UnlockSystem.
class PtkInterface : public MscBase {
  public:
    using MessageCallback = void (*)(const PtkMessage* message);  // takes ownership
    using ConnectCallback = void (*)(int);

    static constexpr int32_t kQueueCapacity = 1000;
    static constexpr uint32_t kDefaultWaitTimeMs = 500;

    PtkInterface(PtkBase* protocol, MessageCallback messageCallback,
                 ConnectCallback connectCallback, ConnectCallback disconnectCallback);
    ~PtkInterface() override;

    PtkInterface(const PtkInterface&) = delete;
    PtkInterface& operator=(const PtkInterface&) = delete;

    virtual void SetReadTimeoutForBytes(uint32_t n);
    virtual void SetWriteDelay(uint32_t ms);
    virtual void NotifyProtocolConnected();

    // Called by the protocol engine on the read thread.
    void DeliverMessage(const PtkMessage* message);
    void NoteFrame();
    // Called by the connection check.
    void NotifyConnected();
    void NotifyDisconnected();

    void PassToCallback(const PtkMessage* message);
    MessageCallback GetMessageCallback() const { return messageCallback_.load(); }
    void SetMessageCallback(MessageCallback callback) { messageCallback_ = callback; }

    void Start();
    void Stop();

    void LockSystem();
    void UnlockSystem();
    void StartQueueing() { directDelivery_ = false; }
    void SetWaitTime(uint32_t ms) { waitTime_ = ms; }
    uint32_t GetWaitTime() const { return waitTime_.load(); }
    // 1 acknowledged (or none asked), 255 NAK, 254 no acknowledgement in time, 0 no protocol.
    // The message stays the caller's.
    uint8_t SendMessage(const PtkMessage* message, uint32_t ackWaitMs);
    // The next queued message (the caller owns it), or null after the wait time.
    const PtkMessage* WaitForMessage();
    void HandBackMessage(const PtkMessage* message);
    void StopQueueing();
    void StopWaiting();

    // Renewed at creation and at every lost connection: what lies before on the line may have
    // been another run of this program, or a scanner that went its own way meanwhile.
    uint64_t GetLineSession() const { return lineSession_.load(); }

    bool IsDirectDelivery() const { return directDelivery_.load(); }
    bool IsShuttingDown() const { return shuttingDown_.load(); }
    int32_t GetQueueSize();
    PtkBase* GetProtocol() const { return protocol_; }

    class EX_CannotCreateProtocol : public EX_Base {
      public:
        EX_CannotCreateProtocol() : EX_Base("PtkInterface::EX_CannotCreateProtocol") {
            GetStream() << "the creation of a protocol was failed ";
        }
    };

  protected:
    void SetProtocol(PtkBase* protocol) { protocol_ = protocol; }
    MscLockable& GetInterfaceLock() { return *lock_; }
    // Entered once by the destructors: from then on messages are deleted, events dropped.
    void BeginShutdown() { shuttingDown_ = true; }

  private:
    const PtkMessage* WaitForMessageLocked();

    PtkBase* protocol_;
    std::atomic<MessageCallback> messageCallback_;
    std::unique_ptr<MscLockable> lock_;
    ConnectCallback connectCallback_;
    ConnectCallback disconnectCallback_;
    std::unique_ptr<MscRing<const PtkMessage*>> queue_;
    std::unique_ptr<MscLockable> queueLock_;
    std::atomic<bool> directDelivery_{true};
    std::unique_ptr<MscLockable> waitLock_;
    std::unique_ptr<MscTimeout> waitTimeout_;
    std::atomic<uint32_t> waitTime_{kDefaultWaitTimeMs};
    std::unique_ptr<MscLockable> systemLock_;
    std::unique_ptr<MscSingleInstance<PtkInterface>> registration_;
    std::atomic<bool> shuttingDown_{false};
    std::atomic<int> activeWaits_{0};
    std::atomic<uint64_t> lineSession_;
};
