/*
 * Checks the link's frame format in both directions: messages are built into wire bytes, and wire
 * bytes go through a receiver that finds frame boundaries before Decode judges the content.
 * BuildFrame and the two Receive helpers carry most tests, which compare exact bytes, decoded
 * fields or the outcome. The receiver keeps its state between calls, so a frame may be split over
 * chunks, and tests that reuse one also show that it recovers after bad input. A few tests step
 * byte by byte to see the receiver's events, and the last one checks how status bytes map to flags
 * and fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "link/ptk_message.h"
#include "link/ptk_vq4_frame.h"
#include "link/ptk_vq4_status.h"

namespace {
using Bytes = std::vector<uint8_t>;
using PtkVQ4Frame::Outcome;

// Gives the complete wire image: two zeros, id, flags, the eight extra bytes if there are some,
// the stuffed data, the checksum and three zeros. The tests' offsets of 4 from either end rest on
// this layout.
Bytes BuildFrame(uint8_t id, const Bytes& data, const Bytes& extra, bool ack) {
    PtkVQ4OutputMessage m(id, data, extra, ack ? 1 : 0);
    Bytes out;
    PtkVQ4Frame::Build(m, out);
    return out;
}

// Feeds bytes in chunks of the given size and collects every decoded complete frame.
std::vector<PtkVQ4Frame::Decoded> Receive(PtkVQ4Receiver& rx, const Bytes& bytes,
                                          size_t chunk = 0) {
    // The caller's receiver is not reset here, so an unfinished frame from one call goes on in the
    // next.
    std::vector<PtkVQ4Frame::Decoded> frames;
    // Chunk 0 means the whole input in one call. The step must not be 0, or the loop below would
    // not advance.
    if (chunk == 0) chunk = bytes.size() ? bytes.size() : 1;
    for (size_t i = 0; i < bytes.size(); i += chunk) {
        size_t n = std::min(chunk, bytes.size() - i);
        rx.Feed(bytes.data() + i, n, [&](const uint8_t* f, size_t s) {
            // An entry is added whatever Decode answers, so the size of the result counts
            // completed frames, also ignored, short or wrong ones. Frames the receiver itself
            // drops never get here.
            frames.emplace_back();
            PtkVQ4Frame::Decode(f, s, frames.back());
        });
    }
    return frames;
}

// A new receiver for each call, so nothing from an earlier input can influence the result.
std::vector<PtkVQ4Frame::Decoded> Receive(const Bytes& bytes, size_t chunk = 0) {
    PtkVQ4Receiver rx;
    return Receive(rx, bytes, chunk);
}

// The checksum is the exclusive or of the bytes after the start mark: 0x16 ^ 0x01 = 0x17, and with
// the acknowledgement bit 0x11 ^ 0x41 = 0x50.
TEST(PtkVQ4FrameTest, ProtocolFramesOfThePcAreByteExact) {
    EXPECT_EQ(BuildFrame(0x16, {}, {}, false), (Bytes{0, 0, 0x16, 0x01, 0x17, 0, 0, 0}));
    EXPECT_EQ(BuildFrame(0x17, {}, {}, false), (Bytes{0, 0, 0x17, 0x01, 0x16, 0, 0, 0}));
    // Asking for an acknowledgement sets bit 6 and enters the checksum.
    EXPECT_EQ(BuildFrame(0x11, {}, {}, true), (Bytes{0, 0, 0x11, 0x41, 0x50, 0, 0, 0}));
}

TEST(PtkVQ4FrameTest, KeepAliveOfTheScannerIsValid) {
    auto frames = Receive({0, 0, 0x14, 0x01, 0x15, 0, 0, 0});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].outcome, Outcome::Valid);
    EXPECT_EQ(frames[0].id, 0x14);
    EXPECT_TRUE(frames[0].data.empty());
    EXPECT_TRUE(frames[0].extra.empty());
}

// One data run and its stuffed form: a 0xFF follows each pair of zeros, so that data can never
// show the three zeros of the end mark.
struct StuffingCase {
    Bytes data;
    Bytes wire;  // the data run as it goes on the line
};

TEST(PtkVQ4FrameTest, ZeroStuffingOnTheWireAndBack) {
    // Counting restarts after a stuffed byte, so four zeros become 0 0 FF 0 0 FF. A pair at the
    // very end is stuffed too, and a real 0xFF after a pair stays as a second one, since the
    // receiver takes out only the first.
    const StuffingCase cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0xFF, 0, 0, 0xFF}},
        {{0, 0, 0}, {0, 0, 0xFF, 0}},
        {{0, 0, 0xFF}, {0, 0, 0xFF, 0xFF}},
        {{0, 0}, {0, 0, 0xFF}},
        {{0, 5, 0}, {0, 5, 0}},
        {{7, 0, 0, 9, 0, 0}, {7, 0, 0, 0xFF, 9, 0, 0, 0xFF}},
    };
    for (const auto& c : cases) {
        Bytes frame = BuildFrame(0x31, c.data, {}, false);
        // Cuts off start mark, id and flags in front, and checksum and end mark behind. This fits
        // only because these frames have no extra bytes and a single flags byte.
        Bytes run(frame.begin() + 4, frame.end() - 4);
        EXPECT_EQ(run, c.wire);
        auto frames = Receive(frame);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].outcome, Outcome::Valid);
        EXPECT_EQ(frames[0].data, c.data);
    }
}

// Eight bytes are two for the start mark, one each for id, flags and checksum, and three for the
// end mark. A checksum of 0 would run into the zeros of the end mark, hence the 0xFF in its place.
TEST(PtkVQ4FrameTest, EmptyMessageGivesEightBytesAndZeroChecksumIsSentAsFF) {
    Bytes f = BuildFrame(0x30, {}, {}, false);
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[4], 0x30 ^ 0x01);
    // id 0x01 with flags 0x01 sums to 0: carried as 0xFF and accepted by the receiver.
    Bytes z = BuildFrame(0x01, {}, {}, false);
    EXPECT_EQ(z, (Bytes{0, 0, 0x01, 0x01, 0xFF, 0, 0, 0}));
    auto frames = Receive(z);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].outcome, Outcome::Valid);
    // A received 0xFF also matches a computed 0xFF.
    frames = Receive({0, 0, 0xFE, 0x01, 0xFF, 0, 0, 0});
    // Here 0xFE ^ 0x01 really gives 0xFF, so the receiver must accept that value for two different
    // sums.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].outcome, Outcome::Valid);
}

TEST(PtkVQ4FrameTest, ExtraBytesArePaddedToEightAndCutAtEight) {
    Bytes f = BuildFrame(0x15, {0x00, 0x03}, {1, 2, 3}, true);
    // Bit 0x20 announces the extra bytes, which stand before the data. The receiver hands them out
    // with their padding, so the original length of three is lost.
    EXPECT_EQ(f[3], 0x01 | 0x40 | 0x20);
    EXPECT_EQ(Bytes(f.begin() + 4, f.begin() + 12), (Bytes{1, 2, 3, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}));
    auto frames = Receive(f);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].outcome, Outcome::Valid);
    EXPECT_TRUE(frames[0].ackRequested);
    EXPECT_EQ(frames[0].extra, (Bytes{1, 2, 3, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}));
    EXPECT_EQ(frames[0].data, (Bytes{0x00, 0x03}));

    PtkVQ4OutputMessage ten(0x15, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0);
    // The cut happens in the message itself, before a frame is built. Without data the frame is
    // then 4 + 8 + 4 = 16 bytes.
    EXPECT_EQ(ten.GetExtra(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    Bytes g;
    PtkVQ4Frame::Build(ten, g);
    EXPECT_EQ(g.size(), 4u + 8u + 4u);
}

TEST(PtkVQ4FrameTest, HeaderLengthCodesAndIgnoredCodeZero) {
    // Code 3: second and third flags bytes, counted in the checksum.
    Bytes f3 = {0, 0, 0x20, 0x07, 0x41, 0x0A, 0x33};
    // The low two bits of the first flags byte hold the length code: 0x07 gives 3, 0x04 gives 0.
    // The sum here is 0x5F, so it needs no replacement by 0xFF.
    uint8_t sum = 0x20 ^ 0x07 ^ 0x41 ^ 0x0A ^ 0x33;
    f3.push_back(sum);
    f3.insert(f3.end(), {0, 0, 0});
    auto frames = Receive(f3);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].outcome, Outcome::Valid);
    EXPECT_EQ(frames[0].flags2, 0x41);
    EXPECT_EQ(frames[0].flags3, 0x0A);
    EXPECT_EQ(frames[0].data, (Bytes{0x33}));

    // Code 0 is dropped without looking further, even with a right checksum.
    frames = Receive({0, 0, 0x20, 0x04, 0x24, 0, 0, 0});
    // The receiver completes this frame like another; it is Decode that ignores it, so one entry
    // is still expected.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].outcome, Outcome::Ignored);
}

// In the first frame 0x21 promises eight extra bytes but only two come before the end mark. In the
// last one the length is right, but 0x16 ^ 0x01 is 0x17 and not 0x18.
TEST(PtkVQ4FrameTest, ShortFramesAreRecognisedBeforeAnythingIsRead) {
    // Extra bytes announced but missing, and a frame without checksum.
    EXPECT_EQ(Receive({0, 0, 0x31, 0x21, 5, 6, 0, 0, 0})[0].outcome, Outcome::TooShort);
    EXPECT_EQ(Receive({0, 0, 0x31, 0x03, 0, 0, 0})[0].outcome, Outcome::TooShort);
    auto frames = Receive({0, 0, 0x16, 0x01, 0x18, 0, 0, 0});
    EXPECT_EQ(frames[0].outcome, Outcome::ChecksumError);
}

// Zeros are counted in groups of three: five are an end mark and then a start mark, while four
// leave a single zero over, which starts nothing. Only the number of completed frames is compared.
TEST(PtkVQ4FrameTest, StartMarkNeedsExactlyTwoZerosAfterTheLastGroupOfThree) {
    const Bytes tail = {0x14, 0x01, 0x15, 0, 0, 0};
    struct Case {
        Bytes prefix;
        size_t frames;
    } cases[] = {
        {{0, 0}, 1}, {{0, 0, 0, 0, 0}, 1}, {{0, 0, 0, 0}, 0}, {{0}, 0}, {{0, 0, 0xFF, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        Bytes in = c.prefix;
        in.insert(in.end(), tail.begin(), tail.end());
        EXPECT_EQ(Receive(in).size(), c.frames) << "prefix of " << c.prefix.size() << " bytes";
    }
}

TEST(PtkVQ4FrameTest, BrokenStuffingAbandonsFramesExceptTheTolerantId) {
    // After a pair of zeros only a stuffed 0xFF or a third zero may follow; the 0x05 here breaks
    // that. The three zeros at the end of the broken frame and the two of the next one then form a
    // proper start.
    PtkVQ4Receiver rx;
    // 0x20: abandoned at once; the bytes that follow are searched for a new start.
    Bytes in = {0, 0, 0x20, 0x01, 0x10, 0, 0, 0x05, 0x11, 0, 0, 0};
    const Bytes next = {0, 0, 0x14, 0x01, 0x15, 0, 0, 0};
    in.insert(in.end(), next.begin(), next.end());
    auto frames = Receive(rx, in);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 0x14);

    // 0x21: read on to the end mark, then dropped; the following frame arrives normally.
    Bytes tol = {0, 0, 0x21, 0x05, 0x10, 0, 0, 0x07, 0x11, 0x22, 0x33, 0, 0, 0};
    tol.insert(tol.end(), next.begin(), next.end());
    std::vector<PtkVQ4Receiver::Event> events;
    PtkVQ4Receiver rx2;
    // Step answers one event for each byte, so the counts below also show that the fault is
    // reported once and not again for the bytes after it.
    for (uint8_t b : tol) events.push_back(rx2.Step(b));
    EXPECT_EQ(std::count(events.begin(), events.end(), PtkVQ4Receiver::Event::FaultInTolerant), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), PtkVQ4Receiver::Event::FaultyDropped), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), PtkVQ4Receiver::Event::FrameComplete), 1);
    EXPECT_EQ(events.back(), PtkVQ4Receiver::Event::FrameComplete);
    // The kept frame is the raw one, with its start and end marks.
    EXPECT_EQ(rx2.GetFrame(), next);
}

TEST(PtkVQ4FrameTest, ChunkingNeverChangesTheResult) {
    Bytes stream;
    // Holds a run of three zeros, a real 0xFF after a pair and a pair at the end, so cuts also
    // fall between a pair and its stuffed byte.
    const Bytes data = {0, 0, 0, 1, 0, 0, 0xFF, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Bytes f = BuildFrame(static_cast<uint8_t>(0x31 + i), data, {9, 8}, i == 1);
        stream.insert(stream.end(), f.begin(), f.end());  // back to back, no gap
    }
    auto whole = Receive(stream);
    ASSERT_EQ(whole.size(), 3u);
    // Each frame is 28 bytes long, so a chunk of 64 holds two whole frames and the first eight
    // bytes of the third.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}}) {
        auto parts = Receive(stream, chunk);
        ASSERT_EQ(parts.size(), 3u) << "chunk " << chunk;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(parts[i].outcome, Outcome::Valid);
            EXPECT_EQ(parts[i].id, whole[i].id);
            EXPECT_EQ(parts[i].data, data);
            EXPECT_EQ(parts[i].extra, whole[i].extra);
        }
    }
}

// Feeding a chunk hands out exactly the frames that stepping through its bytes one by one
// completes, and leaves the receiver in the same state, whatever the stream holds and however it
// is cut: measurement frames with stuffing, frames back to back, noise, broken stuffing in a
// tolerant and in another frame, a frame too long to keep, and random bytes.
TEST(PtkVQ4FrameTest, FeedingAChunkCompletesTheFramesOfItsBytesStepByStep) {
    // A fixed seed makes the same streams on each run, so a failure can be repeated.
    std::mt19937 rng(77);
    Bytes contour;
    // 133 values, high byte first. Each ninth is 0 and so needs stuffing; the others lie between
    // 2017 and 4244.
    for (int i = 0; i < 133; ++i) {
        const uint16_t v = static_cast<uint16_t>(i % 9 == 0 ? 0 : 2000 + 17 * i);
        contour.push_back(static_cast<uint8_t>(v >> 8));
        contour.push_back(static_cast<uint8_t>(v));
    }
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    Bytes noise(300);
    // Far more zeros than plain random bytes would have, so that start marks, end marks and broken
    // stuffing turn up by chance.
    for (auto& b : noise) b = static_cast<uint8_t>(rng() % 5 == 0 ? 0 : rng());
    Bytes random(5000);
    for (auto& b : random) b = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
    Bytes overlong = {0, 0, 0x31, 0x01};
    // Longer than the receiver keeps and without an end mark; the measurement joined behind it
    // must still be found.
    overlong.insert(overlong.end(), PtkVQ4Frame::kMaxFrameSize + 50, 0x5A);
    const Bytes measurement = BuildFrame(0x21, contour, {}, false);
    const Bytes keepAlive = BuildFrame(0x14, {}, {}, false);
    const struct {
        const char* name;
        Bytes stream;
    } streams[] = {
        {"measurement frames back to back", join({measurement, keepAlive, measurement})},
        {"noise between frames", join({noise, measurement, noise, keepAlive})},
        {"broken stuffing, tolerant and not",
         join({{0, 0, 0x21, 0x05, 0x10, 0, 0, 0x07, 0x11, 0x22, 0x33, 0, 0, 0},
               {0, 0, 0x20, 0x01, 0x10, 0, 0, 0x05, 0x11, 0, 0, 0}, keepAlive})},
        {"a frame too long to keep", join({overlong, measurement})},
        {"random bytes", join({random, measurement})},
        {"the largest frame", join({BuildFrame(0x23, Bytes(1100, 0), {}, false), keepAlive})},
    };
    for (const auto& c : streams) {
        // Stepping is the reference, so no expected frames need to be written down for the random
        // streams.
        PtkVQ4Receiver stepped;
        std::vector<Bytes> expected;
        for (uint8_t b : c.stream)
            if (stepped.Step(b) == PtkVQ4Receiver::Event::FrameComplete)
                expected.push_back(stepped.GetFrame());
        // Without a completed frame the comparison below could pass while showing nothing.
        ASSERT_FALSE(expected.empty()) << c.name;
        for (size_t chunk : {size_t{1}, size_t{2}, size_t{7}, size_t{64}, size_t{281},
                             c.stream.size()}) {
            SCOPED_TRACE(testing::Message() << c.name << ", chunks of " << chunk);
            PtkVQ4Receiver fed;
            std::vector<Bytes> frames;
            for (size_t i = 0; i < c.stream.size(); i += chunk)
                fed.Feed(c.stream.data() + i, std::min(chunk, c.stream.size() - i),
                         [&](const uint8_t* f, size_t n) { frames.emplace_back(f, f + n); });
            EXPECT_EQ(frames, expected);
            // Equal frames are not enough: a difference left in the state would only show with the
            // next chunk.
            EXPECT_EQ(fed.GetState(), stepped.GetState());
            EXPECT_EQ(fed.GetCurrentId(), stepped.GetCurrentId());
            EXPECT_EQ(fed.IsFaultMarked(), stepped.IsFaultMarked());
            EXPECT_EQ(fed.GetFrame(), stepped.GetFrame());
        }
    }
}

TEST(PtkVQ4FrameTest, OverlongFrameIsDroppedAndTheReceiverResynchronises) {
    PtkVQ4Receiver rx;
    Bytes in = {0, 0, 0x31, 0x01};
    in.insert(in.end(), PtkVQ4Frame::kMaxFrameSize * 3, 0x5A);  // noise without end mark
    const Bytes next = {0, 0, 0x14, 0x01, 0x15, 0, 0, 0};
    in.insert(in.end(), next.begin(), next.end());
    auto frames = Receive(rx, in, 100);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 0x14);
    // The buffer must not grow with the noise, here three times the limit; otherwise a line
    // without end marks would use ever more memory.
    EXPECT_LE(rx.GetFrame().capacity(), PtkVQ4Frame::kMaxFrameSize + 3);

    // The longest legal frame still passes: the largest contour with every zero pair stuffed.
    Bytes zeros(1100, 0);
    // 1100 zeros are 550 pairs, so 550 stuffed bytes are added: 1100 + 550 + 8 = 1658 bytes. It
    // goes through the receiver that has just dropped the overlong frame.
    Bytes big = BuildFrame(0x23, zeros, {}, false);
    ASSERT_LE(big.size(), PtkVQ4Frame::kMaxFrameSize);
    frames = Receive(rx, big, 13);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].outcome, Outcome::Valid);
    EXPECT_EQ(frames[0].data, zeros);
}

TEST(PtkVQ4FrameTest, RandomMessagesSurviveTheRoundTrip) {
    std::mt19937 rng(4711);
    // One receiver for the 500 messages, so each frame must leave it ready for the next.
    PtkVQ4Receiver rx;
    for (int i = 0; i < 500; ++i) {
        // Ids run from 1 to 254. An id of 0 would add a third zero to the start mark.
        uint8_t id = static_cast<uint8_t>(1 + rng() % 254);
        Bytes data(rng() % 40);
        for (auto& b : data) b = (rng() % 3 == 0) ? 0 : static_cast<uint8_t>(rng());
        Bytes extra(rng() % 10);
        for (auto& b : extra) b = static_cast<uint8_t>(1 + rng() % 255);  // no zero pairs
        bool ack = rng() % 2;
        auto frames = Receive(rx, BuildFrame(id, data, extra, ack), 1 + rng() % 5);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].outcome, Outcome::Valid);
        EXPECT_EQ(frames[0].id, id);
        EXPECT_EQ(frames[0].data, data);
        EXPECT_EQ(frames[0].ackRequested, ack);
        // Lengths run from 0 to 9: 1 to 7 are padded and 9 is cut, so it is either none or eight.
        EXPECT_EQ(frames[0].extra.size(), extra.empty() ? 0u : 8u);
    }
}

TEST(PtkVQ4StatusTest, FlagsBytesLandInTheirFields) {
    PtkVQ4Status s(0x1F, 0x61, 0x2A);
    EXPECT_EQ(s.GetStatusBits(), 0x0E);
    // Second byte 0x61: bits 0, 5 and 6 -> flags 0, 2 and 3.
    bool expected[7] = {true, false, true, true, false, false, false};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(s.IsFlagSet(k), expected[k]) << k;
    // The third byte 0x2A is 101 010 in binary: the low three bits give 2, the next three give 5.
    EXPECT_EQ(s.GetFieldSelectionLow(), 2);
    EXPECT_EQ(s.GetFieldSelectionHigh(), 5);
    PtkVQ4Status t(0x01, 0x1C, 0);
    EXPECT_TRUE(t.IsFlagSet(4));
    EXPECT_TRUE(t.IsFlagSet(5));
    EXPECT_TRUE(t.IsFlagSet(6));
    EXPECT_FALSE(t.IsFlagSet(0));
    // A number out of range throws; it is not answered as a flag that is not set.
    EXPECT_THROW(t.IsFlagSet(8), MscBitFieldExceptions::EX_InvalidBitNr);
}

}  // namespace
