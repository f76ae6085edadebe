/*
 * Builds and decodes frames and finds them in a byte stream. Build stuffs the data and adds
 * checksum and marks; Decode takes one complete frame apart again, dropping the stuffing bytes but
 * counting them in the checksum. PtkVQ4Receiver comes before Decode: it keeps its state between
 * bytes, collects a frame with marks and stuffing intact and leaves the checksum to Decode.
 */
#include "link/ptk_vq4_frame.h"

#include "link/ptk_message.h"

namespace PtkVQ4Frame {

// Id 0x41 with data 00 00 05, no extra bytes and no acknowledgement gives 00 00 41 01 00 00 FF 05
// BA 00 00 00, where BA is 41^01^FF^05.
void Build(uint8_t id, const uint8_t* data, size_t dataSize, const uint8_t* extra, size_t extraSize,
           bool ackRequired, std::vector<uint8_t>& out) {
    // out may already hold bytes; the checksum must start at this frame.
    size_t start = out.size();
    // In the worst case every pair of zeros gains one byte, so 100 zero bytes need 50 more.
    out.reserve(start + 4 + kExtraSize + dataSize + dataSize / 2 + 4);
    uint8_t flags = 0x01;
    if (ackRequired) flags |= kFlagAckRequested;
    if (extraSize > 0) flags |= kFlagExtra;
    out.push_back(0x00);
    out.push_back(0x00);
    out.push_back(id);
    out.push_back(flags);
    if (extraSize > 0) {
        // Always writes eight bytes, as Decode expects: three extra bytes get five of padding, and
        // a ninth would be cut off.
        for (size_t i = 0; i < kExtraSize; ++i)
            out.push_back(i < extraSize ? extra[i] : kExtraPadding);
    }
    // After two zero data bytes in a row a 0xFF follows, so that the data can never hold the
    // end mark; the count starts afresh after each inserted byte.
    uint16_t shift = 1;
    for (size_t i = 0; i < dataSize; ++i) {
        uint8_t b = data[i];
        out.push_back(b);
        shift = static_cast<uint16_t>((shift << 8) | b);
        if (shift == 0) {
            out.push_back(0xFF);
            shift = 1;
        }
    }
    uint8_t sum = 0;
    for (size_t i = start; i < out.size(); ++i) sum ^= out[i];
    // A checksum of 0 would run into the end mark, and the receiver would see the frame end one
    // byte early.
    out.push_back(sum == 0 ? 0xFF : sum);
    out.push_back(0x00);
    out.push_back(0x00);
    out.push_back(0x00);
}

void Build(const PtkVQ4OutputMessage& message, std::vector<uint8_t>& out) {
    const auto& data = message.GetData();
    const auto& extra = message.GetExtra();
    Build(message.GetId(), data.data(), data.size(), extra.data(), extra.size(),
          message.IsAckRequired(), out);
}

// out is reused between frames, so old values are cleared first. Even a short frame reports its id
// if it has one, which lets the caller recognise a damaged ACK or NAK.
void Decode(const uint8_t* frame, size_t size, Decoded& out) {
    out.extra.clear();
    out.data.clear();
    out.flags2 = 0;
    out.flags3 = 0;
    out.ackRequested = false;
    // The receiver hands over at least 00 00 id 00 00 00; anything shorter is not a frame.
    if (size < 6) {
        out.outcome = Outcome::TooShort;
        out.id = size > 2 ? frame[2] : 0;
        out.flags1 = 0;
        return;
    }
    out.id = frame[2];
    out.flags1 = frame[3];
    uint8_t code = out.flags1 & 0x03;
    if (code == 0) {
        out.outcome = Outcome::Ignored;
        return;
    }
    out.ackRequested = (out.flags1 & kFlagAckRequested) != 0;
    // Codes 1, 2 and 3 give headers of 4, 5 and 6 bytes. With code 3 and extra bytes the data
    // starts at 14, so at least 18 bytes are needed.
    size_t header = 4 + (code >= 2 ? 1 : 0) + (code == 3 ? 1 : 0);
    bool hasExtra = (out.flags1 & kFlagExtra) != 0;
    size_t dataStart = header + (hasExtra ? kExtraSize : 0);
    // Length first: the flags and extra bytes are read only when the frame holds them.
    if (size < dataStart + 4) {
        out.outcome = Outcome::TooShort;
        return;
    }
    uint8_t sum = out.id ^ out.flags1;
    if (code >= 2) {
        out.flags2 = frame[4];
        sum ^= out.flags2;
    }
    if (code == 3) {
        out.flags3 = frame[5];
        sum ^= out.flags3;
    }
    if (hasExtra) {
        out.extra.assign(frame + header, frame + dataStart);
        for (uint8_t b : out.extra) sum ^= b;
    }
    size_t dataEnd = size - 4;
    out.data.reserve(dataEnd - dataStart);
    uint16_t shift = 1;
    // Mirrors the stuffing in Build: for 00 00 FF 05 shift goes 0x0100, 0x0000, 0x01FF, so FF is
    // dropped and 05 kept. Starting at 1 keeps a single leading zero from counting as a pair.
    for (size_t i = dataStart; i < dataEnd; ++i) {
        uint8_t b = frame[i];
        sum ^= b;
        if (shift == 0)
            shift = 1;  // the stuffing byte
        else
            out.data.push_back(b);
        shift = static_cast<uint16_t>((shift << 8) | b);
    }
    if (sum == 0) sum = 0xFF;
    out.outcome = (sum == frame[dataEnd]) ? Outcome::Valid : Outcome::ChecksumError;
}

}  // namespace PtkVQ4Frame

PtkVQ4Receiver::PtkVQ4Receiver() {
    buffer_.reserve(PtkVQ4Frame::kMaxFrameSize + 3);
}

// The fault marker and the id stay as they are; Step sets both at the next frame start.
void PtkVQ4Receiver::Reset() {
    buffer_.clear();
    state_ = 0;
    overflow_ = false;
}

void PtkVQ4Receiver::Append(uint8_t b) {
    if (buffer_.size() >= PtkVQ4Frame::kMaxFrameSize)
        overflow_ = true;
    else
        buffer_.push_back(b);
}

// States 0 to 2 look for the start mark, 3 is inside a frame, and 4 and 5 hold back one or two
// zeros until the next byte shows what they mean.
PtkVQ4Receiver::Event PtkVQ4Receiver::Step(uint8_t b) {
    Event event = Event::None;
    switch (state_) {
        case 0:
            state_ = (b == 0x00) ? 1 : 0;
            return Event::None;
        case 1:
            state_ = (b == 0x00) ? 2 : 0;
            return Event::None;
        case 2:
            // 00 00 00 and 00 00 FF also occur inside a frame, as end mark and stuffing, so they
            // must not start one when reception begins midway.
            if (b == 0x00 || b == 0xFF) {
                state_ = 0;
                return Event::None;
            }
            faultMarker_ = false;
            overflow_ = false;
            buffer_.clear();
            buffer_.push_back(0x00);
            buffer_.push_back(0x00);
            buffer_.push_back(b);
            currentId_ = b;
            state_ = 3;
            return Event::FrameStart;
        case 3:
            if (b == 0x00) {
                state_ = 4;
            } else {
                Append(b);
            }
            break;
        case 4:
            if (b == 0x00) {
                state_ = 5;
            } else {
                Append(0x00);
                Append(b);
                state_ = 3;
            }
            break;
        case 5:
            if (b == 0x00) {
                Append(0x00);
                Append(0x00);
                Append(0x00);
                state_ = 0;
                // An overlong frame leaves the switch and is dropped below, although its end mark
                // was found.
                if (overflow_) break;
                return faultMarker_ ? Event::FaultyDropped : Event::FrameComplete;
            }
            if (b == 0xFF) {
                Append(0x00);
                Append(0x00);
                Append(0xFF);
                state_ = 3;
                event = (currentId_ == PtkVQ4Frame::kIdTolerant) ? Event::StuffingInTolerant
                                                                 : Event::None;
                break;
            }
            // The frame is followed to its end mark and dropped there, so that its remaining bytes
            // are not taken for a new start.
            if (currentId_ == PtkVQ4Frame::kIdTolerant) {
                faultMarker_ = true;
                Append(0x00);
                Append(0x00);
                Append(b);
                state_ = 3;
                event = Event::FaultInTolerant;
                break;
            }
            state_ = 0;
            return Event::Abandoned;
        default:
            state_ = 0;
            return Event::None;
    }
    if (overflow_) {
        // Too long for any frame of the scanner: drop it and look for the next start mark.
        buffer_.clear();
        overflow_ = false;
        state_ = 0;
        return Event::Overflow;
    }
    return event;
}
