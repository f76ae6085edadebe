/*
 * Pins down a ring of fixed capacity: entries leave in the order they came, and a put into a full
 * ring succeeds by dropping the oldest one.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "link/msc_ring.h"

namespace {

TEST(MscRingTest, FullRingLosesTheOldestEntry) {
    MscRing<char> ring(3);
    EXPECT_EQ(ring.Size(), 0);
    for (char c : {'a', 'b', 'c'}) ring.Put(c);
    EXPECT_EQ(ring.Size(), 3);
    ring.Put('d');
    EXPECT_EQ(ring.Size(), 3);
    EXPECT_EQ(ring.Get(), 'b');
    EXPECT_EQ(ring.Get(), 'c');
    EXPECT_EQ(ring.Get(), 'd');
    EXPECT_EQ(ring.Size(), 0);
    try {
        ring.Get();
        FAIL() << "an empty ring returned an entry";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no new contents in ring");
    }
}

TEST(MscRingTest, OverwritingHandsTheLostEntryBack) {
    MscRing<int> ring(2);
    int lost = 0;
    EXPECT_FALSE(ring.PutOverwriting(1, lost));
    EXPECT_FALSE(ring.PutOverwriting(2, lost));
    // The third entry finds both places taken, so 1 is pushed out into lost and the call returns
    // true; the two before it displaced nothing.
    EXPECT_TRUE(ring.PutOverwriting(3, lost));
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ring.Get(), 2);
    EXPECT_EQ(ring.Get(), 3);
}

TEST(MscRingTest, SizeFollowsWrappingAndClearEmpties) {
    MscRing<int> ring(4);
    // Twenty entries pass through four places, so the ring wraps several times while its size must
    // still count only what is waiting.
    for (int round = 0; round < 10; ++round) {
        ring.Put(round);
        ring.Put(round + 100);
        EXPECT_EQ(ring.Size(), 2);
        EXPECT_EQ(ring.Get(), round);
        EXPECT_EQ(ring.Size(), 1);
        EXPECT_EQ(ring.Get(), round + 100);
    }
    for (int i = 0; i < 4; ++i) ring.Put(i);
    EXPECT_EQ(ring.Size(), 4);
    ring.Clear();
    EXPECT_EQ(ring.Size(), 0);
    EXPECT_THROW(ring.Get(), std::runtime_error);
}

}  // namespace
