#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/log_directory.h"
#include "foundation/msc_system_info.h"
#include "foundation/msc_thread.h"
#include "support/program_end.h"
#include "support/wait.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

long ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - since).count();
}

// A line of the lock trace as a lock writes it, from its start to its end.
bool IsWholeLockLine(const std::string& line) {
    const bool start = line.rfind("++lock[", 0) == 0 || line.rfind("--lock[", 0) == 0 ||
                       line.rfind("  lock[", 0) == 0;
    const size_t close = line.find("]: ");
    if (!start || close == std::string::npos) return false;
    const std::string what = line.substr(close + 3);
    for (const char* whole : {"try to lock...", "...lock finished", "timeout occured",
                              "try to unlock...", "...unlock finished"})
        if (what == whole) return true;
    return false;
}

TEST(MscLockableTest, TimedLockOnHeldLockTimesOutAndKeepsCount) {
    MscLockable lock("L");
    lock.Lock();
    EXPECT_EQ(lock.GetLockCount(), 1);
    std::thread other([&] {
        auto t0 = Clock::now();
        EXPECT_EQ(lock.Lock(100), 1);  // a timeout is not an error
        EXPECT_GE(ElapsedMs(t0), 90);
        EXPECT_FALSE(lock.TryLock(20));
    });
    other.join();
    EXPECT_EQ(lock.GetLockCount(), 1);
    lock.Unlock();
}

TEST(MscLockableTest, AnotherThreadMayReleaseAndNoReentrancy) {
    MscLockable lock("L");
    ASSERT_TRUE(lock.TryLock(0));
    EXPECT_FALSE(lock.TryLock(20));  // the holder waits like anyone else
    std::thread([&] { lock.Unlock(); }).join();
    EXPECT_TRUE(lock.TryLock(20));
    lock.Unlock();
}

TEST(MscLockableTest, SurplusUnlocksNeverRaiseAboveOne) {
    MscLockable lock("L");
    EXPECT_EQ(lock.Unlock(), 1);
    EXPECT_EQ(lock.Unlock(), 1);
    ASSERT_TRUE(lock.TryLock(10));
    EXPECT_FALSE(lock.TryLock(10));  // one slot only
    lock.Unlock();
}

TEST(MscLockableTest, UnlimitedLockWaitsUntilReleased) {
    MscLockable lock("L");
    lock.Lock(0);
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        lock.Lock(0);
        got = true;
        lock.Unlock();
    });
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_FALSE(got.load());
    lock.Unlock();
    waiter.join();
    EXPECT_TRUE(got.load());
}

// The thread that ends the process inside a callback lets go of what its frames hold, and only
// that: a lock another thread holds stays held.
TEST(MscLockableTest, ReleaseHeldByThisThreadLetsGoOfTheCallersLocksOnly) {
    MscLockable mine("mine"), also("also-mine"), theirs("theirs"), free("free");
    mine.Lock();
    also.Lock();
    std::promise<void> taken, release;
    std::thread other([&] {
        theirs.Lock();
        taken.set_value();
        release.get_future().wait();
        theirs.Unlock();
    });
    taken.get_future().wait();
    MscLockable::ReleaseHeldByThisThread();
    EXPECT_TRUE(mine.TryLock(1));
    EXPECT_TRUE(also.TryLock(1));
    EXPECT_TRUE(free.TryLock(1));
    EXPECT_FALSE(theirs.TryLock(1));
    release.set_value();
    other.join();
    EXPECT_TRUE(theirs.TryLock(1000));
}

TEST(MscLockableTest, SameNameGivesDifferentUniqueNames) {
    MscLockable a("same"), b("same");
    EXPECT_NE(a.GetName(), b.GetName());
    std::string prefix = std::to_string(MscSystemInfo::GetProcessId()) + ":same ";
    EXPECT_EQ(a.GetName().rfind(prefix, 0), 0u);
    EXPECT_EQ(a.GetName(), prefix + std::to_string(a.GetInstanceNumber()));
}

TEST(MscTimeoutTest, WakeUpEndsUnlimitedWaitAndIsLatched) {
    MscTimeout t("t");
    std::thread waker([&] {
        if (vq4test::WaitUntil([&] { return t.IsWaiting(); })) t.WakeUp();
    });
    EXPECT_TRUE(t.Wait(0));
    waker.join();
    // A wake-up that comes before the wait is not lost.
    t.WakeUp();
    auto t0 = Clock::now();
    EXPECT_TRUE(t.Wait(120000));
    EXPECT_LT(ElapsedMs(t0), 60000);  // far below the wait
    EXPECT_FALSE(t.Wait(10));         // and it is used up
}

class CountingThread : public MscThread {
  public:
    CountingThread() : MscThread("counter") {}
    ~CountingThread() override { Stop(); }
    std::atomic<int> rounds{0};

  protected:
    void Run() override {
        while (!IsStopRequested()) {
            ++rounds;
            Wait(120000);
        }
        Exit();
    }
};

// The end of the program cuts the waits of calls on the scanner, running and later ones, as
// timed out; a thread's own waits keep their time. Each cut wait is far longer than the test's
// deadline: only the cut ends it in time.
TEST(MscCallWaitsTest, EndCutsRunningAndLaterCallWaitsButNotTheThreadsOwn) {
    constexpr uint32_t kLong = 10 * 60 * 1000;
    MscTimeout answer("answer", true);
    std::atomic<int> ended{0};
    std::atomic<bool> woken{true};
    std::thread call([&] {
        woken = answer.Wait(kLong);
        ++ended;
        MscThread::Sleep(kLong);  // a pause between steps, begun after the end
        ++ended;
    });
    std::thread pause([&] {
        MscThread::Sleep(kLong);
        ++ended;
    });
    ASSERT_TRUE(vq4test::WaitUntil([&] { return answer.IsWaiting(); }));
    vq4test::ScopedProgramEnd end;
    EXPECT_TRUE(vq4test::WaitUntil([&] { return ended.load() == 3; }));
    call.join();
    pause.join();
    EXPECT_FALSE(woken.load());  // as timed out, not as an answer
    EXPECT_TRUE(MscCallWaits::Ended());
    // A later call wait ends at once; a wake-up that came first still counts.
    EXPECT_FALSE(answer.Wait(kLong));
    answer.WakeUp();
    EXPECT_TRUE(answer.Wait(kLong));
    // Not a call wait: it keeps its time.
    MscTimeout own("own");
    auto t0 = Clock::now();
    EXPECT_FALSE(own.Wait(50));
    EXPECT_GE(ElapsedMs(t0), 45);
    end.Resume();
    t0 = Clock::now();
    EXPECT_FALSE(answer.Wait(50));
    EXPECT_GE(ElapsedMs(t0), 45);
}

void FailWhileTheProgramEnds() {
    vq4test::ScopedProgramEnd end;
    ASSERT_TRUE(MscCallWaits::Ended());
    FAIL() << "failed on purpose while the program ends";
}

// A test that fails while it holds the program's end leaves the program going on for the cases
// after it; a resume before the scope's end is kept.
TEST(MscCallWaitsTest, AFailureWhileTheProgramEndsLeavesTheNextCaseGoingOn) {
    EXPECT_FATAL_FAILURE(FailWhileTheProgramEnds(), "failed on purpose");
    EXPECT_FALSE(MscCallWaits::Ended());
    {
        vq4test::ScopedProgramEnd end;
        end.Resume();
        EXPECT_FALSE(MscCallWaits::Ended());
    }
    EXPECT_FALSE(MscCallWaits::Ended());
}

TEST(MscThreadTest, StopWakesTheBodyPromptly) {
    CountingThread th;
    th.Start();
    ASSERT_TRUE(vq4test::WaitUntil([&] { return th.rounds.load() != 0; }));
    auto t0 = Clock::now();
    th.Stop();
    EXPECT_LT(ElapsedMs(t0), 60000);  // far below the body's wait
    EXPECT_FALSE(th.IsRunning());
}

TEST(MscThreadTest, StopBeforeTheBodyWaitsIsNotLost) {
    // The stop request races the body's first wait; it must still end well before its 120 s.
    for (int i = 0; i < 20; ++i) {
        CountingThread th;
        th.Start();
        auto t0 = Clock::now();
        th.Stop();
        EXPECT_LT(ElapsedMs(t0), 60000);
    }
}

TEST(MscThreadTest, TwoConcurrentStopsEndWithoutHang) {
    CountingThread th;
    th.Start();
    auto a = std::async(std::launch::async, [&] { th.Stop(); });
    auto b = std::async(std::launch::async, [&] { th.Stop(); });
    EXPECT_EQ(a.wait_for(vq4test::kWaitDeadline), std::future_status::ready);
    EXPECT_EQ(b.wait_for(vq4test::kWaitDeadline), std::future_status::ready);
    th.Stop();  // idempotent
    EXPECT_FALSE(th.IsRunning());
}

TEST(MscThreadTest, StopOfNeverStartedThreadAndDestroyRunningThread) {
    {
        CountingThread never;
        never.Stop();
    }
    {
        CountingThread running;
        running.Start();
    }  // destructor stops it
    SUCCEED();
}

TEST(MscThreadTest, StopBeforeTheFirstStartLeavesTheThreadStartable) {
    CountingThread th;
    th.Stop();
    EXPECT_FALSE(th.IsStopRequested());
    th.Start();
    EXPECT_TRUE(vq4test::WaitUntil([&] { return th.rounds.load() > 0; }));
    th.Stop();
    EXPECT_TRUE(th.IsStopRequested());
    EXPECT_FALSE(th.IsRunning());
}

class SelfStoppingThread : public MscThread {
  public:
    ~SelfStoppingThread() override { Stop(); }
    std::atomic<bool> done{false};

  protected:
    void Run() override {
        Stop();  // from its own thread: only marks the stop
        done = IsStopRequested();
    }
};

TEST(MscThreadTest, StopFromOwnThreadDoesNotDeadlock) {
    SelfStoppingThread th;
    th.Start();
    EXPECT_TRUE(vq4test::WaitUntil([&] { return th.done.load(); }));
    EXPECT_TRUE(vq4test::WaitUntil([&] { return !th.IsRunning(); }));
}

TEST(LockTraceTest, LockUnlockPairWritesFourLinesNamingTheLock) {
    MscLockTrace::Enable();
    MscLockable lock("TRACED");
    lock.Lock();
    lock.Unlock();
    std::string needle = "[" + lock.GetName() + "]";
    int lines = 0;
    // The trace may have begun its next file between the lines.
    for (const char* file : {"lock.txt.1", "lock.txt"}) {
        std::ifstream in(MscLogDirectory::Path() / file);
        for (std::string l; std::getline(in, l);)
            if (l.find(needle) != std::string::npos) ++lines;
    }
    EXPECT_EQ(lines, 4);
}

// An idle link locks and unlocks all the time: the trace keeps its last lines, whole, in at most
// two files of the size limit.
TEST(LockTraceTest, StaysBoundedAndKeepsTheLastLinesWhole) {
    MscLockTrace::Enable();
    MscLockable lock("BOUNDED");
    const std::string name = "[" + lock.GetName() + "]";
    const uint64_t perPair = ("++lock" + name + ": try to lock...\n").size() +
                             ("  lock" + name + ": ...lock finished\n").size() +
                             ("--lock" + name + ": try to unlock...\n").size() +
                             ("  lock" + name + ": ...unlock finished\n").size();
    for (uint64_t written = 0; written < 3 * MscLockTrace::kSizeLimit; written += perPair) {
        lock.Lock();
        lock.Unlock();
    }
    const auto trace = MscLogDirectory::Path() / "lock.txt";
    const auto before = MscLogDirectory::Path() / "lock.txt.1";
    EXPECT_LE(std::filesystem::file_size(trace), MscLockTrace::kSizeLimit);
    EXPECT_LE(std::filesystem::file_size(before), MscLockTrace::kSizeLimit);
    EXPECT_GE(std::filesystem::file_size(before), MscLockTrace::kSizeLimit - perPair);
    // Whole lines only, none lost where the file changed: each file ends with a line's end, and
    // this lock's lines run on through both files in the order its pairs wrote them.
    const std::string cycle[] = {
        "++lock" + name + ": try to lock...", "  lock" + name + ": ...lock finished",
        "--lock" + name + ": try to unlock...", "  lock" + name + ": ...unlock finished"};
    int next = -1;  // the line that must come next, once one was seen
    std::string last;
    for (const auto& file : {before, trace}) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_TRUE(!text.empty() && text.back() == '\n') << file << " ends inside a line";
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line.rfind("MSG:", 0) == 0) continue;
            if (line.find(name) == std::string::npos) {
                EXPECT_TRUE(IsWholeLockLine(line)) << file << ": " << line;
                continue;
            }
            const auto* at = std::find(std::begin(cycle), std::end(cycle), line);
            ASSERT_NE(at, std::end(cycle)) << file << ": " << line;
            const int index = static_cast<int>(at - std::begin(cycle));
            if (next >= 0) {
                ASSERT_EQ(index, next) << file << ": a line is missing before " << line;
            }
            next = (index + 1) % 4;
            last = line;
        }
    }
    EXPECT_EQ(last, cycle[3]);
}

}  // namespace
