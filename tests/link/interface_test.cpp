#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/msc_single_instance.h"
#include "link/ptk_interface.h"
#include "link/ptk_link_state.h"
#include "link/ptk_message.h"
#include "link/ptk_vq4_interface.h"
#include "link_test_util.h"

namespace {

std::mutex g_mutex;
std::vector<int> g_delivered;  // first data byte of every message the callback got
std::vector<int> g_connects;

void Collect(const PtkMessage* m) {
    std::unique_ptr<const PtkMessage> owned(m);
    std::lock_guard<std::mutex> lk(g_mutex);
    g_delivered.push_back(dynamic_cast<const PtkVQ4Message*>(m)->GetData().at(0));
}
void Connect(int) {
    std::lock_guard<std::mutex> lk(g_mutex);
    g_connects.push_back(1);
}
void Disconnect(int) {
    std::lock_guard<std::mutex> lk(g_mutex);
    g_connects.push_back(0);
}

const PtkMessage* Msg(int n) {
    return new PtkVQ4Message(0x41, {static_cast<uint8_t>(n)}, {});
}
int Tag(const PtkMessage* m) {
    return dynamic_cast<const PtkVQ4Message*>(m)->GetData().at(0);
}

std::vector<int> Delivered() {
    std::lock_guard<std::mutex> lk(g_mutex);
    return g_delivered;
}

// The plain interface without a protocol, as the routing works on it alone.
class RoutingTest : public testing::Test {
  protected:
    void SetUp() override {
        g_delivered.clear();
        g_connects.clear();
    }
    PtkInterface itf_{nullptr, &Collect, &Connect, &Disconnect};
};

TEST_F(RoutingTest, RegistersAsTheOneInterface) {
    EXPECT_EQ(MscSingleInstance<PtkInterface>::GetUser().Get(), &itf_);
    EXPECT_THROW(PtkInterface(nullptr, nullptr, nullptr, nullptr),
                 MscSingleInstanceExceptions::EX_InstanceExists);
}

TEST_F(RoutingTest, DirectDeliveryGoesToTheCallbackAndWaitReturnsAtOnce) {
    itf_.DeliverMessage(Msg(1));
    EXPECT_EQ(Delivered(), (std::vector<int>{1}));
    // A wait far longer than the test may take: only an immediate return passes.
    itf_.SetWaitTime(120000);
    auto t0 = linktest::Clock::now();
    EXPECT_EQ(itf_.WaitForMessage(), nullptr);
    EXPECT_LT(linktest::ElapsedMs(t0), 60000);
}

TEST_F(RoutingTest, QueueingHandsMessagesToTheRequester) {
    itf_.StartQueueing();
    itf_.SetWaitTime(40);
    itf_.DeliverMessage(Msg(1));
    EXPECT_TRUE(Delivered().empty());
    std::unique_ptr<const PtkMessage> m(itf_.WaitForMessage());
    ASSERT_TRUE(m);
    EXPECT_EQ(Tag(m.get()), 1);
    // Empty queue: null after the wait time, even with a wake-up left from the first message.
    auto t0 = linktest::Clock::now();
    EXPECT_EQ(itf_.WaitForMessage(), nullptr);
    EXPECT_GE(linktest::ElapsedMs(t0), 35);
    itf_.StopQueueing();
}

TEST_F(RoutingTest, MessageArrivingDuringTheWaitEndsItEarly) {
    itf_.StartQueueing();
    itf_.SetWaitTime(120000);
    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        itf_.DeliverMessage(Msg(7));
    });
    auto t0 = linktest::Clock::now();
    std::unique_ptr<const PtkMessage> m(itf_.WaitForMessage());
    producer.join();
    ASSERT_TRUE(m);
    EXPECT_EQ(Tag(m.get()), 7);
    EXPECT_LT(linktest::ElapsedMs(t0), 60000);  // far below the wait time
    itf_.StopQueueing();
}

TEST_F(RoutingTest, StopQueueingPassesTheRestOnInOrder) {
    itf_.StartQueueing();
    for (int i = 1; i <= 3; ++i) itf_.DeliverMessage(Msg(i));
    EXPECT_EQ(itf_.GetQueueSize(), 3);
    itf_.StopQueueing();
    EXPECT_EQ(Delivered(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(itf_.GetQueueSize(), 0);
    EXPECT_TRUE(itf_.IsDirectDelivery());
}

TEST_F(RoutingTest, HandedBackMessagesGoAheadWhileQueueingAndAreDroppedOtherwise) {
    itf_.HandBackMessage(Msg(1));  // direct: deleted, never delivered
    itf_.HandBackMessage(nullptr);
    EXPECT_TRUE(Delivered().empty());
    itf_.StartQueueing();
    itf_.DeliverMessage(Msg(2));
    itf_.HandBackMessage(Msg(3));
    EXPECT_EQ(Delivered(), (std::vector<int>{3}));
    itf_.StopQueueing();
    EXPECT_EQ(Delivered(), (std::vector<int>{3, 2}));
}

TEST_F(RoutingTest, FullQueueLosesAndReleasesItsOldestMessage) {
    itf_.StartQueueing();
    itf_.SetWaitTime(1);
    for (int i = 0; i <= PtkInterface::kQueueCapacity; ++i) itf_.DeliverMessage(Msg(i % 256));
    EXPECT_EQ(itf_.GetQueueSize(), PtkInterface::kQueueCapacity);
    std::unique_ptr<const PtkMessage> first(itf_.WaitForMessage());
    ASSERT_TRUE(first);
    EXPECT_EQ(Tag(first.get()), 1);  // message 0 is gone (and freed: the leak check knows)
    itf_.SetMessageCallback(nullptr);
    itf_.StopQueueing();  // without a callback the rest is deleted
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(RoutingTest, NoProtocolNoSending) {
    PtkVQ4OutputMessage m(0x11, {}, {}, 1);
    EXPECT_EQ(itf_.SendMessage(&m, 0), 0);
    itf_.NotifyConnected();
    itf_.NotifyDisconnected();
    std::lock_guard<std::mutex> lk(g_mutex);
    EXPECT_EQ(g_connects, (std::vector<int>{1, 0}));
}

// An interface that lets the test enter the shutdown as a destructor would.
class ShuttingInterface : public PtkInterface {
  public:
    ShuttingInterface() : PtkInterface(nullptr, &Collect, &Connect, &Disconnect) {}
    void Shutdown() { BeginShutdown(); }
};

TEST(RoutingShutdownTest, NothingIsDeliveredOrNotifiedOnceShutdownBegan) {
    g_delivered.clear();
    g_connects.clear();
    {
        ShuttingInterface itf;
        itf.StartQueueing();
        itf.DeliverMessage(Msg(1));  // still queued when the destructor runs: freed there
        itf.Shutdown();
        itf.DeliverMessage(Msg(2));
        itf.NotifyConnected();
        itf.NotifyDisconnected();
    }
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(g_connects.empty());
    EXPECT_FALSE(MscSingleInstance<PtkInterface>::Exists());
}

TEST(RoutingShutdownTest, DestructionEndsAWaitInProgress) {
    auto itf = std::make_unique<PtkInterface>(nullptr, &Collect, nullptr, nullptr);
    itf->StartQueueing();
    itf->SetWaitTime(120000);
    PtkInterface* raw = itf.get();
    std::atomic<bool> returned{false};
    std::atomic<pid_t> waiterTid{0};
    std::thread waiter([&] {
        waiterTid = linktest::ThreadId();
        std::unique_ptr<const PtkMessage> m(raw->WaitForMessage());
        returned = true;
    });
    // Nothing blocks between the id and the start of the wait: once the waiter sleeps, it waits.
    ASSERT_TRUE(linktest::WaitUntil([&] { return waiterTid.load() != 0; }));
    ASSERT_TRUE(linktest::WaitUntil([&] { return linktest::IsThreadBlocked(waiterTid.load()); }));
    auto t0 = linktest::Clock::now();
    itf.reset();
    waiter.join();
    EXPECT_TRUE(returned);
    EXPECT_LT(linktest::ElapsedMs(t0), 60000);  // far below the wait time of 120 s
}

// The modules start only on the scanner's own interface, and only while it is registered.
TEST(LinkStateTest, InitializedOnlyWhileTheScannerInterfaceIsRegistered) {
    EXPECT_FALSE(PtkLinkInitialized());
    {
        PtkInterface plain(nullptr, nullptr, nullptr, nullptr);
        EXPECT_FALSE(PtkLinkInitialized());
    }
    linktest::FakeSerialItf serial;
    {
        PtkVQ4Interface vq4(&serial, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(PtkLinkInitialized());
    }
    EXPECT_FALSE(PtkLinkInitialized());
}

}  // namespace
