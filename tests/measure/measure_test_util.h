#pragma once

// Payload builders, a language file of known texts and the operator program's measurement
// mailbox, shared by the measurement tests.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/emu_frame.h"
#include "foundation/err_handling.h"
#include "foundation/lang_reader.h"
#include "link/com_serial_itf.h"
#include "link/ptk_base.h"
#include "link/ptk_message.h"
#include "link/ptk_vq4_interface.h"
#include "link/ptk_vq4_status.h"
#include "support/wait.h"
#include "vq4/coninterface.h"

namespace measuretest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

// Resolution, first and last index (counted from 1) and the values, each one byte (width 1)
// or a big-endian word: the payload of 0x20 and 0x21.
inline Bytes Values(uint8_t resolution, uint16_t first, uint16_t last,
                    const std::vector<uint16_t>& values, int width = 2) {
    Bytes b{resolution};
    Put16(b, first);
    Put16(b, last);
    for (uint16_t v : values) {
        if (width == 1)
            b.push_back(static_cast<uint8_t>(v));
        else
            Put16(b, v);
    }
    return b;
}

// One row of the motion block: two words and two bytes.
struct MotionRow {
    uint16_t first = 0;
    uint16_t second = 0;
    uint8_t byte1 = 0;
    uint8_t byte2 = 0;
};

// The payload of 0x23: the 8-byte header with the scan counter in bytes 0, 2, 4 and 6 and the
// row indices of motion rows 1 and 2 in bytes 1, 3, 5 and 7, the values, then the motion block
// (none when rows is empty: bit 7 of byte 1 set).
inline Bytes Motion(uint32_t counter, uint16_t row1Index, uint16_t row2Index, const Bytes& values,
                    const std::vector<MotionRow>& rows) {
    const bool none = rows.empty();
    Bytes b = {static_cast<uint8_t>(counter >> 24),
               static_cast<uint8_t>((none ? 0x80 : 0) | ((row1Index >> 4) & 0x3F)),
               static_cast<uint8_t>(counter >> 16),
               static_cast<uint8_t>(row1Index & 0x0F),
               static_cast<uint8_t>(counter >> 8),
               static_cast<uint8_t>((row2Index >> 4) & 0x3F),
               static_cast<uint8_t>(counter),
               static_cast<uint8_t>(row2Index & 0x0F)};
    b.insert(b.end(), values.begin(), values.end());
    for (const MotionRow& r : rows) {
        Put16(b, r.first);
        Put16(b, r.second);
        b.push_back(r.byte1);
        b.push_back(r.byte2);
    }
    return b;
}

// A whole scan of 529 distances of the same radius (even: unmarked), at step 1.
inline Bytes FullScan(uint16_t radius) {
    return Values(1, 1, 529, std::vector<uint16_t>(529, radius));
}

// The language texts the measurement module asks for, with texts the tests can recognise.
inline const char* kLanguageData = R"("ENGLISH" 1 "en_GB"
{ "ERROR_HANDLER_DIALOG" "Error handler"
  "vq-error"   "Scanner error" "" 0
  "vq-warning" "Scanner warning" "" 0
}
{ "ERROR_LIST_DIALOG" "Error list"
  "function"  "function " "" 0
  "number"    ", number " "" 0
  "parameter" ", parameter " "" 0
}
{ "VQ4_ERROR_MESSAGES" "Messages"
  "vq4_error_default" "Unknown message" "" 0
  "err_window_dirty"  "Front window dirty" "" 0
}
{ "MOTION_STATE" "Motion state"
  "00" "Standstill" "" 0
  "03" "Speed range 3" "" 0
}
)";

// Registers a language reader with kLanguageData for the life of the object.
class TestLanguage {
  public:
    TestLanguage();
    ~TestLanguage();

  private:
    std::unique_ptr<LangReader> reader_;
};

// The operator program's measurement callback as its contract describes it: a one-slot mailbox
// of 530 records and 15 motion values behind a pending flag; frames that come while the flag is
// raised are dropped. One mailbox at a time (the callback is a plain function).
class Mailbox {
  public:
    struct Frame {
        std::array<ConPointRecord, 530> points{};
        uint32_t count = 0;
        int32_t start = 0;
        int32_t stop = 0;
        int32_t resolution = 0;
        std::array<uint32_t, 15> motion{};
        uint32_t motionCount = 0;
    };

    Mailbox();
    ~Mailbox();

    // The callback to hand to initCmdProcessMotionDLL.
    static void measure_func(const ConPointRecord* points, uint32_t count, int32_t startIndex,
                             int32_t stopIndex, int32_t resolution, const uint32_t* motionValues,
                             uint32_t motionCount);

    // Waits for a pending frame, takes it and frees the slot (the timer side's part).
    bool Take(Frame& out, std::chrono::milliseconds deadline = vq4test::kWaitDeadline);
    void Clear() { pending_.store(0, std::memory_order_release); }
    int Calls() const { return calls_.load(); }
    int Dropped() const { return dropped_.load(); }

  private:
    static std::atomic<Mailbox*> current_;
    std::atomic<uint8_t> pending_{0};
    Frame frame_;
    std::atomic<int> calls_{0};
    std::atomic<int> dropped_{0};
};

// A serial interface without a line: the test hands the protocol the bytes a scanner would
// send, on its own thread, as the read thread would.
class LoopSerial : public ComSerialItf {
  public:
    LoopSerial() : ComSerialItf(1024, true, 10) {}
    ~LoopSerial() override { DeleteReadThread(); }
    uint32_t Write(const uint8_t*, uint32_t count) override { return count; }
    void Feed(const Bytes& bytes) {
        GetProtocol()->ReceiveBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

// The wire bytes of a frame from the scanner (one flags byte), as the emulator writes them.
inline Bytes Frame(uint8_t id, const Bytes& data) {
    vq4emu::Frame f;
    f.id = id;
    f.data = data;
    return vq4emu::Encode(f);
}

// The link as the library's exports find it: an error handler and a protocol interface on a
// LoopSerial, registered for the life of the object. Messages and statuses that reach the
// interface's own callbacks are counted.
class LinkRig {
  public:
    LinkRig()
        : errors_("measure_errors.log", nullptr),
          link_(&serial_, &OwnMessage, nullptr, &OwnStatus, nullptr, nullptr) {
        ownMessages = 0;
        ownStatuses = 0;
    }
    PtkVQ4Interface& Link() { return link_; }
    ErrHandling& Errors() { return errors_; }
    void Feed(const Bytes& bytes) { serial_.Feed(bytes); }
    void Deliver(uint8_t id, const Bytes& data) {
        link_.DeliverMessage(new PtkVQ4Message(id, data, {}));
    }

    static void OwnMessage(const PtkMessage* m) {
        delete m;
        ++ownMessages;
    }
    static void OwnStatus(PtkVQ4Status* s) {
        delete s;
        ++ownStatuses;
    }
    static inline std::atomic<int> ownMessages{0};
    static inline std::atomic<int> ownStatuses{0};

  private:
    ErrHandling errors_;
    LoopSerial serial_;
    PtkVQ4Interface link_;
};

using vq4test::WaitUntil;

}  // namespace measuretest
