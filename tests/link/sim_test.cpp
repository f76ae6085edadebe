/*
 * Tests a simulated scanner line in three stages: the frames it builds, the byte stream it
 * delivers, and its work under a PtkVQ4Interface. The tests that compare or count the stream set
 * the pause to 0, fix the random seed and then set the measuring area again, so that what follows
 * starts from a known state. PtkVQ4Receiver and PtkVQ4Frame judge that stream, which mixes
 * measurement and keep-alive frames with some faulty ones.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>

#include "contour/con_vq4_areas.h"
#include "link/ptk_message.h"
#include "link/ptk_vq4_frame.h"
#include "link/ptk_vq4_interface.h"
#include "link/sim_vq4_serial_itf.h"
#include "link_test_util.h"

namespace {
using linktest::Bytes;

ConVQ4MeasureArea Ellipse() {
    ConVQ4MeasureArea area;
    area.MakeCircleContour(2000, 4000);
    return area;
}

TEST(SimVQ4SerialItfTest, MeasurementFrameOfTheDefaultSetUpHas147Bytes) {
    ConVQ4MeasureArea area = Ellipse();
    Bytes f = SimVQ4SerialItf::BuildMeasurementFrame(area, area.GetStartAngle(),
                                                     area.GetStopAngle(), 8, false);
    // Nine bytes stand before the values, then come 67 values of two bytes (step 8 from index 0 to
    // 528), one checksum byte and three zeros: 9 + 134 + 1 + 3 = 147.
    ASSERT_EQ(f.size(), 147u);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 9),
              (Bytes{0x00, 0x00, 0x21, 0x05, 0x08, 0x00, 0x01, 0x02, 0x11}));
    // Value k lies at bytes 9 + 2k and 10 + 2k, high byte first; the last one, k = 66, ends at
    // byte 142.
    auto value = [&f](int k) { return (f[9 + 2 * k] << 8) | f[10 + 2 * k]; };
    for (int k = 0; k < 66; ++k)
        EXPECT_EQ(value(k), area.GetDistance(8 * k).GetRoundedDistance()) << k;
    EXPECT_EQ(value(66), area.GetDistance(528).GetRoundedDistance());
    EXPECT_EQ(value(33), 4000);  // straight ahead, the long half axis
    EXPECT_EQ(Bytes(f.end() - 3, f.end()), (Bytes{0, 0, 0}));

    PtkVQ4Frame::Decoded d;
    PtkVQ4Frame::Decode(f.data(), f.size(), d);
    EXPECT_EQ(d.outcome, PtkVQ4Frame::Outcome::Valid);
    Bytes faulty = SimVQ4SerialItf::BuildMeasurementFrame(area, area.GetStartAngle(),
                                                          area.GetStopAngle(), 8, true);
    PtkVQ4Frame::Decode(faulty.data(), faulty.size(), d);
    EXPECT_EQ(d.outcome, PtkVQ4Frame::Outcome::ChecksumError);

    EXPECT_EQ(SimVQ4SerialItf::BuildKeepAliveFrame(false),
              (Bytes{0, 0, 0x14, 0x01, 0x15, 0, 0, 0}));
    EXPECT_EQ(SimVQ4SerialItf::BuildKeepAliveFrame(true),
              (Bytes{0, 0, 0x14, 0x01, 0, 0, 0x15, 0, 0, 0}));
}

TEST(SimVQ4SerialItfTest, ReadsComeInChunksOfOneToAHundredBytes) {
    ConVQ4MeasureArea area = Ellipse();
    SimVQ4SerialItf sim(area, area.GetStartAngle(), area.GetStopAngle(), 8);
    sim.SetMaxPause(0);
    EXPECT_EQ(sim.GetDescription(), "simulated serial Interface for VQ4");
    EXPECT_TRUE(sim.HasInput());
    uint8_t buf[1024];
    EXPECT_EQ(sim.Read(buf, 1), 1u);
    bool sawMoreThanOne = false;
    for (int i = 0; i < 200; ++i) {
        // The buffer holds far more than 100 bytes, so the upper bound tested here is the
        // simulation's own and not the count asked for.
        uint32_t n = sim.Read(buf, 1024);
        EXPECT_GE(n, 1u);
        EXPECT_LE(n, 100u);
        sawMoreThanOne |= n > 1;
    }
    EXPECT_TRUE(sawMoreThanOne);
    const uint8_t out[3] = {1, 2, 3};
    EXPECT_EQ(sim.Write(out, 3), 3u);  // ignored
}

// Needs a line that delivers something on each read, or it does not end. Bytes of the last read
// beyond the wanted length are dropped, so a second call may skip a piece of the stream.
Bytes ReadStream(SimVQ4SerialItf& sim, size_t bytes) {
    Bytes all;
    uint8_t buf[128];
    while (all.size() < bytes) {
        uint32_t n = sim.Read(buf, sizeof(buf));
        all.insert(all.end(), buf, buf + n);
    }
    all.resize(bytes);
    return all;
}

TEST(SimVQ4SerialItfTest, StepZeroLeavesThePreparedFrameAlone) {
    ConVQ4MeasureArea area = Ellipse();
    ConVQ4MeasureArea circle;
    circle.MakeCircleContour(1000, 1000);
    SimVQ4SerialItf a(area, area.GetStartAngle(), area.GetStopAngle(), 8);
    SimVQ4SerialItf b(area, area.GetStartAngle(), area.GetStopAngle(), 8);
    for (auto* s : {&a, &b}) {
        s->SetMaxPause(0);
        s->SeedRandom(99);
        s->SetMeasureArea(area, area.GetStartAngle(), area.GetStopAngle(), 8);
    }
    // Were the circle taken over, a would report distances of 1000 where b reports the ellipse,
    // and the streams would differ.
    a.SetMeasureArea(circle, circle.GetStartAngle(), circle.GetStopAngle(), 0);
    EXPECT_EQ(ReadStream(a, 3000), ReadStream(b, 3000));
}

TEST(SimVQ4SerialItfTest, AboutOneFrameInTenIsFaultyAndNeverAFaultyFrameIsAccepted) {
    ConVQ4MeasureArea area = Ellipse();
    SimVQ4SerialItf sim(area, area.GetStartAngle(), area.GetStopAngle(), 8);
    sim.SetMaxPause(0);
    sim.SeedRandom(2024);
    sim.SetMeasureArea(area, area.GetStartAngle(), area.GetStopAngle(), 8);
    Bytes stream = ReadStream(sim, 200000);

    std::map<std::string, int> count;
    PtkVQ4Receiver rx;
    PtkVQ4Frame::Decoded d;
    for (uint8_t b : stream) {
        auto e = rx.Step(b);
        if (e == PtkVQ4Receiver::Event::Abandoned) ++count["abandoned"];
        if (e != PtkVQ4Receiver::Event::FrameComplete) continue;
        PtkVQ4Frame::Decode(rx.GetFrame().data(), rx.GetFrame().size(), d);
        if (d.outcome == PtkVQ4Frame::Outcome::Valid)
            ++count[d.id == 0x14 ? "keep-alive" : "measurement"];
        else if (d.outcome == PtkVQ4Frame::Outcome::ChecksumError)
            ++count[d.id == 0x14 ? "bad keep-alive" : "bad measurement"];
    }
    int good = count["keep-alive"] + count["measurement"];
    // Faulty keep-alives break off in the receiver, so they are counted through Abandoned; without
    // it the share of bad frames would come out too small.
    int bad = count["abandoned"] + count["bad measurement"];
    // If the stream held only 147-byte measurement frames, 200000 bytes would give about 1360;
    // passing 1500 takes the short keep-alives among them.
    ASSERT_GT(good + bad, 1500);
    double share = static_cast<double>(bad) / (good + bad);
    EXPECT_GT(share, 0.06);
    EXPECT_LT(share, 0.14);
    EXPECT_EQ(count["bad keep-alive"], 0);  // a faulty keep-alive never reaches the decoder
    EXPECT_GT(count["keep-alive"], 0);
    EXPECT_GT(count["measurement"], 0);
}

std::mutex g_mutex;
int g_measurements = 0;
void CountMessage(const PtkMessage* m) {
    // Takes ownership, so the message is freed on return. g_mutex guards the count, which the test
    // body reads under the same lock.
    std::unique_ptr<const PtkMessage> owned(m);
    std::lock_guard<std::mutex> lk(g_mutex);
    ++g_measurements;
}

TEST(SimVQ4SerialItfTest, KeepsTheLinkUpButAnswersNothing) {
    linktest::FastTiming timing;
    ConVQ4MeasureArea area = Ellipse();
    SimVQ4SerialItf sim(area, area.GetStartAngle(), area.GetStopAngle(), 8);
    sim.SetMaxPause(5);
    PtkVQ4Interface link(&sim, &CountMessage, nullptr, nullptr, nullptr, nullptr);
    link.SetReadTimeout(5);
    link.Start();
    auto& check = link.GetVQ4Protocol()->GetCheckConnection();
    ASSERT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkUp; }));
    PtkVQ4OutputMessage acked(0x11, {}, {}, 1);
    // The simulation ignores what is written to it, so the acknowledgement never comes and the
    // send ends with 254.
    EXPECT_EQ(link.SendMessage(&acked, 100), 254);

    link.LockSystem();
    link.StartQueueing();
    link.SetWaitTime(100);
    PtkVQ4OutputMessage request(0x40, {7}, {}, 0);
    EXPECT_EQ(link.SendMessage(&request, 0), 1);
    bool answered = false;
    int foreign = 0;
    while (const PtkMessage* m = link.WaitForMessage()) {
        if (dynamic_cast<const PtkVQ4Message*>(m)->GetId() == 0x41) answered = true;
        link.HandBackMessage(m);
        // Measurements keep coming, so the wait may not run dry: the loop gives up at the 51st
        // message. The message is handed back before this check, so leaving here keeps none.
        if (++foreign > 50) break;
    }
    link.StopQueueing();
    link.UnlockSystem();
    EXPECT_FALSE(answered);
    link.Stop();
    std::lock_guard<std::mutex> lk(g_mutex);
    EXPECT_GT(g_measurements, 0);
}

}  // namespace
