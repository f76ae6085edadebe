// Measurement reading on and off: a frame the library delivers while the reading is being
// stopped never stays in the mailbox.

#include <vector>

#include "app/reading.h"
#include "hmi_test_support.h"
#include "measure_page_peer.h"

using namespace hmitest;

TEST_F(HmiTest, AFrameDeliveredWhileTheReadingStopsIsNotLeftInTheMailbox) {
    int starts = 0;
    int stops = 0;
    hmiLibrary().link.startMeasurement = [&] { return ++starts, 0; };
    // The library's receiving thread hands over one more frame before the stop takes hold.
    hmiLibrary().link.stopMeasurement = [&] {
        ++stops;
        std::vector<ConPointRecord> points(529, ConPointRecord{2000.0, 0.0, 0});
        const std::uint32_t motion[15] = {};
        measure_func(points.data(), 529, 0, 528, 1, motion, 15);
        return 0;
    };

    ASSERT_EQ(0, startReading());
    ASSERT_EQ(0, stopReading());

    EXPECT_EQ(1, starts);
    EXPECT_EQ(1, stops);
    EXPECT_FALSE(frameWaiting());
    EXPECT_EQ(0u, measurePeer().measure_frame.measure_number);
}
