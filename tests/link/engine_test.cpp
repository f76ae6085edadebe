#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log_directory.h"
#include "foundation/msc_thread.h"
#include "link/ptk_message.h"
#include "link/ptk_vq4.h"
#include "link/ptk_vq4_frame.h"
#include "link/ptk_vq4_interface.h"
#include "link/ptk_vq4_status.h"
#include "link_test_util.h"
#include "status/sts_vq4_info.h"
#include "support/program_end.h"

namespace {
using linktest::Bytes;
using linktest::kAckFrame;
using linktest::kKeepAlive;
using linktest::kNakFrame;

// What the protocol interface handed to its callbacks.
struct Record {
    std::mutex mutex;
    std::vector<std::pair<uint8_t, Bytes>> messages;  // id, data
    std::vector<std::pair<int32_t, std::string>> errors;
    std::vector<uint8_t> statusBits;
    std::vector<std::string> events;  // "up", "down"

    void Clear() {
        std::lock_guard<std::mutex> lk(mutex);
        messages.clear();
        errors.clear();
        statusBits.clear();
        events.clear();
    }
};
Record g_rec;

void OnMessage(const PtkMessage* m) {
    std::unique_ptr<const PtkMessage> owned(m);
    auto* vq4 = dynamic_cast<const PtkVQ4Message*>(m);
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    g_rec.messages.emplace_back(vq4->GetId(), vq4->GetData());
}
void OnError(const MscBase::Error& e) {
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    g_rec.errors.emplace_back(e.GetNumber(), e.GetText());
}
void OnStatus(PtkVQ4Status* s) {
    std::unique_ptr<PtkVQ4Status> owned(s);
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    g_rec.statusBits.push_back(s->GetStatusBits());
}
// When set, the connect and disconnect callbacks hold on until it is opened.
struct CallbackGate {
    std::atomic<bool> closed{false};
    std::atomic<int> waiting{0};
};
CallbackGate g_gate;

void HoldWhileGateClosed() {
    if (!g_gate.closed.load()) return;
    ++g_gate.waiting;
    linktest::WaitUntil([] { return !g_gate.closed.load(); });
    --g_gate.waiting;
}
void OnUp(int) {
    HoldWhileGateClosed();
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    g_rec.events.push_back("up");
}
void OnDown(int) {
    HoldWhileGateClosed();
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    g_rec.events.push_back("down");
}

Bytes Frame(uint8_t id, const Bytes& data, bool ack = false, uint8_t flags1 = 0x01,
            Bytes flagsMore = {}) {
    Bytes f = {0, 0, id, static_cast<uint8_t>(flags1 | (ack ? 0x40 : 0))};
    f.insert(f.end(), flagsMore.begin(), flagsMore.end());
    f.insert(f.end(), data.begin(), data.end());  // callers pass data without zero pairs
    uint8_t sum = 0;
    for (uint8_t b : f) sum ^= b;
    f.push_back(sum ? sum : 0xFF);
    f.insert(f.end(), {0, 0, 0});
    return f;
}

class EngineTest : public testing::Test {
  protected:
    void SetUp() override {
        g_rec.Clear();
        itf_ = std::make_unique<PtkVQ4Interface>(&serial_, &OnMessage, &OnError, &OnStatus, &OnUp,
                                                 &OnDown);
    }
    void TearDown() override {
        g_gate.closed = false;
        itf_->Stop();
        itf_.reset();
    }
    size_t Errors(int32_t number) {
        std::lock_guard<std::mutex> lk(g_rec.mutex);
        size_t n = 0;
        for (auto& e : g_rec.errors) n += e.first == number;
        return n;
    }
    std::vector<Bytes> WrittenFrames() { return serial_.Written(); }

    linktest::FastTiming timing_;
    linktest::FakeSerialItf serial_;
    std::unique_ptr<PtkVQ4Interface> itf_;
};

TEST_F(EngineTest, SetsTheDefaultWriteDelayOnItsLine) {
    linktest::FakeSerialItf other;
    PtkVQ4::GetSettings().defaultWriteDelay = 40;
    PtkVQ4 engine(&other, nullptr);
    EXPECT_EQ(other.GetWriteDelay(), 40u);
}

TEST_F(EngineTest, MessageArrivesOnceWhateverTheChunking) {
    Bytes stream = Frame(0x31, {1, 2, 3});
    Bytes second = Frame(0x41, {9});
    stream.insert(stream.end(), second.begin(), second.end());  // back to back
    for (size_t chunk : {size_t{1}, size_t{5}, stream.size()}) {
        g_rec.Clear();
        serial_.Feed(stream, chunk);
        std::lock_guard<std::mutex> lk(g_rec.mutex);
        ASSERT_EQ(g_rec.messages.size(), 2u) << "chunk " << chunk;
        EXPECT_EQ(g_rec.messages[0], (std::pair<uint8_t, Bytes>{0x31, {1, 2, 3}}));
        EXPECT_EQ(g_rec.messages[1].first, 0x41);
        EXPECT_EQ(g_rec.statusBits.size(), 2u);
    }
    EXPECT_TRUE(WrittenFrames().empty());  // nobody asked for an acknowledgement
}

TEST_F(EngineTest, KeepAliveUpdatesTheStatusButDeliversNothing) {
    StsVQ4Info sts;
    serial_.Feed(Frame(0x14, {}, false, 0x0F, {0x21, 0x0A}));
    EXPECT_EQ(sts.GetOperationMode(), 3);
    EXPECT_TRUE(sts.IsPSFFlag1());
    EXPECT_TRUE(sts.IsPSFFlag2());
    EXPECT_EQ(sts.GetSelectedField1(), 2);
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    EXPECT_TRUE(g_rec.messages.empty());
    EXPECT_EQ(g_rec.statusBits.size(), 1u);
}

TEST_F(EngineTest, RequestedAcknowledgementsGoOutBeforeDelivery) {
    serial_.Feed(Frame(0x31, {5}, true));
    auto w = WrittenFrames();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], kAckFrame);
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    EXPECT_EQ(g_rec.messages.size(), 1u);
}

TEST_F(EngineTest, WrongChecksumIsNakedAndReportedAndGoesNoFurther) {
    StsVQ4Info sts;
    Bytes f = Frame(0x31, {5}, true, 0x0D);
    f[f.size() - 4] ^= 0x01;
    serial_.Feed(f);
    auto w = WrittenFrames();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], kNakFrame);
    EXPECT_EQ(Errors(1001), 1u);
    EXPECT_EQ(sts.GetOperationMode(), 255);
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    EXPECT_TRUE(g_rec.messages.empty());
    EXPECT_TRUE(g_rec.statusBits.empty());
}

TEST_F(EngineTest, UnexpectedAcknowledgementIsError1004AndStillCarriesStatus) {
    StsVQ4Info sts;
    serial_.Feed(Frame(0x16, {}, false, 0x09));
    EXPECT_EQ(Errors(1004), 1u);
    {
        std::lock_guard<std::mutex> lk(g_rec.mutex);
        EXPECT_EQ(g_rec.errors[0].second, "no wait for ack - but ack received");
        EXPECT_TRUE(g_rec.messages.empty());
    }
    EXPECT_EQ(sts.GetOperationMode(), 2);
}

// The program's end cuts a send's wait for its acknowledgement; the scanner's acknowledgement that
// comes afterwards is the one that wait was for, no fault of the line. One that nobody waited for
// is still error 1004, also while the program ends.
TEST_F(EngineTest, AcknowledgementOfAWaitTheEndCutIsNoError) {
    vq4test::ScopedProgramEnd end(vq4test::ScopedProgramEnd::When::Later);
    serial_.OnWrite([](const Bytes& f) {
        if (f.size() > 2 && f[2] == 0x15) MscCallWaits::End();
    });
    PtkVQ4OutputMessage m(0x15, {0, 3}, {}, 1);
    EXPECT_EQ(itf_->SendMessage(&m, 60000), 254);
    EXPECT_TRUE(MscCallWaits::CutHere());
    serial_.OnWrite(nullptr);
    serial_.Feed(kAckFrame);
    EXPECT_EQ(Errors(1004), 0u);
    serial_.Feed(kAckFrame);
    EXPECT_EQ(Errors(1004), 1u);
}

TEST_F(EngineTest, HeaderCodeZeroAndTheFaultyTolerantFrameLeaveNoTrace) {
    StsVQ4Info sts;
    // Code 0 with the acknowledgement bit and a right checksum.
    serial_.Feed(Frame(0x31, {5}, true, 0x04));
    // A 0x21 frame with broken stuffing, then a good frame.
    serial_.Feed({0, 0, 0x21, 0x45, 0x10, 0, 0, 0x07, 0x33, 0, 0, 0});
    serial_.Feed(Frame(0x20, {4}));
    EXPECT_TRUE(WrittenFrames().empty());
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    EXPECT_TRUE(g_rec.errors.empty());
    ASSERT_EQ(g_rec.messages.size(), 1u);
    EXPECT_EQ(g_rec.messages[0].first, 0x20);
    EXPECT_EQ(sts.GetOperationMode(), 0);  // only the good frame reached the model
}

TEST_F(EngineTest, SendWithoutAcknowledgementWritesTheFrameAndAnswers1) {
    PtkVQ4OutputMessage m(0x40, {0, 0, 0}, {}, 0);
    EXPECT_EQ(itf_->SendMessage(&m, 0), 1);
    auto w = WrittenFrames();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], (Bytes{0, 0, 0x40, 0x01, 0, 0, 0xFF, 0, 0xBE, 0, 0, 0}));
}

TEST_F(EngineTest, SendAnswersAckNakAndTimeout) {
    struct Case {
        Bytes answer;  // fed back when the frame is written; empty: no answer
        uint8_t expected;
    } cases[] = {
        {kAckFrame, 1},
        {kNakFrame, 255},
        {Frame(0x16, {}, false, 0x0F, {0x01, 0x02}), 1},  // ACK with status bytes
        {{0, 0, 0x16, 0x01, 0x18, 0, 0, 0}, 255},         // ACK with a wrong checksum
        {{0, 0, 0x17, 0x21, 0x01, 0x36, 0, 0, 0}, 255},   // too short
        {{}, 254},
    };
    for (const auto& c : cases) {
        serial_.OnWrite([&](const Bytes&) {
            if (!c.answer.empty()) serial_.Feed(c.answer);
        });
        PtkVQ4OutputMessage m(0x11, {}, {}, 1);
        EXPECT_EQ(itf_->SendMessage(&m, 100), c.expected);
    }
    EXPECT_EQ(Errors(1004), 0u);
}

TEST_F(EngineTest, WaitZeroMeansTheDefaultAcknowledgementWait) {
    PtkVQ4OutputMessage m(0x11, {}, {}, 1);
    auto t0 = linktest::Clock::now();
    EXPECT_EQ(itf_->SendMessage(&m, 0), 254);
    EXPECT_GE(linktest::ElapsedMs(t0), static_cast<long>(ptkTiming().defaultAckWaitMs) - 5);
}

TEST_F(EngineTest, AcknowledgementFromTheReadThreadEndsTheWait) {
    // The acknowledgement comes from another thread while the sender waits; the wait is far
    // longer than the test may take, so only the acknowledgement can have ended it.
    std::thread feeder;
    serial_.OnWrite([&](const Bytes& f) {
        if (f.size() > 2 && f[2] == 0x15)
            feeder = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                serial_.Feed(kAckFrame);
            });
    });
    PtkVQ4OutputMessage m(0x15, {0, 3}, {'a', 'b'}, 1);
    auto t0 = linktest::Clock::now();
    EXPECT_EQ(itf_->SendMessage(&m, 60000), 1);
    EXPECT_LT(linktest::ElapsedMs(t0), 30000);
    serial_.OnWrite(nullptr);
    ASSERT_TRUE(feeder.joinable());
    feeder.join();
}

TEST_F(EngineTest, FailedWriteReleasesTheSendAndAcknowledgeLocks) {
    serial_.SetThrowOnWrite(true);
    PtkVQ4OutputMessage acked(0x11, {}, {}, 1);
    EXPECT_THROW(itf_->SendMessage(&acked, 50), ComSerialItf::EX_WriteError);
    serial_.SetThrowOnWrite(false);
    auto next = std::async(std::launch::async, [&] {
        PtkVQ4OutputMessage plain(0x40, {1}, {}, 0);
        PtkVQ4OutputMessage again(0x11, {}, {}, 1);
        return itf_->SendMessage(&plain, 0) * 1000 + itf_->SendMessage(&again, 50);
    });
    ASSERT_EQ(next.wait_for(vq4test::kWaitDeadline), std::future_status::ready)
        << "a lock was left held";
    EXPECT_EQ(next.get(), 1000 + 254);
    EXPECT_FALSE(itf_->GetVQ4Protocol()->IsWaitingForAck());
}

TEST_F(EngineTest, DiagnosticLogsFollowTheirSwitches) {
    PtkVQ4::GetSettings().byteLog = true;
    PtkVQ4::GetSettings().frameLog = true;
    serial_.Feed({0, 0, 0x21, 0x05, 0x10, 0, 0, 0x07, 0x11, 0, 0, 0});
    serial_.Feed(Frame(0x31, {5}), 3);
    PtkVQ4OutputMessage m(0x40, {1}, {}, 0);
    itf_->SendMessage(&m, 0);
    PtkVQ4::GetSettings().byteLog = false;
    PtkVQ4::GetSettings().frameLog = false;
    auto slurp = [](const char* name) {
        std::ifstream in(MscLogDirectory::Path() / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    std::string bytes = slurp("protocol.txt");
    EXPECT_NE(bytes.find("---- bug determined ---- "), std::string::npos);
    EXPECT_NE(bytes.find("---- end ---- "), std::string::npos);
    EXPECT_NE(bytes.find("0x31  2  3"), std::string::npos);  // byte, state before, state after
    std::string frames = slurp("ptk_inout.log");
    EXPECT_NE(frames.find("in: 0x31"), std::string::npos);
    EXPECT_NE(frames.find("out: 0x40"), std::string::npos);
}

TEST_F(EngineTest, ByteLogMasksFramesThatMayCarryPasswords) {
    PtkVQ4::GetSettings().byteLog = true;
    // A diagnosis answer of the password item (9) with the password "SECRET12".
    serial_.Feed(Frame(0x41, {0, 9, 0, 8, 'S', 'E', 'C', 'R', 'E', 'T', '1', '2'}));
    serial_.Feed(Frame(0x31, {5}));
    PtkVQ4::GetSettings().byteLog = false;
    std::ifstream in(MscLogDirectory::Path() / "protocol.txt");
    std::stringstream all;
    all << in.rdbuf();
    std::string log = all.str();
    EXPECT_EQ(log.find("0x53"), std::string::npos) << "'S' of the password in the byte log";
    EXPECT_EQ(log.find("0x45"), std::string::npos) << "'E' of the password in the byte log";
    EXPECT_NE(log.find("0x**"), std::string::npos);
    EXPECT_NE(log.find("0x31  "), std::string::npos);  // other frames stay readable
}

TEST_F(EngineTest, LinkIsLostOnceAfterARoundWithoutValidFramesAndUpAtTheNext) {
    // Rounds of half a second: feeding a frame every round / 10 keeps the link up even when a
    // loaded machine holds this thread back for a few hundred milliseconds.
    ptkTiming().checkRounds = 25;
    itf_->Start();
    auto& check = itf_->GetVQ4Protocol()->GetCheckConnection();
    const int round = static_cast<int>(ptkTiming().checkIntervalMs * ptkTiming().checkRounds);
    // Nothing at all: lost at the end of the first round, reported once.
    ASSERT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkLost; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(round * 2));
    {
        std::lock_guard<std::mutex> lk(g_rec.mutex);
        EXPECT_EQ(g_rec.events, (std::vector<std::string>{"down"}));
    }
    // Frames with a wrong checksum are no sign of life.
    Bytes bad = kKeepAlive;
    bad[4] = 0x33;
    for (int i = 0; i < 5; ++i) {
        serial_.Feed(bad);
        std::this_thread::sleep_for(std::chrono::milliseconds(round / 4));
    }
    EXPECT_EQ(check.GetLinkState(), PtkBase::kLinkLost);
    // A keep-alive brings it up.
    serial_.Feed(kKeepAlive);
    ASSERT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkUp; }));
    // Keep feeding for two rounds: it stays up and is reported up once. The loss is timed from
    // the moment the last frame went in, not from the end of the sleep after it: a loaded
    // machine can stretch that sleep by more than the margin of the bound below.
    auto lastFrame = linktest::Clock::now();
    for (int i = 0; i < 20; ++i) {
        serial_.Feed(kKeepAlive);
        lastFrame = linktest::Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(round / 10));
    }
    ASSERT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkLost; }));
    long lostAfter = linktest::ElapsedMs(lastFrame);
    EXPECT_GE(lostAfter, round - 2 * static_cast<int>(ptkTiming().checkIntervalMs));
    std::lock_guard<std::mutex> lk(g_rec.mutex);
    EXPECT_EQ(g_rec.events, (std::vector<std::string>{"down", "up", "down"}));
}

// The check sleeps until something can change: a frame while the link is not up, the deadline a
// round after the last frame, or the stop. The pauses here only show that nothing happens.
TEST_F(EngineTest, ConnectionCheckWakesOnlyWhenSomethingCanChange) {
    ptkTiming().checkRounds = 25;
    itf_->Start();
    auto& check = itf_->GetVQ4Protocol()->GetCheckConnection();
    const int interval = static_cast<int>(ptkTiming().checkIntervalMs);
    const int round = interval * static_cast<int>(ptkTiming().checkRounds);
    ASSERT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkLost; }));
    // Lost and nothing on the line: nothing to look at until a frame comes.
    const uint64_t whileLost = check.GetWakeCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * interval));
    EXPECT_EQ(check.GetWakeCount(), whileLost);

    // Up, with ten frames a round: it wakes at the deadlines the frames keep moving, not at
    // every interval.
    serial_.Feed(kKeepAlive);
    ASSERT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkUp; }));
    const uint64_t whileUp = check.GetWakeCount();
    const auto start = linktest::Clock::now();
    for (int i = 0; i < 20; ++i) {
        serial_.Feed(kKeepAlive);
        std::this_thread::sleep_for(std::chrono::milliseconds(round / 10));
    }
    const long elapsed = linktest::ElapsedMs(start);
    EXPECT_LE(check.GetWakeCount() - whileUp, static_cast<uint64_t>(elapsed / (round / 4) + 4))
        << "over " << elapsed << " ms";
    ASSERT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkLost; }));
}

TEST_F(EngineTest, WhoeverSeesTheLinkStateChangedFindsItsCallbackRun) {
    // The callbacks are held while the test looks: a caller that reads "lost" or "up" must be
    // able to rely on the disconnect or connect callback having run.
    g_gate.closed = true;
    itf_->Start();
    auto& check = itf_->GetVQ4Protocol()->GetCheckConnection();
    ASSERT_TRUE(linktest::WaitUntil([] { return g_gate.waiting.load() == 1; }));
    EXPECT_NE(check.GetLinkState(), PtkBase::kLinkLost) << "lost shown before its callback ran";
    g_gate.closed = false;
    ASSERT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkLost; }));
    {
        std::lock_guard<std::mutex> lk(g_rec.mutex);
        EXPECT_EQ(g_rec.events, (std::vector<std::string>{"down"}));
    }
    ASSERT_TRUE(linktest::WaitUntil([] { return g_gate.waiting.load() == 0; }));

    // Frames from a thread of their own: a delivery waits while a callback is held.
    g_gate.closed = true;
    struct Feeder {
        std::mutex mutex;
        std::condition_variable stopped;
        bool on = true;
        std::thread thread;
        ~Feeder() {
            {
                std::lock_guard<std::mutex> lk(mutex);
                on = false;
            }
            stopped.notify_all();
            thread.join();
        }
    } feeder;
    feeder.thread = std::thread([&] {
        std::unique_lock<std::mutex> lk(feeder.mutex);
        while (feeder.on) {
            lk.unlock();
            serial_.Feed(kKeepAlive);
            lk.lock();
            // A keep-alive every 5 ms, as a scanner streams them, until the test is done; the
            // test itself waits on the gate above.
            feeder.stopped.wait_for(lk, std::chrono::milliseconds(5), [&] { return !feeder.on; });
        }
    });
    ASSERT_TRUE(linktest::WaitUntil([] { return g_gate.waiting.load() == 1; }));
    EXPECT_NE(check.GetLinkState(), PtkBase::kLinkUp) << "up shown before its callback ran";
    g_gate.closed = false;
    EXPECT_TRUE(linktest::WaitUntil([&] { return check.GetLinkState() == PtkBase::kLinkUp; }));
    {
        std::lock_guard<std::mutex> lk(g_rec.mutex);
        EXPECT_EQ(g_rec.events, (std::vector<std::string>{"down", "up"}));
    }
}

}  // namespace
