/*
 * Runs the read thread of ComSerialItf against a scripted line to check when it reads, how it
 * survives a failing protocol, and how it pauses, stops and starts again. A test pushes chunks
 * into the line, the read thread takes them out through HasInput and Read, and a RecordingProtocol
 * bound to the same line keeps what arrives. Test and read thread run side by side, so the chunk
 * queue and the error list each have a mutex. Tests poll for what should arrive, and sleep briefly
 * where nothing should.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "link/com_serial_itf.h"
#include "link/ptk_base.h"
#include "link/ptk_timing.h"
#include "link_test_util.h"

namespace {
using linktest::Bytes;
using linktest::RecordingProtocol;

// A line whose received chunks are queued by the test.
class ScriptedItf : public ComSerialItf {
  public:
    ScriptedItf() : ComSerialItf(64, true, 5) {}
    // The read thread calls the overrides below, so it has to be gone before the mutex and the
    // queue are destroyed.
    ~ScriptedItf() override { DeleteReadThread(); }
    std::string GetDescription() const override { return "scripted"; }

    void Push(const Bytes& chunk) {
        std::lock_guard<std::mutex> lk(mutex_);
        chunks_.push_back(chunk);
    }
    bool HasInput() override {
        std::lock_guard<std::mutex> lk(mutex_);
        return !chunks_.empty();
    }
    // One call hands out at most one chunk, so pushed {1} and {2, 3} reach the protocol as two
    // separate deliveries.
    uint32_t Read(uint8_t* buffer, uint32_t count) override {
        std::lock_guard<std::mutex> lk(mutex_);
        if (chunks_.empty()) return 0;
        Bytes c = chunks_.front();
        chunks_.pop_front();
        uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(c.size()));
        std::copy(c.begin(), c.begin() + n, buffer);
        return n;
    }
    size_t Pending() {
        std::lock_guard<std::mutex> lk(mutex_);
        return chunks_.size();
    }

  private:
    std::mutex mutex_;
    std::deque<Bytes> chunks_;
};

std::mutex g_errorsMutex;
std::vector<MscBase::Error> g_errors;
void RecordError(const MscBase::Error& e) {
    std::lock_guard<std::mutex> lk(g_errorsMutex);
    g_errors.push_back(e);
}

class ReadThreadTest : public testing::Test {
  protected:
    void SetUp() override {
        g_errors.clear();
        // The callback is static and outlives a test, so the previous one is kept for TearDown to
        // put back.
        saved_ = ComSerialItf::ReadThread::GetErrorCallback();
        ComSerialItf::ReadThread::SetErrorCallback(&RecordError);
    }
    void TearDown() override { ComSerialItf::ReadThread::SetErrorCallback(saved_); }
    ComSerialItf::ErrorCallback saved_ = nullptr;
};

TEST_F(ReadThreadTest, WithoutProtocolTheThreadWaitsAndStopsPromptly) {
    // A wait far longer than any stop may take: the stop must interrupt it, not outlast it.
    const PtkTiming saved = ptkTiming();
    // Set before the thread starts. The checks that follow are EXPECTs, so even a failing one
    // reaches the restore at the end.
    ptkTiming().readIdleWaitMs = 120000;
    ScriptedItf itf;
    itf.Push({1, 2, 3});
    itf.StartReading();
    EXPECT_TRUE(itf.IsReadingStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(itf.Pending(), 1u);  // nothing is read before a protocol is bound
    auto t0 = linktest::Clock::now();
    itf.StopReading();
    EXPECT_LT(linktest::ElapsedMs(t0), 60000);
    EXPECT_FALSE(itf.IsReadingStarted());
    ptkTiming() = saved;
}

TEST_F(ReadThreadTest, ProtocolFailureIsReportedAndReadingGoesOn) {
    ScriptedItf itf;
    RecordingProtocol protocol(&itf);
    // Armed before StartReading because the flag is written without the protocol's lock.
    protocol.FailNext();
    itf.Push({1});
    itf.Push({2, 3});
    itf.StartReading();
    // The throw comes before {1} is stored, so the single recorded chunk is {2, 3}.
    ASSERT_TRUE(linktest::WaitUntil([&] { return protocol.Chunks().size() == 1; }));
    EXPECT_EQ(protocol.Chunks()[0], (Bytes{2, 3}));
    std::lock_guard<std::mutex> lk(g_errorsMutex);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].GetNumber(), 1);
    EXPECT_NE(g_errors[0].GetText().find("EX_PureVirtualFunctionCalled"), std::string::npos);
}

TEST_F(ReadThreadTest, PausedReadingLeavesTheLineAloneAndResumes) {
    ScriptedItf itf;
    RecordingProtocol protocol(&itf);
    itf.StartReading();
    itf.PauseReading();
    itf.Push({7});
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_TRUE(protocol.Chunks().empty());
    itf.ResumeReading();
    ASSERT_TRUE(linktest::WaitUntil([&] { return protocol.Chunks().size() == 1; }));
    // A second protocol cannot be bound to the same line.
    EXPECT_THROW(itf.BindProtocol(&protocol), ComSerialItf::EX_ProtocolIsSet);
}

TEST_F(ReadThreadTest, ReadingStartsAgainAfterAStop) {
    ScriptedItf itf;
    RecordingProtocol protocol(&itf);
    itf.StartReading();
    itf.StopReading();
    // Pushed while stopped, so only the second start can deliver it.
    itf.Push({9});
    itf.StartReading();
    ASSERT_TRUE(linktest::WaitUntil([&] { return protocol.Chunks().size() == 1; }));
}

}  // namespace
