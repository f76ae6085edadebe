#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/vq4_message_ids.h"

class PtkVQ4OutputMessage;

// Byte-level rules of a VQ4 frame: 00 00, id, flags bytes, optional eight extra bytes, the data
// with zero stuffing, an XOR checksum (never 0) and the end mark 00 00 00.
namespace PtkVQ4Frame {

constexpr uint8_t kIdKeepAlive = Vq4MessageId::kKeepAlive;
constexpr uint8_t kIdAck = Vq4MessageId::kAck;
constexpr uint8_t kIdNak = Vq4MessageId::kNak;
// Measurement frames with this id may carry a broken stuffing; they are read to their end mark.
constexpr uint8_t kIdTolerant = Vq4MessageId::kMeasurementWord;

constexpr uint8_t kFlagAckRequested = 0x40;
constexpr uint8_t kFlagExtra = 0x20;
constexpr size_t kExtraSize = 8;
constexpr uint8_t kExtraPadding = 0xFE;

// Largest frame the receiver keeps, marks included. The longest frame the scanner sends (a
// full contour with header and motion block, every pair of zeros stuffed) stays well below;
// anything longer is line noise or a wrong baud rate and is dropped.
constexpr size_t kMaxFrameSize = 2200;

// Appends the complete frame of the message to out.
void Build(const PtkVQ4OutputMessage& message, std::vector<uint8_t>& out);
// The same from its parts (extra: first eight bytes, padded to eight when not empty).
void Build(uint8_t id, const uint8_t* data, size_t dataSize, const uint8_t* extra, size_t extraSize,
           bool ackRequired, std::vector<uint8_t>& out);

enum class Outcome : uint8_t {
    Ignored,        // header-length code 0: no reaction at all
    TooShort,       // header, extra bytes, checksum or end mark missing
    ChecksumError,  // checksum differs
    Valid
};

struct Decoded {
    Outcome outcome = Outcome::Ignored;
    uint8_t id = 0;
    uint8_t flags1 = 0;
    uint8_t flags2 = 0;  // 0 when absent
    uint8_t flags3 = 0;  // 0 when absent
    bool ackRequested = false;
    std::vector<uint8_t> extra;  // eight bytes exactly as on the wire, or none
    std::vector<uint8_t> data;   // without zero stuffing
};

// Decodes one complete frame, start and end marks included. Reuses the vectors of out.
void Decode(const uint8_t* frame, size_t size, Decoded& out);

}  // namespace PtkVQ4Frame

// The byte-wise frame recogniser of the receive path. Bytes may come in chunks of any size;
// its state persists between calls.
class PtkVQ4Receiver {
  public:
    // What one byte did, for the byte log and the tests.
    enum class Event : uint8_t {
        None,
        FrameStart,
        FrameComplete,  // a complete frame waits in the buffer
        FaultyDropped,  // a faulty tolerant frame reached its end mark and was dropped
        StuffingInTolerant,
        FaultInTolerant,
        Abandoned,  // 00 00 x inside a frame
        Overflow    // frame longer than kMaxFrameSize
    };

    PtkVQ4Receiver();

    Event Step(uint8_t b);
    void Reset();

    // The frame after Event::FrameComplete; valid until the next Step.
    const std::vector<uint8_t>& GetFrame() const { return buffer_; }
    uint16_t GetState() const { return state_; }
    uint8_t GetCurrentId() const { return currentId_; }
    bool IsFaultMarked() const { return faultMarker_; }

    // Feeds a chunk, calling sink(frame, size) for every complete frame.
    template <class Sink>
    void Feed(const uint8_t* bytes, size_t n, Sink&& sink) {
        size_t i = 0;
        while (i < n) {
            // Inside a frame each byte up to the next zero is kept as it comes: such a run is
            // copied at once, unless it would make the frame too long, which Step handles.
            if (state_ == 3) {
                const uint8_t* from = bytes + i;
                const void* zero = std::memchr(from, 0, n - i);
                const size_t run = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - from)
                                        : n - i;
                if (run > 0 && buffer_.size() + run <= PtkVQ4Frame::kMaxFrameSize) {
                    buffer_.insert(buffer_.end(), from, from + run);
                    i += run;
                    continue;
                }
            }
            if (Step(bytes[i++]) == Event::FrameComplete) sink(buffer_.data(), buffer_.size());
        }
    }

  private:
    void Append(uint8_t b);

    std::vector<uint8_t> buffer_;
    uint16_t state_ = 0;
    uint8_t currentId_ = 0;
    bool faultMarker_ = false;
    bool overflow_ = false;
};
