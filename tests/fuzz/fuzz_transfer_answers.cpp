// Fuzz target of the scanner's answers during a configuration transfer: a range read (the
// data messages and the end message with its checksum) and a write with its end, the echo of
// a protected write and the answer to the operator's decision on it. The messages come from
// the input and reach the transfer through the protocol interface's queue, at the moment the
// scanner would send them: after the request that asks for them. Every send is acknowledged or
// refused as the input says. Nothing may crash; failures are the transfer's own exceptions.
//
// Input: operation byte, refusal pattern byte, two range words, then messages as
// [id][length high][length low][data]; the id 0xFF ends the answer to one request and leaves
// the rest for the next one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "authority/ath_vq4_control.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "diagnosis/dgn_access_level.h"
#include "diagnosis/dgn_timing.h"
#include "foundation/ex_base.h"
#include "link/com_serial_itf.h"
#include "link/ptk_message.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "link/ptk_vq4_frame.h"
#include "link/ptk_vq4_interface.h"
#include "link/ptk_vq4_status.h"
#include "status/sts_vq4_info.h"

namespace {

using Layout = VqCfgVQ4ConfigData::MemoryLayout;

constexpr uint8_t kAnswerEnd = 0xFF;
// Below the interface queue's capacity: a full queue drops its oldest message.
constexpr size_t kMaxMessagesPerAnswer = 900;

// The answers still to come, one list of messages per request that expects an answer.
std::deque<std::vector<std::unique_ptr<PtkVQ4Message>>> g_answers;
uint8_t g_refusals = 0;  // bit n: the n-th send of the run is refused
unsigned g_sends = 0;
PtkVQ4Interface* g_link = nullptr;

// The scanner side of the line: acknowledges (or refuses) every frame written to it and,
// after a request that asks for an answer, puts the next answer into the link's queue.
class AnsweringLine : public ComSerialItf {
  public:
    AnsweringLine() : ComSerialItf(64, true, 10) {}
    ~AnsweringLine() override { DeleteReadThread(); }
    uint32_t Write(const uint8_t* bytes, uint32_t count) override {
        PtkVQ4Frame::Decode(bytes, count, frame_);
        const uint8_t id = frame_.id;
        if (id == PtkVQ4Frame::kIdAck || id == PtkVQ4Frame::kIdNak) return count;
        PtkVQ4* engine = g_link->GetVQ4Protocol();
        const bool refused = g_sends < 8 && (g_refusals >> g_sends & 1);
        ++g_sends;
        if (engine->IsWaitingForAck()) engine->AckArrived(!refused);
        if (refused) return count;
        // The read request, the end of a write and the operator's acceptance are answered.
        if ((id == 0x30 || id == 0x33 || id == 0x34) && !g_answers.empty()) {
            for (auto& m : g_answers.front()) g_link->DeliverMessage(m.release());
            g_answers.pop_front();
        }
        return count;
    }

  private:
    PtkVQ4Frame::Decoded frame_;
};

void DropMessage(const PtkMessage* m) {
    delete m;
}
void DropStatus(PtkVQ4Status* s) {
    delete s;
}
void IgnoreError(const MscBase::Error&) {}

struct World {
    World() {
        ptkTiming().sendPauseMs = 0;
        PtkVQ4::GetSettings().defaultWriteDelay = 0;
        dgnTiming().levelPauseMs = 0;
        // A missing answer is a time-out at once: the queue holds all there is.
        auto& t = VqCfgVQ4ConfigData::GetTiming();
        t.answerWaitMs = 0;
        t.longWaitMs = 0;
        t.standardAckWaitMs = 0;
        t.modePauseMs = 0;
        t.acceptPauseMs = 0;
        t.standardPauseMs = 0;
        link = std::make_unique<PtkVQ4Interface>(&line, &DropMessage, &IgnoreError, &DropStatus,
                                                 nullptr, nullptr);
        g_link = link.get();
        image.resize(Layout::kSize);
        for (uint32_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    AnsweringLine line;
    std::unique_ptr<PtkVQ4Interface> link;
    StsVQ4Info status;
    AthVQ4Control control{nullptr, "", false, "", &dgnSendAccessLevel};
    std::vector<uint8_t> image;  // what a write sends
};

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

void ReadAnswers(const uint8_t* data, size_t size) {
    g_answers.clear();
    g_answers.emplace_back();
    size_t at = 0;
    while (at < size) {
        const uint8_t id = data[at++];
        if (id == kAnswerEnd) {
            g_answers.emplace_back();
            continue;
        }
        size_t length = 0;
        if (at + 2 <= size) length = Word(data + at);
        at = std::min(at + 2, size);
        length = std::min(length, size - at);
        if (g_answers.back().size() < kMaxMessagesPerAnswer) {
            g_answers.back().push_back(std::make_unique<PtkVQ4Message>(
                id, std::vector<uint8_t>(data + at, data + at + length), std::vector<uint8_t>{}));
        }
        at += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 6) return 0;
    const uint8_t operation = data[0];
    g_refusals = data[1];
    g_sends = 0;
    const uint16_t first = Word(data + 2) % Layout::kSize;
    const uint16_t last = Word(data + 4) % Layout::kSize;
    ReadAnswers(data + 6, size - 6);
    // Range type 3 (long range) accepts a protected write without an echo; the mode byte
    // decides whether reads switch the write delay off.
    world.status.SetMaxPSFDistance(operation & 0x10 ? 20000 : 5000);
    world.status.DecodeStatus(static_cast<uint8_t>(operation >> 3 & 0x1C), 0, 0);

    VqCfgVQ4ConfigData image;
    try {
        switch (operation & 3) {
            case 0:
                image.ReadAllFromDevice();
                if (image.IsValid() && !Layout().IsValidImage(image.GetBuffer())) std::abort();
                break;
            case 1:
                image.ReadFromDevice(first, last);
                break;
            default: {
                image.StoreBytes(world.image.data(), 0, Layout::kSize);
                image.SetValid();
                const bool whole = (operation & 3) == 2;
                const bool echoed =
                    whole ? image.WriteAllToDevice()
                          : image.WriteToDevice(std::min(first, last), std::max(first, last), true);
                if (echoed != image.IsEchoReceived()) std::abort();
                if (echoed) image.ConfirmEcho(operation & 4);
                break;
            }
        }
    } catch (const EX_Base&) {
        // A refused, missing or broken answer is the transfer's own failure.
    }
    // Whatever was not taken leaves the queue, as after a transfer that gave up.
    g_link->StopQueueing();
    g_answers.clear();
    return 0;
}
