// The GUI-thread rule: window operations from any thread run on the GUI thread, and the GUI
// thread never deadlocks while it waits for a thread that needs it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "dialogs/system/vclguithread.h"
#include "dialogs_test_util.h"
#include "foundation/ex_base.h"
#include "foundation/msc_thread.h"

using dialogs_test::WaitFor;

namespace {

bool onGuiThread() {
    return QThread::currentThread() == qApp->thread();
}

class EX_Probe : public EX_Base {
  public:
    EX_Probe() : EX_Base("EX_Probe") { GetStream() << "probe"; }
};

// Runs body on a worker while the GUI thread serves its events.
void onWorker(const std::function<void()>& body) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        body();
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    worker.join();
}

}  // namespace

TEST(GuiThreadTest, CallsRunOnTheGuiThreadFromEveryThread) {
    bool direct = false;
    VclGuiThread::Call([&] { direct = onGuiThread(); });
    EXPECT_TRUE(direct);
    EXPECT_TRUE(VclGuiThread::IsGuiThread());

    bool fromWorker = false;
    bool workerIsGui = true;
    int answer = 0;
    onWorker([&] {
        workerIsGui = VclGuiThread::IsGuiThread();
        VclGuiThread::Call([&] { fromWorker = onGuiThread(); });
        answer = VclGuiThread::Invoke([] { return 42; });
    });
    EXPECT_FALSE(workerIsGui);
    EXPECT_TRUE(fromWorker);
    EXPECT_EQ(answer, 42);
}

TEST(GuiThreadTest, AnExceptionOfTheOperationReachesTheCaller) {
    EXPECT_THROW(VclGuiThread::Call([] { throw EX_Probe(); }), EX_Probe);
    bool caught = false;
    onWorker([&] {
        try {
            VclGuiThread::Call([] { throw EX_Probe(); });
        } catch (const EX_Probe&) {
            caught = true;
        }
    });
    EXPECT_TRUE(caught);
}

TEST(GuiThreadTest, PostedOperationsRunInOrderWithoutWaiting) {
    std::vector<int> seen;
    onWorker([&] {
        for (int i = 0; i < 50; ++i) VclGuiThread::Post([&seen, i] { seen.push_back(i); });
    });
    ASSERT_TRUE(WaitFor([&] { return seen.size() == 50; }));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
}

// A worker holds a lock and needs the GUI thread before it lets go: a GUI thread that simply
// blocked on the lock would never serve it.
TEST(GuiThreadTest, GuiThreadWaitingForALockKeepsServingTheHolder) {
    MscLockable lock("gui-thread-test");
    std::atomic<bool> held{false};
    bool served = false;
    std::thread worker([&] {
        lock.Lock();
        held = true;
        VclGuiThread::Call([&] { served = true; });
        lock.Unlock();
    });
    while (!held) std::this_thread::yield();
    VclGuiThread::Lock(lock);
    lock.Unlock();
    worker.join();
    EXPECT_TRUE(served);
}

TEST(GuiThreadTest, StoppingAThreadThatNeedsTheGuiThreadEnds) {
    class Busy : public MscThread {
      public:
        Busy() : MscThread("gui-busy") {}
        ~Busy() override { Stop(); }
        std::atomic<int> calls{0};

      protected:
        void Run() override {
            while (!IsStopRequested()) VclGuiThread::Call([this] { ++calls; });
        }
    } busy;
    busy.Start();
    ASSERT_TRUE(WaitFor([&] { return busy.calls > 3; }));
    VclGuiThread::StopThread(busy);
    EXPECT_FALSE(busy.IsRunning());
}
