// Arbitrary bytes in arbitrary chunks through the receive path of the scanner link: the byte
// receiver and frame decoder alone, and the whole protocol engine with its acknowledgements,
// error reports, message delivery and status decoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "link/com_serial_itf.h"
#include "link/ptk_message.h"
#include "link/ptk_timing.h"
#include "link/ptk_vq4.h"
#include "link/ptk_vq4_frame.h"
#include "link/ptk_vq4_interface.h"
#include "link/ptk_vq4_status.h"
#include "status/sts_vq4_info.h"

namespace {

// A line that takes every byte and never has input.
class DiscardItf : public ComSerialItf {
  public:
    DiscardItf() : ComSerialItf(64, true, 10) {}
    ~DiscardItf() override { DeleteReadThread(); }
    uint32_t Write(const uint8_t*, uint32_t count) override { return count; }
};

void DropMessage(const PtkMessage* m) {
    delete m;
}
void DropStatus(PtkVQ4Status* s) {
    delete s;
}
void IgnoreError(const MscBase::Error&) {}

struct Rig {
    Rig() {
        ptkTiming().sendPauseMs = 0;
        PtkVQ4::GetSettings().defaultWriteDelay = 0;
        link = std::make_unique<PtkVQ4Interface>(&line, &DropMessage, &IgnoreError, &DropStatus,
                                                 nullptr, nullptr);
    }
    DiscardItf line;
    StsVQ4Info status;
    std::unique_ptr<PtkVQ4Interface> link;
};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    if (size == 0) return 0;
    // The first byte chooses the chunk sizes; the rest is the line.
    uint8_t pattern = data[0];
    const uint8_t* bytes = data + 1;
    size_t n = size - 1;

    PtkVQ4Receiver rx;
    PtkVQ4Frame::Decoded decoded;
    size_t chunk = 1 + (pattern & 0x3F);
    for (size_t i = 0; i < n; i += chunk) {
        size_t len = n - i < chunk ? n - i : chunk;
        rx.Feed(bytes + i, len, [&](const uint8_t* frame, size_t frameSize) {
            Check(frameSize <= PtkVQ4Frame::kMaxFrameSize + 3);
            PtkVQ4Frame::Decode(frame, frameSize, decoded);
            Check(decoded.data.size() <= frameSize);
            Check(decoded.extra.size() == 0 || decoded.extra.size() == 8);
        });
        Check(rx.GetFrame().size() <= PtkVQ4Frame::kMaxFrameSize + 3);
        if (pattern & 0x40) chunk = 1 + (chunk * 7 + bytes[i]) % 97;
    }

    PtkVQ4* engine = rig.link->GetVQ4Protocol();
    chunk = 1 + (pattern >> 2);
    for (size_t i = 0; i < n; i += chunk) {
        size_t len = n - i < chunk ? n - i : chunk;
        try {
            engine->ReceiveBytes(bytes + i, static_cast<uint32_t>(len));
        } catch (...) {
            // The read thread reports such errors and reads on; so do we.
        }
        Check(engine->GetReceiver().GetFrame().size() <= PtkVQ4Frame::kMaxFrameSize + 3);
    }
    engine->ResetReceiver();
    return 0;
}
