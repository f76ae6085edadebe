/*
 * Implements the lock trace, a binary semaphore, a start signal, an interruptible wait and a
 * worker thread built from them. Locks and call waits register themselves in process-wide lists,
 * so that one thread can release all locks it holds, or one end can cut the waits of many threads.
 * A worker is created by Start, held at its start signal until its id is stored, and ended by
 * Stop, which sets a flag, wakes its sleep and joins it.
 */
#include "foundation/msc_thread.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/log_directory.h"
#include "foundation/msc_system_info.h"

std::string mscMakeUniqueName(const std::string& name, unsigned long number) {
    std::ostringstream os;
    // Process 4711, name "read" and number 3 give "4711:read 3".
    os << MscSystemInfo::GetProcessId() << ":" << name << " " << number;
    return os.str();
}

namespace {
std::atomic<bool> g_lockLogging{false};

std::mutex& TraceMutex() {
    static std::mutex m;
    return m;
}

// The open trace file and what the process wrote to it.
struct TraceFile {
    std::string path;
    std::ofstream stream;
    // Characters written since the file was last emptied; the size limit is checked against this
    // count, not against the disk.
    uint64_t size = 0;
};
}  // namespace

namespace MscLockTrace {
void Enable() {
    g_lockLogging = true;
}
bool IsEnabled() {
    return g_lockLogging.load();
}
}  // namespace MscLockTrace

void mscWriteLockTrace(const std::string& text) {
    // A plain mutex, because an MscLockable would trace its own locking and come back here. It
    // also covers the change of files, so lines do not mix.
    std::lock_guard<std::mutex> lock(TraceMutex());
    // Emptied at the first trace line of the process, appended to afterwards. Never destroyed:
    // threads and done calls at exit still use it (foundation/msc_exit.h).
    static TraceFile& trace = *[] {
        auto* t = new TraceFile;
        t->path = MscLogDirectory::FileFor("lock.txt");
        std::remove((t->path + ".1").c_str());
        t->stream.open(t->path, std::ios::trunc);
        return t;
    }();
    // With 8388600 characters written, a text of 20 would pass the limit of 8388608, so the file
    // is moved away and the count restarts at 20. The test for a size above 0 lets a text longer
    // than the limit go into an empty file.
    if (trace.size > 0 && trace.size + text.size() > MscLockTrace::kSizeLimit) {
        trace.stream.close();
        std::rename(trace.path.c_str(), (trace.path + ".1").c_str());
        trace.stream.clear();
        trace.stream.open(trace.path, std::ios::trunc);
        trace.size = 0;
    }
    // If the file cannot be opened the line is dropped, and the locking that produced it goes on.
    if (!trace.stream) return;
    trace.stream << text;
    trace.stream.flush();
    trace.size += text.size();
}

void mscTraceMessage(const std::string& text) {
    if (MscLockTrace::IsEnabled()) mscWriteLockTrace("MSG:" + text + "\n");
}

// ---------------------------------------------------------------------------------------------

namespace {

// The locks that exist. Never destroyed: locks of objects that outlive the statics use it.
struct LockList {
    std::mutex mutex;
    MscLockable* first = nullptr;
};

LockList& lockList() {
    static LockList& list = *new LockList;
    return list;
}

}  // namespace

MscLockable::MscLockable(const std::string& name)
    : name_(mscMakeUniqueName(name, GetInstanceNumber())) {
    LockList& list = lockList();
    std::lock_guard<std::mutex> lk(list.mutex);
    next_ = list.first;
    if (next_) next_->previous_ = this;
    list.first = this;
}

MscLockable::~MscLockable() {
    // Done before the list mutex is taken. On a lock nobody holds or awaits the count is 0 and
    // this does nothing.
    Unlock();
    LockList& list = lockList();
    std::lock_guard<std::mutex> lk(list.mutex);
    if (previous_)
        previous_->next_ = next_;
    else
        list.first = next_;
    if (next_) next_->previous_ = previous_;
}

void MscLockable::ReleaseHeldByThisThread() {
    const std::thread::id self = std::this_thread::get_id();
    LockList& list = lockList();
    // Held during the whole walk so that no lock leaves the list meanwhile. Unlock does not take
    // this mutex; an override that created or destroyed an MscLockable would block on it.
    std::lock_guard<std::mutex> lk(list.mutex);
    for (MscLockable* lock = list.first; lock; lock = lock->next_)
        if (lock->holder_.load() == self) lock->Unlock();
}

void MscLockable::Print(std::ostream& os) const {
    if (!name_.empty()) os << name_;
}

bool MscLockable::Acquire(uint32_t timeoutMs) {
    // Counts the holder and those waiting. If A holds and B waits the count is 2; A's unlock makes
    // it 1 while B takes over, and B's unlock makes it 0. A timeout takes its own share back
    // below.
    ++lockCount_;
    // Read once, so that the lines of one attempt appear together or not at all, even if tracing
    // is enabled in between.
    bool tracing = MscLockTrace::IsEnabled();
    if (tracing) mscWriteLockTrace("++lock[" + name_ + "]: try to lock...\n");
    bool taken;
    {
        std::unique_lock<std::mutex> lk(mutex_);
        if (timeoutMs == 0) {
            cv_.wait(lk, [this] { return available_; });
            taken = true;
        } else {
            // Returns the state of the condition at the end, so a lock freed just as the time runs
            // out is still taken.
            taken = cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                                 [this] { return available_; });
        }
        if (taken) {
            available_ = false;
            holder_ = std::this_thread::get_id();
        }
    }
    // Written after mutex_ is released, so file output does not hold up a thread that wants to
    // unlock.
    if (tracing) {
        mscWriteLockTrace("  lock[" + name_ + "]: ...lock finished\n");
        if (!taken) mscWriteLockTrace("  lock[" + name_ + "]: timeout occured\n");
    }
    if (!taken) --lockCount_;
    return taken;
}

int MscLockable::Lock(uint32_t timeoutMs) {
    Acquire(timeoutMs);
    return 1;
}

bool MscLockable::TryLock(uint32_t timeoutMs) {
    return Acquire(timeoutMs);
}

int MscLockable::Unlock() {
    // Surplus unlocks (destructors unlock unconditionally) never raise the count above one.
    int32_t current = lockCount_.load();
    // A failed exchange reloads current, so the test for 0 runs again on the new value. With a
    // count of 1 and two unlocks at once, one sets it to 0 and the other returns without touching
    // the semaphore.
    do {
        if (current <= 0) return 1;
    } while (!lockCount_.compare_exchange_weak(current, current - 1));
    bool tracing = MscLockTrace::IsEnabled();
    if (tracing) mscWriteLockTrace("--lock[" + name_ + "]: try to unlock...\n");
    {
        std::lock_guard<std::mutex> lk(mutex_);
        available_ = true;
        holder_ = std::thread::id();
    }
    // One unlock admits one taker, so waking a single waiter is enough.
    cv_.notify_one();
    if (tracing) mscWriteLockTrace("  lock[" + name_ + "]: ...unlock finished\n");
    return 1;
}

// ---------------------------------------------------------------------------------------------

MscInternalSignal::MscInternalSignal(const std::string& name) : name_(name) {}

void MscInternalSignal::Wait() {
    std::unique_lock<std::mutex> lk(mutex_);
    cv_.wait(lk, [this] { return signalled_; });
}

void MscInternalSignal::Signal() {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        signalled_ = true;
    }
    // The signal stays on, so all waiters may pass.
    cv_.notify_all();
}

bool MscInternalSignal::IsSignalled() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return signalled_;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The call waits that exist, so that an end reaches those already waiting.
struct CallWaits {
    std::atomic<bool> ended{false};
    // Counts the ends; a call's mark names the end it met.
    std::atomic<uint64_t> end{0};
    // Ended for every thread but this one, for good.
    std::atomic<bool> endedForOthers{false};
    std::atomic<std::thread::id> keeper{};
    std::mutex mutex;
    std::set<MscTimeout*> waits;
    // The pauses of MscThread::Sleep.
    std::condition_variable pauses;
};

CallWaits& callWaits() {
    static CallWaits* const waits = new CallWaits;  // outlives every waiting thread
    return *waits;
}

}  // namespace

// The end the calling thread's running call met; 0 none.
thread_local uint64_t t_cutBy = 0;

namespace MscCallWaits {
void End() {
    CallWaits& c = callWaits();
    std::lock_guard<std::mutex> lk(c.mutex);
    // A repeated End keeps the number, so marks already set stay valid. After Resume, the next End
    // gets a new number and older marks no longer match.
    if (!c.ended.load()) c.end.fetch_add(1);
    c.ended.store(true);
    // The lock order is this mutex first, then the mutex of each wait. The flag is already set, so
    // a woken wait finds itself cut.
    for (MscTimeout* wait : c.waits) wait->CallWaitsEnded();
    c.pauses.notify_all();
}
void Resume() {
    // Lifts only what End set; an end made by EndForOthers stays.
    callWaits().ended.store(false);
}
void EndForOthers() {
    CallWaits& c = callWaits();
    std::lock_guard<std::mutex> lk(c.mutex);
    // Stored before the flag, so a thread that sees the flag also sees which thread is exempt.
    c.keeper.store(std::this_thread::get_id());
    // The calls it cuts are marked as ended by it, as by End.
    if (!c.ended.load() && !c.endedForOthers.load()) c.end.fetch_add(1);
    c.endedForOthers.store(true);
    for (MscTimeout* wait : c.waits) wait->CallWaitsEnded();
    c.pauses.notify_all();
}
bool Ended() {
    // Reads atomics only and must not take the CallWaits mutex: Sleep calls this while holding it,
    // and MscTimeout::Wait calls it under its own mutex, which would reverse the lock order of
    // End.
    const CallWaits& c = callWaits();
    return c.ended.load() ||
           (c.endedForOthers.load() && c.keeper.load() != std::this_thread::get_id());
}
void NoteCut() {
    if (Ended()) t_cutBy = callWaits().end.load();
}
bool CutHere() {
    return t_cutBy != 0 && Ended() && t_cutBy == callWaits().end.load();
}
void RefuseRequest(const std::string& what) {
    if (!Ended()) return;
    NoteCut();
    throw MscCallEnded(what);
}
CallScope::CallScope() : outer_(t_cutBy) {
    t_cutBy = 0;
}
CallScope::~CallScope() {
    // If this call was cut, its mark stays for the outer call; otherwise the outer mark returns.
    // With outer mark 2 and no cut here, 2 is restored.
    if (t_cutBy == 0) t_cutBy = outer_;
}
}  // namespace MscCallWaits

MscTimeout::MscTimeout(const std::string& name, bool callWait)
    : name_(name + "-timeout"), callWait_(callWait) {
    // Other waits stay out of the list, so End does not reach them.
    if (!callWait_) return;
    std::lock_guard<std::mutex> lk(callWaits().mutex);
    callWaits().waits.insert(this);
}

MscTimeout::~MscTimeout() {
    if (!callWait_) return;
    // End walks the list under this mutex, so it cannot meet a wait that is already destroyed.
    std::lock_guard<std::mutex> lk(callWaits().mutex);
    callWaits().waits.erase(this);
}

bool MscTimeout::Cut() const {
    return callWait_ && MscCallWaits::Ended();
}

bool MscTimeout::Wait(uint32_t ms) {
    std::unique_lock<std::mutex> lk(mutex_);
    // A kept wake-up is tested before the cut and wins over it. It is used up here, and several
    // wake-ups before one wait count as one.
    if (wakeUpPending_) {
        wakeUpPending_ = false;
        return true;
    }
    if (Cut()) {
        MscCallWaits::NoteCut();
        return false;
    }
    waiting_ = true;
    if (ms == 0) {
        cv_.wait(lk, [this] { return wakeUpPending_ || Cut(); });
    } else {
        cv_.wait_for(lk, std::chrono::milliseconds(ms), [this] { return wakeUpPending_ || Cut(); });
    }
    const bool woken = wakeUpPending_;
    wakeUpPending_ = false;
    waiting_ = false;
    // Marked only when the cut ended the wait; a wake-up or a plain timeout leaves the call
    // unmarked.
    if (!woken && Cut()) MscCallWaits::NoteCut();
    return woken;
}

void MscTimeout::WakeUp() {
    {
        std::lock_guard<std::mutex> lk(mutex_);
        wakeUpPending_ = true;
    }
    cv_.notify_all();
}

void MscTimeout::CallWaitsEnded() {
    // Taken so that a wait between its check and its sleep is not missed.
    { std::lock_guard<std::mutex> lk(mutex_); }
    cv_.notify_all();
}

bool MscTimeout::IsWaiting() const {
    std::lock_guard<std::mutex> lk(mutex_);
    return waiting_;
}

// ---------------------------------------------------------------------------------------------

MscThread::MscThread(const std::string& name)
    : startSignal_(mscMakeUniqueName("start-signal", GetInstanceNumber())),
      objectLock_(mscMakeUniqueName("object-lock", GetInstanceNumber())),
      sleep_("sleep") {
    SetName(name);
}

MscThread::~MscThread() {
    MscThread::Stop();
    // Destroyed from its own body: the thread cannot join itself, it ends on its own.
    std::lock_guard<std::mutex> lk(joinMutex_);
    // Destroying a std::thread that is still joinable would end the process through
    // std::terminate.
    if (thread_.joinable()) thread_.detach();
}

void MscThread::Print(std::ostream& os) const {
    std::string n = GetName();
    if (!n.empty()) os << n;
}

void MscThread::SetName(const std::string& name) {
    std::lock_guard<std::mutex> lk(nameMutex_);
    name_ = name;
}

std::string MscThread::GetName() const {
    std::lock_guard<std::mutex> lk(nameMutex_);
    return name_;
}

void MscThread::Start() {
    mscTraceMessage("##thread[" + GetName() + "]: try to start...\n");
    {
        std::lock_guard<std::mutex> lk(joinMutex_);
        // started_ is not reset by Stop, so a stopped thread cannot be started again. If creation
        // fails it stays false, and Start may be tried again.
        if (!stopRequested_ && !started_) {
            try {
                running_ = true;
                thread_ = std::thread(&MscThread::Entry, this);
                // Stored before the start signal, so a body that calls Stop on itself is
                // recognised and does not try to join itself.
                threadId_ = thread_.get_id();
            } catch (const std::system_error&) {
                running_ = false;
                throw EX_CannotCreateThread(GetName());
            }
            started_ = true;
            startSignal_.Signal();
        }
    }
    mscTraceMessage("##thread[" + GetName() + "]: ...start finished\n");
}

void MscThread::Entry() {
    startSignal_.Wait();
    try {
        Run();
    } catch (...) {
        // A body must not end the process; its own code reports what it catches.
    }
    // Also reached when Run throws or an override does not call Exit.
    running_ = false;
}

void MscThread::Stop() {
    mscTraceMessage("##thread[" + GetName() + "]: try to stop...\n");
    if (threadId_.load() == std::this_thread::get_id()) {
        RequestStop();
    } else {
        // Only a thread that exists is asked to stop: a stop before the first start must not
        // keep the thread from ever starting.
        std::lock_guard<std::mutex> lk(joinMutex_);
        if (thread_.joinable()) {
            RequestStop();
            // Joined with joinMutex_ held: a second stopper waits for it and then finds nothing to
            // join. The body must not call Start on its own object meanwhile, and the caller must
            // not hold a lock the body needs to finish.
            thread_.join();
        }
    }
    mscTraceMessage("##thread[" + GetName() + "]: ...stop finished\n");
}

void MscThread::RequestStop() {
    // Set before the wake-up, so the woken body sees the flag when it tests its loop condition.
    stopRequested_ = true;
    sleep_.WakeUp();
}

void MscThread::Run() {
    while (!IsStopRequested()) Wait(10000);
    Exit();
}

void MscThread::Sleep(uint32_t ms) {
    CallWaits& c = callWaits();
    std::unique_lock<std::mutex> lk(c.mutex);
    // Returns true only when the end has cut the pause, at once if it already stands; a pause that
    // ran its full time is not marked. Here 0 ms means no pause, unlike MscTimeout::Wait, where 0
    // waits without limit.
    if (c.pauses.wait_for(lk, std::chrono::milliseconds(ms), [] { return MscCallWaits::Ended(); }))
        MscCallWaits::NoteCut();
}
