// What the emulated scanner does with a protected write whose echo waits for the PC's answer
// when the PC reads first. The tests of a broken transfer stand on the scanner that keeps it:
// there only the library's refusal before its read keeps the read's acceptance from storing a
// write nobody confirmed. The handlers are called here as the emulator's worker calls them, with
// a responder that sends nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>

#include "emulator/config_handler.h"
#include "emulator/scanner_emulator.h"

namespace {

using vq4emu::Bytes;
using vq4emu::ConfigHandler;
using HeldWriteAtRead = ConfigHandler::HeldWriteAtRead;

constexpr uint8_t kRead = 0x30;
constexpr uint8_t kProtectedData = 0x32;
constexpr uint8_t kEnd = 0x33;
constexpr uint8_t kAccept = 0x34;
constexpr uint8_t kRefuse = 0x35;
constexpr uint16_t kChanged = 0x280;  // in the protected part: the write is echoed

struct HeldCase {
    const char* name;
    std::optional<HeldWriteAtRead> mode;  // none: the emulator's default
    uint8_t answer;                       // the PC's answer after its read
    bool stored;
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.name;
}

class HeldWriteTest : public testing::TestWithParam<HeldCase> {
  protected:
    void Deliver(uint8_t id, const Bytes& data = {}) {
        vq4emu::Request request;
        request.frame.id = id;
        request.frame.data = data;
        request.time = std::chrono::steady_clock::now();
        vq4emu::Responder nobody(emu_, true);
        const vq4emu::Handler handler = emu_.GetHandler(id);
        ASSERT_TRUE(handler) << int(id);
        handler(request, nobody);
    }

    vq4emu::ScannerEmulator emu_;  // never started: nothing goes over a line
    ConfigHandler config_{emu_};
};

TEST_P(HeldWriteTest, AReadBeforeThePcsAnswerKeepsOrDropsTheEchoedWrite) {
    const HeldCase& c = GetParam();
    const Bytes before = ConfigHandler::ConsistentImage(7);
    config_.SetImage(before);
    if (c.mode) config_.SetHeldWriteAtRead(*c.mode);

    Bytes written = before;
    written[kChanged] ^= 0xFF;
    const uint16_t crc = ConfigHandler::Crc(written.data(), written.size());
    Deliver(kProtectedData, {kChanged >> 8, kChanged & 0xFF, 0, written[kChanged]});
    Deliver(kEnd, {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
    Deliver(kRead, {0x00, 0x00, 0x40, 0x00});
    Deliver(c.answer);

    ConfigHandler::MakeConsistent(written);  // the scanner renews its CRC over what it takes
    EXPECT_EQ(config_.StoreCount(), c.stored ? 1 : 0);
    EXPECT_EQ(config_.DiscardCount(), c.stored ? 0 : 1);
    EXPECT_EQ(config_.Image(), c.stored ? written : before);
}

INSTANTIATE_TEST_SUITE_P(
    Scanners, HeldWriteTest,
    testing::Values(
        // By default the write waits on across the read, and the read's acceptance stores it.
        HeldCase{"KeptByDefaultAndStoredByTheAcceptance", std::nullopt, kAccept, true},
        HeldCase{"KeptByDefaultAndDroppedByTheRefusal", std::nullopt, kRefuse, false},
        // A scanner that ends the echo's window at a read: its acceptance accepts the read alone.
        HeldCase{"DroppedByTheRead", HeldWriteAtRead::Dropped, kAccept, false}),
    [](const testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

}  // namespace
