// A line that keeps sending image data can hold neither the read of the configuration nor the
// wait for the echo of a write for ever: both end at their overall deadline with the normal
// failure, and nothing counts as loaded or stored.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include "emulator/config_faults.h"
#include "store_rig.h"

using namespace cfgtest;

namespace {

class TransferDeadlineTest : public StoreRigTest {
  protected:
    // Runs the transfer while the scanner streams data after the request of that id; the
    // transfer's result, or nothing when it has not ended within 30 s.
    std::optional<int> UnderEndlessData(uint8_t requestId, const std::function<int()>& transfer) {
        // The deadline of a test line: the margin alone, not the wire time of 115200 baud.
        VqCfgVQ4ConfigData::GetTiming().deadlineWireFactor = 0;
        VqCfgVQ4ConfigData::GetTiming().deadlineMarginMs = 300;
        vq4emu::EndlessImageData stream(rig->Emulator(), requestId);
        auto done = std::async(std::launch::async, transfer);
        const bool ended = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_GT(stream.Sent(), 0);
        stream.Stop();  // lets a transfer without deadline end too, so the test can go on
        const int result = done.get();
        if (!ended) return std::nullopt;
        return result;
    }
};

TEST_F(TransferDeadlineTest, ReadEndsAtItsDeadline) {
    const std::optional<int> result = UnderEndlessData(0x30, [] { return vqCfgLoad(); });
    ASSERT_TRUE(result.has_value()) << "the read did not end";
    EXPECT_NE(*result, 0);
    EXPECT_EQ(Get("NSK-DATA.NAME"), "VQ4 TEST");
}

TEST_F(TransferDeadlineTest, EchoWaitEndsAtItsDeadline) {
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    const std::optional<int> result = UnderEndlessData(0x33, [] { return vqCfgStore(); });
    ASSERT_TRUE(result.has_value()) << "the wait for the echo did not end";
    EXPECT_NE(*result, 0);
    EXPECT_TRUE(StoreOperator::Get().requests.empty());
    EXPECT_EQ(ScannerWord(0x206), 0);
    EXPECT_EQ(vqCfgDataNotInDevice(), 1);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "1");
}

}  // namespace
