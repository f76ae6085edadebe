#include "foundation/msc_exit.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/msc_thread.h"

namespace {

// The waits of the end (the GUI thread's hand-over, the running calls) are over this long after
// its start: a running call that has not come back by then is left behind, and the ending goes
// on rather than hang. The rest of the bound is the done calls'.
constexpr auto kWaitsBound = MscExit::kEndBound * 3 / 4;

struct Registry {
    std::mutex mutex;
    std::map<int, void (*)()> started;
    std::once_flag atExit;
    std::atomic<bool> atExitRegistered{false};
    std::atomic<bool> ending{false};
    // Set by the first run of the exit handler, which may be registered more than once.
    std::atomic<bool> ended{false};
    std::atomic<MscExit::WindowsEnd> windowsEnd{nullptr};
    // The threads inside a call of a client.
    std::atomic<int> calls{0};
};

// Never destroyed: the exit handler and calls after it use it.
Registry& registry() {
    static Registry& r = *new Registry;
    return r;
}

// The depth of calls of this thread, and whether it is the thread that ends the library.
thread_local int t_callDepth = 0;
thread_local bool t_ending = false;

void endAllAtExit() {
    MscExit::EndAll();
}

}  // namespace

namespace MscExit {

void Started(Order order, void (*end)()) {
    Registry& r = registry();
    // Registered at the first start: at exit it runs before the statics made until now (the
    // library's globals) are destroyed, but after those made later are (see the header).
    std::call_once(r.atExit, [&r] {
        std::atexit(&endAllAtExit);
        r.atExitRegistered = true;
    });
    std::lock_guard<std::mutex> lock(r.mutex);
    r.started[order] = end;
}

void Done(Order order) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.started.erase(order);
}

void SetWindowsEnd(WindowsEnd end) {
    registry().windowsEnd.store(end);
}

void EndBeforeStaticsMadeUntilNow() {
    // Without a start there is nothing to end.
    if (registry().atExitRegistered.load()) std::atexit(&endAllAtExit);
}

void ParkForGood() {
    if (t_callDepth > 0 && !t_ending) registry().calls.fetch_sub(1);
    t_callDepth = 0;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void EndAll() {
    Registry& r = registry();
    if (r.ended.exchange(true)) return;
    const auto waitsEnd = std::chrono::steady_clock::now() + kWaitsBound;
    t_ending = true;
    // The frames below this thread (a callback that called exit) never return to unlock.
    MscLockable::ReleaseHeldByThisThread();
    // Counted first, looked at after: a call either sees the ending or is waited for.
    r.ending.store(true);
    MscCallWaits::EndForOthers();
    // Before the running calls are waited for: a call of the GUI thread may be one of them.
    if (WindowsEnd windows = r.windowsEnd.load()) windows(waitsEnd);
    const int own = t_callDepth > 0 ? 1 : 0;
    while (r.calls.load() > own && std::chrono::steady_clock::now() < waitsEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (;;) {
        void (*end)() = nullptr;
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            if (r.started.empty()) return;
            auto last = std::prev(r.started.end());
            end = last->second;
            r.started.erase(last);
        }
        // A done call reports its own failures; the next module ends all the same.
        if (end) end();
    }
}

int StartedCount() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<int>(r.started.size());
}

bool Ending() {
    return registry().ending.load();
}

Call::Call() {
    if (t_callDepth++ > 0 || t_ending) return;
    Registry& r = registry();
    r.calls.fetch_add(1);
    if (!r.ending.load()) return;
    r.calls.fetch_sub(1);
    --t_callDepth;
    refused_ = true;
}

Call::~Call() {
    if (refused_) return;
    if (--t_callDepth == 0 && !t_ending) registry().calls.fetch_sub(1);
}

}  // namespace MscExit
