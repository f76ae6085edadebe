/*
 * Turns a Frame into wire bytes, and recognises frames again from a stream fed in one byte at a
 * time. A frame opens with two zeros and closes with three, so Encode puts 0xFF behind each pair
 * of zeros in the data and Push finds the borders by counting zeros. Push collects from the id on;
 * at the third zero Finish checks and unpacks the collected bytes, then the state is reset for the
 * next frame.
 */
#include "emulator/emu_frame.h"

namespace vq4emu {

Bytes Encode(const Frame& f, bool corruptChecksum) {
    Bytes out = {0x00, 0x00, f.id};
    uint8_t flags1 = f.flags1;
    // Bits 0x40 and 0x20 follow ackRequested and extra, whatever flags1 held: 0x01 with both
    // present goes out as 0x61.
    flags1 = static_cast<uint8_t>((flags1 & ~0x60) | (f.ackRequested ? 0x40 : 0) |
                                  (f.extra.empty() ? 0 : 0x20));
    out.push_back(flags1);
    int code = flags1 & 3;
    if (code >= 2) out.push_back(f.flags2);
    if (code == 3) out.push_back(f.flags3);
    if (!f.extra.empty())
        for (size_t i = 0; i < 8; ++i) out.push_back(i < f.extra.size() ? f.extra[i] : 0xFE);
    int zeros = 0;
    for (uint8_t b : f.data) {
        out.push_back(b);
        zeros = (b == 0) ? zeros + 1 : 0;
        if (zeros == 2) {
            out.push_back(0xFF);
            zeros = 0;
        }
    }
    uint8_t sum = 0;
    for (uint8_t b : out) sum ^= b;
    // A zero checksum would merge with the three closing zeros, so 0xFF stands in for it.
    if (sum == 0) sum = 0xFF;
    if (corruptChecksum) sum = static_cast<uint8_t>(sum == 0xFF ? 0x01 : sum + 1);
    out.push_back(sum);
    out.insert(out.end(), {0x00, 0x00, 0x00});
    return out;
}

void Decoder::Reset() {
    frame_.clear();
    zeros_ = 0;
    inFrame_ = false;
    afterStart_ = false;
}

bool Decoder::Push(uint8_t b, Result& result) {
    if (!inFrame_) {
        // Looking for exactly two zeros followed by an id.
        if (b == 0x00) {
            // Counting modulo 3 copes with a closing mark that runs into the next start: five
            // zeros leave 2, and the next byte can be an id.
            zeros_ = (zeros_ + 1) % 3;
            return false;
        }
        if (zeros_ == 2 && b != 0xFF) {
            inFrame_ = true;
            frame_.assign(1, b);
        }
        zeros_ = 0;
        return false;
    }
    if (b == 0x00) {
        if (++zeros_ == 3) {
            Finish(result);
            Reset();
            return true;
        }
        return false;
    }
    if (zeros_ == 2) {
        if (b != 0xFF) {  // broken stuffing: drop the frame
            Reset();
            return false;
        }
        // The 0xFF is kept here because the checksum covers it; Finish drops it from the data.
        frame_.insert(frame_.end(), {0x00, 0x00, 0xFF});
    } else if (zeros_ == 1) {
        frame_.insert(frame_.end(), {0x00, b});
    } else {
        frame_.push_back(b);
    }
    zeros_ = 0;
    return false;
}

void Decoder::Finish(Result& r) {
    r = Result{};
    // frame_ holds id, flags..., data (stuffed), checksum.
    if (frame_.size() < 3) {
        r.tooShort = true;
        return;
    }
    Frame& f = r.frame;
    f.id = frame_[0];
    f.flags1 = frame_[1];
    f.ackRequested = (f.flags1 & 0x40) != 0;
    size_t pos = 2;
    int code = f.flags1 & 3;
    // With code 3 and the extra bytes this is 2 + 1 + 1 + 8 + 1 = 13, the last one for the
    // checksum.
    size_t need = pos + (code >= 2) + (code == 3) + ((f.flags1 & 0x20) ? 8 : 0) + 1;
    if (code == 0 || frame_.size() < need) {
        r.tooShort = true;
        return;
    }
    if (code >= 2) f.flags2 = frame_[pos++];
    if (code == 3) f.flags3 = frame_[pos++];
    if (f.flags1 & 0x20) {
        f.extra.assign(frame_.begin() + static_cast<long>(pos),
                       frame_.begin() + static_cast<long>(pos + 8));
        pos += 8;
    }
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < frame_.size(); ++i) sum ^= frame_[i];
    if (sum == 0) sum = 0xFF;
    r.checksumOk = (sum == frame_.back());
    int zeros = 0;
    for (size_t i = pos; i + 1 < frame_.size(); ++i) {
        uint8_t b = frame_[i];
        if (zeros == 2) {  // the stuffing byte after two zeros
            zeros = 0;
            continue;
        }
        f.data.push_back(b);
        zeros = (b == 0) ? zeros + 1 : 0;
    }
}

}  // namespace vq4emu
