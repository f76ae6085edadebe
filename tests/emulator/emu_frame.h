#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The scanner's side of the VQ4 frame format, written apart from the library's own code so
// that the tests compare two readings of the format rather than one with itself.
namespace vq4emu {

using Bytes = std::vector<uint8_t>;

// One frame as the scanner sends it or receives it.
struct Frame {
    uint8_t id = 0;
    uint8_t flags1 = 0x01;  // header-length code in bits 0-1, mode in bits 2-4
    uint8_t flags2 = 0;     // sent when the header-length code is 2 or 3
    uint8_t flags3 = 0;     // sent when the header-length code is 3
    Bytes extra;            // sent as eight bytes (0xFE padding) when not empty
    Bytes data;             // without zero stuffing
    bool ackRequested = false;
};

// The wire bytes of a frame. corruptChecksum adds one to the checksum (never giving 0).
Bytes Encode(const Frame& frame, bool corruptChecksum = false);

// Frame recogniser for the bytes the PC sends; complete frames come out decoded.
class Decoder {
  public:
    struct Result {
        Frame frame;
        bool checksumOk = false;
        bool tooShort = false;
    };

    // Feeds one byte; true when a complete frame is in result.
    bool Push(uint8_t b, Result& result);
    void Reset();

  private:
    void Finish(Result& result);

    Bytes frame_;  // from the id to the checksum, zero stuffing kept
    int zeros_ = 0;
    bool inFrame_ = false;
    bool afterStart_ = false;
};

}  // namespace vq4emu
