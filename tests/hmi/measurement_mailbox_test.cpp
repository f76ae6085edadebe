// The measurement mailbox: what a posted frame holds after sanitising, the newest frame winning
// over frames not yet taken, and a reader alongside the writer that only ever sees whole frames.

#include "app/measurement_mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using vq4hmi::kMeasureSlots;
using vq4hmi::kMotionValues;
using vq4hmi::MeasurementFrame;
using vq4hmi::MeasurementMailbox;

namespace {

// Packed records cannot bind to the references the checks take: they are compared unpacked.
struct Point {
    double radius, angle;
    int flags;
};
// Copies the three fields by value into an ordinary struct, whose members the checks can then bind
// to.
Point unpacked(const ConPointRecord& r) {
    return {r.radius, r.angle, r.flags};
}

// Point i of frame `tag` carries both, so a slot shows which frame and which place it came from.
std::vector<ConPointRecord> points(std::size_t n, double tag) {
    // Point 8 of points(n, 4000.0) is {4000, 8, 1}: the radius names the frame, the angle the
    // place, and the flags run through 0 to 6.
    std::vector<ConPointRecord> p(n);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = {tag, static_cast<double>(i), static_cast<std::uint8_t>(i % 7)};
    return p;
}

// Value i is tag + i, so motion(40, 100) runs from 100 to 139.
std::vector<std::uint32_t> motion(std::size_t n, std::uint32_t tag) {
    std::vector<std::uint32_t> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = tag + static_cast<std::uint32_t>(i);
    return m;
}

TEST(MeasurementMailboxTest, PostHoldsCountsIndicesAndMotionValuesWithinTheirSlots) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // The fields up to motionCount are what is posted, the rest what the frame must hold
    // afterwards.
    struct Case {
        std::string name;
        bool nullPoints;
        std::uint32_t count;
        std::int32_t start, stop;
        bool nullMotion;
        std::uint32_t motionCount;
        std::uint32_t number;
        std::int32_t wantStart, wantStop;
        std::uint32_t motionAvailable;
    };
    // Limits are tried one step beyond as well as far off: a start of 530 becomes 529, and the
    // smallest and largest 32-bit numbers become 0 and 529. A null point array sets the count to 0
    // but leaves the indices as given.
    const Case cases[] = {
        {"whole scan", false, 529, 0, 528, false, 15, 529, 0, 528, 15},
        {"all slots", false, 530, 3, 529, false, 5, 530, 3, 529, 5},
        {"more points than slots", false, 600, 0, 528, false, 15, 530, 0, 528, 15},
        {"null points with a count", true, 100, 0, 99, false, 15, 0, 0, 99, 15},
        {"no points", false, 0, 0, 0, false, 15, 0, 0, 0, 15},
        {"start below, stop beyond", false, 10, -5, 600, false, 15, 10, 0, 529, 15},
        {"start one beyond, stop below", false, 10, 530, -1, false, 15, 10, 529, 0, 15},
        {"extreme indices", false, 10, kMin, kMax, false, 15, 10, 0, 529, 15},
        {"more motion values than slots", false, 10, 0, 9, false, 40, 10, 0, 9, 40},
        {"some motion values", false, 10, 0, 9, false, 7, 10, 0, 9, 7},
        {"no motion values", false, 10, 0, 9, false, 0, 10, 0, 9, 0},
        {"null motion values with a count", false, 10, 0, 9, true, 7, 10, 0, 9, 0},
    };
    // Long enough for the largest counts in the table, 600 points and 40 motion values, so no case
    // announces more than its array holds.
    const auto input = points(600, 4000.0);
    const auto values = motion(40, 100);
    // Radius 9999 and motion values from 900 up do not occur in the input, so anything left over
    // is recognised by its value.
    const auto stale = points(kMeasureSlots, 9999.0);
    const auto staleMotion = motion(kMotionValues, 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeasurementMailbox box;
        MeasurementFrame frame;
        // A full frame first: what the case leaves out must not show through from it.
        box.post(stale.data(), kMeasureSlots, 0, 529, 1, staleMotion.data(), kMotionValues);
        // The old frame now fills both the mailbox and the local frame. The next take has to
        // overwrite all the point slots, including those for which no point was posted.
        ASSERT_TRUE(box.take(frame));
        box.post(c.nullPoints ? nullptr : input.data(), c.count, c.start, c.stop, 3,
                 c.nullMotion ? nullptr : values.data(), c.motionCount);
        ASSERT_TRUE(box.take(frame));
        EXPECT_EQ(c.number, frame.measure_number);
        EXPECT_EQ(c.wantStart, frame.measure_start_index);
        EXPECT_EQ(c.wantStop, frame.measure_stop_index);
        EXPECT_EQ(3, frame.measure_resolution);
        for (std::uint32_t i = 0; i < kMeasureSlots; ++i) {
            const Point got = unpacked(frame.measure_area_array[i]);
            // Slots behind the count must be zero, not the old 9999: with 10 points these are
            // slots 10 to 529.
            const Point want = i < c.number ? unpacked(input[i]) : Point{};
            ASSERT_EQ(want.radius, got.radius) << "slot " << i;
            ASSERT_EQ(want.angle, got.angle) << "slot " << i;
            ASSERT_EQ(want.flags, got.flags) << "slot " << i;
        }
        // The count is kept as given; the values beyond the array are not. A frame without
        // values leaves those of the frame before.
        EXPECT_EQ(c.motionAvailable, frame.motion_value_available);
        for (std::uint32_t i = 0; i < kMotionValues; ++i) {
            // With 7 values, slots 0 to 6 read 100 to 106 and the slots from 7 on still read 907
            // and up from the frame before. With none, the whole array is the old one.
            const std::uint32_t want = c.motionAvailable == 0  ? staleMotion[i]
                                       : i < c.motionAvailable ? values[i]
                                                               : staleMotion[i];
            EXPECT_EQ(want, frame.motion_value_array[i]) << "motion value " << i;
        }
    }
}

TEST(MeasurementMailboxTest, TheNewestFrameWinsAndTheFramesItReplacedCountAsSuperseded) {
    MeasurementMailbox box;
    MeasurementFrame frame;
    for (int tag = 1; tag <= 3; ++tag) {
        const auto p = points(529, tag);
        const auto m = motion(15, static_cast<std::uint32_t>(tag));
        // The tag also goes into start index and resolution, so each part of the taken frame names
        // the frame it came from.
        box.post(p.data(), 529, tag, 528, tag, m.data(), 15);
    }
    EXPECT_EQ(3u, box.frameCount());
    // Frames 1 and 2 were still waiting when the next one came; frame 3 has not been replaced.
    EXPECT_EQ(2u, box.supersededCount());
    ASSERT_TRUE(box.take(frame));
    EXPECT_EQ(3, frame.measure_resolution);
    EXPECT_EQ(3, frame.measure_start_index);
    EXPECT_EQ(3.0, unpacked(frame.measure_area_array[0]).radius);
    EXPECT_EQ(3.0, unpacked(frame.measure_area_array[528]).radius);
    EXPECT_EQ(3u, frame.motion_value_array[0]);
    // A frame taken is not superseded by the next one.
    const auto p = points(10, 4);
    // The mailbox is empty at this point, so the post raises the frame count to 4 and leaves the
    // superseded count at 2.
    box.post(p.data(), 10, 0, 9, 4, nullptr, 0);
    EXPECT_EQ(4u, box.frameCount());
    EXPECT_EQ(2u, box.supersededCount());
    ASSERT_TRUE(box.take(frame));
    EXPECT_EQ(4, frame.measure_resolution);
    EXPECT_EQ(10u, frame.measure_number);
}

TEST(MeasurementMailboxTest, TakeAnswersFalseAndLeavesTheFrameAloneWithoutANewFrame) {
    MeasurementMailbox box;
    MeasurementFrame frame;
    // A value that no post here uses. If take() wrote to the frame and still answered false, the
    // -7 would be gone.
    frame.measure_resolution = -7;
    EXPECT_FALSE(box.take(frame)) << "nothing posted yet";
    EXPECT_EQ(-7, frame.measure_resolution);
    const auto p = points(5, 1);
    box.post(p.data(), 5, 0, 4, 1, nullptr, 0);
    ASSERT_TRUE(box.take(frame));
    frame.measure_resolution = -7;
    EXPECT_FALSE(box.take(frame)) << "the one frame was taken already";
    EXPECT_EQ(-7, frame.measure_resolution);
    // A discarded frame is not handed out and was not replaced by a newer one.
    box.post(p.data(), 5, 0, 4, 2, nullptr, 0);
    box.discard();
    EXPECT_FALSE(box.take(frame)) << "the frame was discarded";
    // The discarded frame counts as posted but not as superseded, so posted frames are not simply
    // the sum of taken and superseded ones once discard() is used.
    EXPECT_EQ(2u, box.frameCount());
    EXPECT_EQ(0u, box.supersededCount());
    box.post(p.data(), 5, 0, 4, 3, nullptr, 0);
    ASSERT_TRUE(box.take(frame));
    EXPECT_EQ(3, frame.measure_resolution);
}

TEST(MeasurementMailboxTest, AReaderBesideTheWriterTakesWholeFramesInOrderAndEndsOnTheLast) {
    constexpr int kFrames = 3000;
    MeasurementMailbox box;
    std::atomic<bool> writerDone{false};
    // Frame k: every point, every motion value, the resolution and the start index carry k.
    std::thread writer([&] {
        std::vector<ConPointRecord> p(kMeasureSlots);
        std::uint32_t m[kMotionValues];
        for (int k = 1; k <= kFrames; ++k) {
            for (auto& r : p) r = {static_cast<double>(k), static_cast<double>(k), 1};
            for (auto& v : m) v = static_cast<std::uint32_t>(k);
            // The start index is held within the slots, so it carries k modulo 530: frame 3000 has
            // the start index 350. The resolution carries k itself.
            box.post(p.data(), kMeasureSlots, k % kMeasureSlots, kMeasureSlots - 1, k, m,
                     kMotionValues);
        }
        // Release here and acquire in the reader's loop make the posts visible to the reader once
        // it sees the flag set.
        writerDone.store(true, std::memory_order_release);
    });
    MeasurementFrame frame;
    int last = 0;
    std::uint64_t taken = 0;
    // A fatal assertion in a lambda leaves only the lambda, so the caller has to ask
    // HasFatalFailure() afterwards.
    const auto check = [&] {
        const int k = frame.measure_resolution;
        // Gaps are allowed, since frames may be replaced before they are taken; the same frame
        // twice or an older one is not.
        ASSERT_GT(k, last) << "frames taken out of order";
        ASSERT_LE(k, kFrames);
        ASSERT_EQ(kMeasureSlots, static_cast<int>(frame.measure_number));
        ASSERT_EQ(k % kMeasureSlots, frame.measure_start_index) << "torn frame " << k;
        for (int i = 0; i < kMeasureSlots; ++i) {
            const Point got = unpacked(frame.measure_area_array[i]);
            ASSERT_EQ(k, got.radius) << "torn frame, slot " << i;
            ASSERT_EQ(k, got.angle) << "torn frame, slot " << i;
        }
        for (std::uint32_t v : frame.motion_value_array)
            ASSERT_EQ(static_cast<std::uint32_t>(k), v) << "torn frame " << k;
        last = k;
        ++taken;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!writerDone.load(std::memory_order_acquire)) {
        if (box.take(frame)) {
            check();
            // Leaves the loop and not the test: the writer still has to be joined, because
            // destroying a joinable std::thread ends the program.
            if (HasFatalFailure()) break;
        } else {
            std::this_thread::yield();
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the writer did not finish";
            break;
        }
    }
    writer.join();
    ASSERT_FALSE(HasFatalFailure());
    // The writer may have posted its last frame after the reader's last take. With the thread
    // joined no further post can come, so a single take must bring frame 3000.
    if (last != kFrames) {
        ASSERT_TRUE(box.take(frame)) << "the last frame was not left for the reader";
        check();
    }
    EXPECT_EQ(kFrames, last);
    EXPECT_FALSE(box.take(frame));
    EXPECT_EQ(static_cast<std::uint64_t>(kFrames), box.frameCount());
    // Every frame was either taken or replaced before it could be.
    EXPECT_EQ(static_cast<std::uint64_t>(kFrames), taken + box.supersededCount());
}

}  // namespace
