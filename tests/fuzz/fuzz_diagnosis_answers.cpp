// Fuzz target of the scanner's diagnosis answers: the line's bytes go through the receive path
// (receiver, decoder, protocol engine) and the messages it delivers answer one diagnosis read
// (every value and its text form) or the error-list read. Any answer either gives a value, the
// empty text or the read's own exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "authority/ath_interface.h"
#include "authority/ath_vq4_control.h"
#include "diagnosis/dgn_access_level.h"
#include "diagnosis/dgn_link.h"
#include "diagnosis/dgn_timing.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_vq4_error_list.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "diagnosis/err_vq4_error_list_manager.h"
#include "foundation/ex_base.h"
#include "link/com_serial_itf.h"
#include "link/ptk_message.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "link/ptk_vq4_interface.h"
#include "link/ptk_vq4_status.h"
#include "status/sts_vq4_info.h"

namespace {

// What the receive path delivered, oldest first; the diagnosis waits take from here.
std::deque<std::unique_ptr<const PtkMessage>> g_delivered;

// A line that takes every byte (acknowledgements included) and never has input.
class DiscardItf : public ComSerialItf {
  public:
    DiscardItf() : ComSerialItf(64, true, 10) {}
    ~DiscardItf() override { DeleteReadThread(); }
    uint32_t Write(const uint8_t*, uint32_t count) override { return count; }
};

void Deliver(const PtkMessage* m) {
    g_delivered.emplace_back(m);
}
void DropStatus(PtkVQ4Status* s) {
    delete s;
}
void IgnoreError(const MscBase::Error&) {}

// The diagnosis side of the link: every request is delivered; each wait takes the next
// delivered message, or nothing once they are used up (as a time-out).
class DeliveredLink : public DgnLink {
  public:
    void LockSystem() override {}
    void UnlockSystem() override {}
    void StartQueueing() override {}
    void StopQueueing() override {}
    void SetWaitTime(uint32_t) override {}
    uint8_t SendMessage(const PtkVQ4OutputMessage&, uint32_t) override { return 1; }
    std::unique_ptr<const PtkMessage> WaitForMessage() override {
        if (g_delivered.empty()) return nullptr;
        auto m = std::move(g_delivered.front());
        g_delivered.pop_front();
        return m;
    }
    void HandBackMessage(std::unique_ptr<const PtkMessage>) override {}
    void SetWriteDelay(uint32_t) override {}
    uint32_t GetDefaultWriteDelay() override { return 0; }
};

struct World {
    World() {
        ptkTiming().sendPauseMs = 0;
        PtkVQ4::GetSettings().defaultWriteDelay = 0;
        DgnTiming& t = dgnTiming();
        t.configSwitchPauseMs = 0;
        t.standardConfigPauseMs = 0;
        t.restartPollMs = 0;
        t.restartDropPolls = 2;
        t.restartReturnPolls = 2;
        t.levelPauseMs = 0;
        link = std::make_unique<PtkVQ4Interface>(&line, &Deliver, &IgnoreError, &DropStatus,
                                                 nullptr, nullptr);
        DgnLink::SetFactory([] { return std::make_unique<DeliveredLink>(); });
        control.SetCurrentLevel(1);
        texts.AddText(2, 5, "vq4_err_f2_n5");
    }
    DiscardItf line;
    std::unique_ptr<PtkVQ4Interface> link;
    StsVQ4Info status;
    AthVQ4Interface authority;
    AthVQ4Control control{nullptr, "", false, "", &dgnSendAccessLevel};
    DgnVQ4Diagnosis diagnosis;
    DgnVQ4Manager manager;
    ErrVQ4ErrorListManager texts{""};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 2) return 0;
    // The first byte chooses the read, the second its element; the rest is the line.
    const uint8_t choice = data[0];
    const uint8_t element = data[1];
    g_delivered.clear();
    PtkVQ4* engine = world.link->GetVQ4Protocol();
    try {
        engine->ReceiveBytes(data + 2, static_cast<uint32_t>(size - 2));
    } catch (...) {
        // The read thread reports such errors and reads on; so do we.
    }
    engine->ResetReceiver();

    const auto& values = world.manager.GetValues();
    const size_t pick = choice % (values.size() + 1);
    try {
        if (pick < values.size()) {
            const auto& entry = *std::next(values.begin(), static_cast<std::ptrdiff_t>(pick));
            const uint16_t count = entry.GetNumberOfElements();
            const uint16_t at = count == 0 ? 0 : static_cast<uint16_t>(1 + element % count);
            (void)world.manager.ReadValue(entry.GetID(), at);
        } else {
            DgnVQ4ErrorList list;
            list.SetWithTimestamp(element & 1);
            (void)list.ReadFromDevice();
            std::ostringstream text;
            list.WriteToStream(text);
        }
    } catch (const EX_Base&) {
        // A refused or missing answer is the read's own failure.
    }
    g_delivered.clear();
    return 0;
}
