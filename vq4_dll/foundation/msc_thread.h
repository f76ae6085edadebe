#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"

// Common base of the synchronisation classes; its instance number identifies an object in
// traces and as an error source.
class MscThreadBase : public MscBase {};

// "<pid>:<name> <number>": names that never collide between processes or objects.
std::string mscMakeUniqueName(const std::string& name, unsigned long number);

// Lock trace "lock.txt" in the log directory, written only while lock logging is on. Every lock
// of the idle link writes to it, so it is kept bounded: when a line would take the file past the
// size limit, the file becomes "lock.txt.1" (replacing the one before) and a new one begins. The
// trace thus holds the last lines, at most twice the limit on disk.
namespace MscLockTrace {
void Enable();  // switched on once, never off again
bool IsEnabled();
inline constexpr uint64_t kSizeLimit = 8u * 1024 * 1024;
}  // namespace MscLockTrace
void mscWriteLockTrace(const std::string& text);
void mscTraceMessage(const std::string& text);

// Named binary semaphore (initial and maximum count 1). It is not a mutex: any thread may
// unlock it, and a thread that locks it twice waits like any other thread.
class MscLockable : public MscThreadBase {
  public:
    explicit MscLockable(const std::string& name);
    ~MscLockable() override;  // unlocks once

    MscLockable(const MscLockable&) = delete;
    MscLockable& operator=(const MscLockable&) = delete;

    void Print(std::ostream& os) const override;

    // Timeout in ms, 0 waits without limit. Returns 1 also after a timeout, which is not an
    // error; callers that must know whether they hold the lock use TryLock.
    virtual int Lock(uint32_t timeoutMs = 0);
    int Lock2(uint32_t timeoutMs) { return Lock(timeoutMs); }
    virtual int Unlock();

    // true when the lock was taken within the timeout (0: without limit).
    bool TryLock(uint32_t timeoutMs);

    const std::string& GetName() const { return name_; }
    int32_t GetLockCount() const { return lockCount_.load(); }

    // Unlocks every lock the calling thread took and still holds. For the thread that ends the
    // process inside a callback: the frames below it never return to unlock, and the done calls
    // at exit, on this same thread, would otherwise wait for them for ever.
    static void ReleaseHeldByThisThread();

    class EX_CreateError : public EX_Base {
      public:
        explicit EX_CreateError(const std::string& name) : EX_Base("MscLockable::EX_CreateError") {
            GetStream() << "cannot create the lockable-object " << name;
        }
    };
    class EX_LockError : public EX_Base {
      public:
        explicit EX_LockError(const std::string& name) : EX_Base("MscLockable::EX_LockError") {
            GetStream() << "cannot lock the lockable-object " << name;
        }
    };

  private:
    bool Acquire(uint32_t timeoutMs);

    std::string name_;
    std::atomic<int32_t> lockCount_{0};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool available_ = true;
    // The thread that took the lock, while it is taken.
    std::atomic<std::thread::id> holder_{};
    // Every lock that exists, in a list of its own: ReleaseHeldByThisThread looks them over.
    MscLockable* previous_ = nullptr;
    MscLockable* next_ = nullptr;
};

// Scope guard for an MscLockable that is released on every path, exceptions included.
class MscLockGuard {
  public:
    explicit MscLockGuard(MscLockable& lock, uint32_t timeoutMs = 0) : lock_(lock) {
        lock_.Lock(timeoutMs);
    }
    ~MscLockGuard() { lock_.Unlock(); }
    MscLockGuard(const MscLockGuard&) = delete;
    MscLockGuard& operator=(const MscLockGuard&) = delete;

  private:
    MscLockable& lock_;
};

// One-shot start signal: unsignalled until Signal, then signalled for good.
class MscInternalSignal : public MscThreadBase {
  public:
    explicit MscInternalSignal(const std::string& name);
    void Reset() {}
    void Release() {}
    void Wait();
    void Signal();
    bool IsSignalled() const;

  private:
    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

// The waits of a call on the scanner (an acknowledgement, an answer, a pause between the steps
// of an exchange) while the program ends: it does not wait for a scanner that may never answer.
// End() cuts those running now and every later one, as if their time had run out, until
// Resume(). The waits of the library's own threads (read, connection check, viewers) are not
// call waits: they keep their pace and end with their thread.
// EndForOthers() does the same for good for every thread but the calling one: the process ends
// on it, and its done calls still wait for the scanner's answers.
namespace MscCallWaits {
void End();
void Resume();
void EndForOthers();
// Whether the call waits of the calling thread are cut.
bool Ended();

// Whether the calling thread's running call met the end: one of its call waits was cut, its
// send stopped or a new request of it refused. Each of those marks the call; a failure it then
// reports is the end's doing, not a fault, and is logged so (foundation/exception_report.h). A
// mark counts only while the end it met stands.
bool CutHere();
void NoteCut();
// Nothing new is asked of the scanner once the end is asked: throws MscCallEnded, with what
// would have begun, and marks the call. The requests the end itself sends (giving up a
// pending write, ending the measurement output) do not come here.
void RefuseRequest(const std::string& what);

// One library call on this thread: the mark of an earlier call does not count for it, and its
// own stays for the call around it.
class CallScope {
  public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

  private:
    uint64_t outer_;
};
}  // namespace MscCallWaits

// A call that did not begin, or did not finish, because the program ends: no fault.
class MscCallEnded : public std::runtime_error {
  public:
    explicit MscCallEnded(const std::string& what)
        : std::runtime_error(what + ": ended by the program's end") {}
};

// Interruptible wait. A wake-up that arrives while nobody waits is kept and ends the next
// wait at once, so a stop request just before a long wait is never lost. A call wait (see
// MscCallWaits) also ends, as timed out, when the call waits are ended.
class MscTimeout : public MscThreadBase {
  public:
    explicit MscTimeout(const std::string& name, bool callWait = false);
    ~MscTimeout() override;
    MscTimeout(const MscTimeout&) = delete;
    MscTimeout& operator=(const MscTimeout&) = delete;
    // ms == 0 waits until WakeUp. Returns true when ended by WakeUp.
    bool Wait(uint32_t ms);
    void WakeUp();
    bool IsWaiting() const;
    // Ends a running call wait (the call waits were ended meanwhile).
    void CallWaitsEnded();

  private:
    bool Cut() const;

    std::string name_;
    const bool callWait_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool waiting_ = false;
    bool wakeUpPending_ = false;
};

// Worker thread with start signal, stop flag and end wait. Derived classes override Run and
// must call Stop() in their own destructor, before their members go away.
class MscThread : public MscThreadBase {
  public:
    explicit MscThread(const std::string& name = "");
    ~MscThread() override;

    MscThread(const MscThread&) = delete;
    MscThread& operator=(const MscThread&) = delete;

    void Print(std::ostream& os) const override;

    void SetName(const std::string& name);
    std::string GetName() const;

    // Starts the thread once; a second Start on a started thread does nothing.
    virtual void Start();
    // Sets the stop flag, wakes the body and waits for its end. Idempotent; two threads may
    // stop the same thread at once (one joins, the other waits for the end). Called from
    // the thread itself it only sets the flag. A thread that was never started is left as it
    // is, so a later Start still starts it.
    virtual void Stop();

    bool IsStopRequested() const { return stopRequested_.load(); }
    bool IsRunning() const { return running_.load(); }

    // Sleeps up to ms on the thread's own timeout; Stop ends it early. true when woken.
    bool Wait(uint32_t ms) { return sleep_.Wait(ms); }
    // A pause of a call on the scanner: a call wait (MscCallWaits).
    static void Sleep(uint32_t ms);

    class EX_CannotCreateThread : public EX_Base {
      public:
        explicit EX_CannotCreateThread(const std::string& name)
            : EX_Base("MscThread::EX_CannotCreateThread") {
            GetStream() << "can't create thread ";
            if (!name.empty()) GetStream() << name;
        }
    };

  protected:
    // The thread's body: loops while !IsStopRequested() and returns; the thread then ends.
    virtual void Run();
    // Kept for bodies written in the classic shape: marks the body finished. The thread ends
    // when Run returns.
    void Exit() { running_ = false; }

    MscLockable& GetObjectLock() { return objectLock_; }

  private:
    void Entry();
    void RequestStop();

    mutable std::mutex nameMutex_;
    std::string name_;
    MscInternalSignal startSignal_;
    MscLockable objectLock_;
    MscTimeout sleep_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};

    std::mutex joinMutex_;  // serialises Start/Stop; the second stopper waits here
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
    bool started_ = false;
};
