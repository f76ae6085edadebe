/*
 * Routes each received message either straight to the message callback or into a bounded queue
 * that a waiting requester empties; directDelivery_ chooses the route. The read thread enters
 * through DeliverMessage and the requester through WaitForMessage. Where several locks are held
 * they are taken in the order wait lock, interface lock, queue lock. A message has one owner at a
 * time, so each path here passes it on or deletes it.
 */
#include "link/ptk_interface.h"

#include <chrono>
#include <thread>

#include "link/com_serial_itf.h"
#include "link/ptk_base.h"
#include "link/ptk_message.h"

namespace {
uint64_t NextLineSession() {
    static std::atomic<uint64_t> last{0};
    // The first number given out is 1, and all interface objects of the process draw from the same
    // counter.
    return ++last;
}
}  // namespace

PtkInterface::PtkInterface(PtkBase* protocol, MessageCallback messageCallback,
                           ConnectCallback connectCallback, ConnectCallback disconnectCallback)
    : protocol_(protocol),
      messageCallback_(messageCallback),
      lock_(std::make_unique<MscLockable>("lock")),
      connectCallback_(connectCallback),
      disconnectCallback_(disconnectCallback),
      queue_(std::make_unique<MscRing<const PtkMessage*>>(kQueueCapacity)),
      queueLock_(std::make_unique<MscLockable>("message-buffer")),
      waitLock_(std::make_unique<MscLockable>("wait-lock")),
      waitTimeout_(std::make_unique<MscTimeout>("wait-for-message", true)),
      systemLock_(std::make_unique<MscLockable>("system-lock")),
      lineSession_(NextLineSession()) {
    registration_ = std::make_unique<MscSingleInstance<PtkInterface>>(this);
}

PtkInterface::~PtkInterface() {
    // Set before the waiter is woken, so that a message delivered from here on is deleted and not
    // queued behind the clean-up below.
    BeginShutdown();
    StopWaiting();
    {
        // The ring never deletes its entries, so messages still queued are freed here.
        MscLockGuard q(*queueLock_);
        while (queue_->Size() > 0) delete queue_->Get();
    }
    // A WaitForMessage in progress takes the interface lock again after its wait: wait for it
    // without holding that lock.
    waitLock_->Lock();
    waitLock_->Unlock();
    // The wait lock may still be in its unlock when the wait ends; the counter drops after.
    while (activeWaits_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    registration_.reset();
}

void PtkInterface::SetReadTimeoutForBytes(uint32_t n) {
    if (protocol_ && protocol_->GetSerialItf())
        protocol_->GetSerialItf()->SetReadTimeoutForBytes(n);
}

void PtkInterface::SetWriteDelay(uint32_t ms) {
    if (protocol_ && protocol_->GetSerialItf()) protocol_->GetSerialItf()->SetWriteDelay(ms);
}

void PtkInterface::NotifyProtocolConnected() {
    if (protocol_) protocol_->OnConnected();
}

void PtkInterface::DeliverMessage(const PtkMessage* message) {
    MscLockGuard il(*lock_);
    if (shuttingDown_) {
        delete message;
        return;
    }
    NoteFrame();
    MscLockGuard q(*queueLock_);
    // The callback runs with the interface lock and the queue lock held, so StopQueueing and a
    // waiter cannot get in between.
    if (directDelivery_) {
        PassToCallback(message);
    } else {
        const PtkMessage* lost = nullptr;
        // A full queue loses its oldest message, which nobody owns any more.
        if (queue_->PutOverwriting(message, lost)) delete lost;
        waitTimeout_->WakeUp();
    }
}

void PtkInterface::NoteFrame() {
    if (protocol_) protocol_->NoteFrame();
}

void PtkInterface::NotifyConnected() {
    MscLockGuard il(*lock_);
    if (!shuttingDown_ && connectCallback_) connectCallback_(0);
}

void PtkInterface::NotifyDisconnected() {
    // Renewed before the callback runs, so whoever is told of the loss already reads the new
    // number.
    lineSession_ = NextLineSession();
    MscLockGuard il(*lock_);
    if (!shuttingDown_ && disconnectCallback_) disconnectCallback_(0);
}

// Ownership goes to the callback, or the message ends here. The pointer is loaded once, so a
// callback exchanged meanwhile cannot turn null between test and call.
void PtkInterface::PassToCallback(const PtkMessage* message) {
    MessageCallback cb = messageCallback_.load();
    if (cb && message)
        cb(message);
    else
        delete message;
}

void PtkInterface::Start() {
    MscLockGuard il(*lock_);
    if (!protocol_) return;
    protocol_->GetCheckConnection().Start();
    if (protocol_->GetSerialItf()) protocol_->GetSerialItf()->StartReading();
}

void PtkInterface::Stop() {
    // Works without the interface lock: the connection check may be inside NotifyConnected waiting
    // for that lock, and stopping the check joins its thread.
    if (!protocol_) return;
    if (protocol_->GetSerialItf()) protocol_->GetSerialItf()->StopReading();
    protocol_->GetCheckConnection().Stop();
}

void PtkInterface::LockSystem() {
    systemLock_->Lock();
}

void PtkInterface::UnlockSystem() {
    systemLock_->Unlock();
}

uint8_t PtkInterface::SendMessage(const PtkMessage* message, uint32_t ackWaitMs) {
    if (!protocol_) return 0;
    return protocol_->Send(message, static_cast<uint16_t>(ackWaitMs));
}

const PtkMessage* PtkInterface::WaitForMessage() {
    ++activeWaits_;
    const PtkMessage* message = nullptr;
    try {
        message = WaitForMessageLocked();
    } catch (...) {
        // The count must drop on this way out too, or the destructor would wait for ever.
        --activeWaits_;
        throw;
    }
    // The very last touch of this object: the destructor waits for it.
    --activeWaits_;
    return message;
}

const PtkMessage* PtkInterface::WaitForMessageLocked() {
    MscLockGuard wl(*waitLock_);
    lock_->Lock();
    // With direct delivery nothing gets queued, so the caller receives null at once and not after
    // the wait time.
    if (directDelivery_) {
        lock_->Unlock();
        return nullptr;
    }
    queueLock_->Lock();
    const PtkMessage* message = nullptr;
    if (queue_->Size() > 0) {
        message = queue_->Get();
    } else {
        // Wake-ups are latched, and one may be left over from a message taken earlier: wait
        // until a message is there, the waiting is stopped or the wait time has run out.
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(waitTime_.load());
        // Each round waits only for the rest: with 500 ms and a stale wake-up after 120 ms, the
        // next wait lasts at most 380 ms.
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            // A rest below one millisecond is cut to 0 and must not reach Wait, where 0 sets no
            // time limit, as the connection check uses it.
            if (left <= 0) break;
            // Both locks are free during the sleep, as DeliverMessage needs them to queue the
            // answer.
            queueLock_->Unlock();
            lock_->Unlock();
            waitTimeout_->Wait(static_cast<uint32_t>(left));
            lock_->Lock();
            queueLock_->Lock();
            // Looked at before the stop conditions, so a message that arrived together with the
            // stop is still returned.
            if (queue_->Size() > 0) {
                message = queue_->Get();
                break;
            }
            if (directDelivery_ || MscCallWaits::Ended()) break;
        }
    }
    queueLock_->Unlock();
    lock_->Unlock();
    return message;
}

// Takes the message over. It reaches the callback only while queueing is on, so call this before
// StopQueueing; afterwards the message is deleted.
void PtkInterface::HandBackMessage(const PtkMessage* message) {
    if (!message) return;
    MscLockGuard il(*lock_);
    if (!directDelivery_)
        PassToCallback(message);
    else
        delete message;
}

void PtkInterface::StopQueueing() {
    MscLockGuard il(*lock_);
    // Both locks keep DeliverMessage out until the queue is drained, so the callback gets older
    // messages before newer ones.
    MscLockGuard q(*queueLock_);
    while (queue_->Size() > 0) PassToCallback(queue_->Get());
    directDelivery_ = true;
    queue_->Clear();
}

void PtkInterface::StopWaiting() {
    // The flag comes before the wake-up, so the woken waiter finds it set and gives up.
    directDelivery_ = true;
    waitTimeout_->WakeUp();
}

int32_t PtkInterface::GetQueueSize() {
    MscLockGuard q(*queueLock_);
    return queue_->Size();
}
