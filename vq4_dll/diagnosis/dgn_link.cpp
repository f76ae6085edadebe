/*
 * Decides what stands behind a DgnLink: the product of an installed factory, or else a wrapper
 * that forwards to the registered PtkInterface. Acquire, Exists and IsInitialized ask for the
 * factory first, so with one installed they do not reach the protocol interface. The factory is
 * shared by the whole process and guarded by a mutex, while a wrapper has its own user handle.
 */
#include "diagnosis/dgn_link.h"

#include <mutex>

#include "foundation/msc_single_instance.h"
#include "link/ptk_interface.h"
#include "link/ptk_link_state.h"
#include "link/ptk_vq4.h"

namespace {

std::mutex g_factoryMutex;
DgnLink::Factory g_factory;

// Returns a copy, so Acquire runs the factory after the mutex is released, and a factory may
// itself call SetFactory without a deadlock.
DgnLink::Factory CurrentFactory() {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    return g_factory;
}

// The protocol interface of the scanner link, held for the life of the exchange.
class PtkDgnLink : public DgnLink {
  public:
    PtkDgnLink() : user_(MscSingleInstance<PtkInterface>::GetUser()) {}

    void LockSystem() override { user_->LockSystem(); }
    void UnlockSystem() override { user_->UnlockSystem(); }
    void StartQueueing() override { user_->StartQueueing(); }
    void StopQueueing() override { user_->StopQueueing(); }
    void SetWaitTime(uint32_t ms) override { user_->SetWaitTime(ms); }
    uint8_t SendMessage(const PtkVQ4OutputMessage& message, uint32_t ackWaitMs) override {
        return user_->SendMessage(&message, ackWaitMs);
    }
    std::unique_ptr<const PtkMessage> WaitForMessage() override {
        return std::unique_ptr<const PtkMessage>(user_->WaitForMessage());
    }
    // release() passes the ownership on to the interface, so the message must not be used here
    // afterwards.
    void HandBackMessage(std::unique_ptr<const PtkMessage> message) override {
        user_->HandBackMessage(message.release());
    }
    void SetWriteDelay(uint32_t ms) override { user_->SetWriteDelay(ms); }
    // A negative setting counts as 0; cast directly, -1 would become 4294967295.
    uint32_t GetDefaultWriteDelay() override {
        const int32_t delay = PtkVQ4::GetSettings().defaultWriteDelay;
        return delay > 0 ? static_cast<uint32_t>(delay) : 0;
    }

  private:
    MscSingleInstance<PtkInterface>::User user_;
};

}  // namespace

std::unique_ptr<DgnLink> DgnLink::Acquire() {
    if (Factory factory = CurrentFactory()) return factory();
    return std::make_unique<PtkDgnLink>();
}

bool DgnLink::Exists() {
    if (CurrentFactory()) return true;
    return MscSingleInstance<PtkInterface>::Exists();
}

bool DgnLink::IsInitialized() {
    if (CurrentFactory()) return true;
    return PtkLinkInitialized();
}

void DgnLink::SetFactory(Factory factory) {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}
