#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "link/ptk_message.h"

// The request/response side of the protocol interface as the diagnosis and authority
// exchanges use it. In the program it forwards to the registered protocol interface and holds
// a user handle on it for as long as the exchange lives; tests put a scripted scanner in its
// place.
class DgnLink {
  public:
    virtual ~DgnLink() = default;

    virtual void LockSystem() = 0;
    virtual void UnlockSystem() = 0;
    virtual void StartQueueing() = 0;
    virtual void StopQueueing() = 0;
    virtual void SetWaitTime(uint32_t ms) = 0;
    // 1 sent (and acknowledged where asked); anything else: not delivered.
    virtual uint8_t SendMessage(const PtkVQ4OutputMessage& message, uint32_t ackWaitMs) = 0;
    // The next queued message, or null when the wait time passed.
    virtual std::unique_ptr<const PtkMessage> WaitForMessage() = 0;
    // Gives an unwanted message to the interface's normal message callback.
    virtual void HandBackMessage(std::unique_ptr<const PtkMessage> message) = 0;
    virtual void SetWriteDelay(uint32_t ms) = 0;
    // The protocol's default delay between written bytes.
    virtual uint32_t GetDefaultWriteDelay() = 0;

    // The link for one exchange; EX_InstanceNotExists when the scanner link does not exist.
    static std::unique_ptr<DgnLink> Acquire();
    // A protocol interface exists (or a test link is installed).
    static bool Exists();
    // The protocol interface has completed its construction (a test link always has).
    static bool IsInitialized();

    // Tests: every Acquire calls the factory instead of reaching the protocol interface;
    // null puts the protocol interface back.
    using Factory = std::function<std::unique_ptr<DgnLink>()>;
    static void SetFactory(Factory factory);
};

// Holds the system lock and the queueing mode for one exchange; releases both on every way
// out (queueing first, then the lock).
class DgnExchangeGuard {
  public:
    // Lock and queueing; waitMs, when not 0, becomes the wait time for each answer.
    explicit DgnExchangeGuard(DgnLink& link, uint32_t waitMs = 0) : link_(link) {
        link_.LockSystem();
        try {
            link_.StartQueueing();
            if (waitMs != 0) link_.SetWaitTime(waitMs);
        } catch (...) {
            link_.UnlockSystem();
            throw;
        }
    }
    ~DgnExchangeGuard() { Release(); }
    DgnExchangeGuard(const DgnExchangeGuard&) = delete;
    DgnExchangeGuard& operator=(const DgnExchangeGuard&) = delete;

    // Ends the exchange early; the destructor then does nothing.
    void Release() {
        if (released_) return;
        released_ = true;
        try {
            link_.StopQueueing();
        } catch (...) {
        }
        link_.UnlockSystem();
    }

  private:
    DgnLink& link_;
    bool released_ = false;
};

// The VQ4 message of a received one, or null for anything else.
inline const PtkVQ4Message* dgnAsVQ4(const PtkMessage* message) {
    return dynamic_cast<const PtkVQ4Message*>(message);
}
