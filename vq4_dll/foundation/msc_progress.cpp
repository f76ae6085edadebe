/*
 * Keeps one process-wide count of work done against a total and hands the resulting percentage to
 * a registered callback. Start, SetPosition, Advance and Finish update the atomic counters and
 * then go through Report, which stores the percentage before calling out. Action texts bypass the
 * counters. Where both locks are taken, the progress lock comes first and the slots mutex second;
 * keep that order.
 */
#include "foundation/msc_progress.h"

#include <atomic>
#include <mutex>

#include "foundation/msc_thread.h"

namespace {

struct ProgressState {
    std::atomic<uint32_t> total{0};
    std::atomic<uint32_t> done{0};
    std::atomic<int32_t> percent{0};
    // Guards the callback slots themselves, so that the unlocked Advance and Finish read them
    // without a data race; "progress-lock" keeps its own, wider meaning.
    std::mutex slots;
    MscProgress::StatusCallback status;
    MscProgress::ActionCallback action;
    MscProgress::VisibleCallback visible;
};

// Both live until the process ends: reports may still arrive from threads during exit.
ProgressState& State() {
    static ProgressState* state = new ProgressState;
    return *state;
}

MscLockable& ProgressLock() {
    static MscLockable* lock = new MscLockable("progress-lock");
    return *lock;
}

// 64-bit, so that large totals (byte counts) do not overflow done * 100.
int32_t PercentOf(uint32_t done, uint32_t total) {
    if (total == 0) return 100;
    // 3,000,000,000 of 4,000,000,000 gives 75, though the product exceeds 32 bits; 1 of 3 gives
    // 33.
    return static_cast<int32_t>(static_cast<uint64_t>(done) * 100 / total);
}

void Report(int32_t percent) {
    ProgressState& s = State();
    s.percent = percent;
    // The callback is copied under the mutex and called after its release, so a slow callback does
    // not hold up users of the slots. When the caller is Advance or Finish, the copy may still run
    // after a setter has replaced the slot.
    MscProgress::StatusCallback callback;
    {
        std::lock_guard<std::mutex> g(s.slots);
        callback = s.status;
    }
    if (callback) callback(static_cast<uint16_t>(percent));
}

}  // namespace

void MscProgress::SetStatusCallback(StatusCallback callback) {
    MscLockGuard lock(ProgressLock());
    std::lock_guard<std::mutex> g(State().slots);
    State().status = std::move(callback);
}

void MscProgress::SetActionCallback(ActionCallback callback) {
    MscLockGuard lock(ProgressLock());
    std::lock_guard<std::mutex> g(State().slots);
    State().action = std::move(callback);
}

void MscProgress::SetVisibleCallback(VisibleCallback callback) {
    MscLockGuard lock(ProgressLock());
    std::lock_guard<std::mutex> g(State().slots);
    State().visible = std::move(callback);
}

void MscProgress::Start(uint32_t total) {
    MscLockGuard lock(ProgressLock());
    ProgressState& s = State();
    s.total = total;
    s.done = 0;
    // Reports 0 even for a total of 0, where PercentOf would give 100.
    Report(0);
}

void MscProgress::SetPosition(uint32_t position) {
    MscLockGuard lock(ProgressLock());
    ProgressState& s = State();
    const uint32_t total = s.total;
    const uint32_t done = position > total ? total : position;
    s.done = done;
    Report(PercentOf(done, total));
}

void MscProgress::Advance(uint32_t step) {
    ProgressState& s = State();
    const uint32_t total = s.total;
    // A failed exchange reloads done, so next is recomputed from the other thread's value and no
    // step is lost. With total 10, done 8 and step 5, the step exceeds the remaining 2 and next
    // becomes 10.
    uint32_t done = s.done.load();
    uint32_t next = 0;
    do {
        // Saturating: done + step must not wrap around below the total.
        next = (done >= total || step > total - done) ? total : done + step;
    } while (!s.done.compare_exchange_weak(done, next));
    Report(PercentOf(next, total));
}

void MscProgress::Finish() {
    ProgressState& s = State();
    const uint32_t total = s.total;
    s.done = total;
    Report(PercentOf(total, total));
}

void MscProgress::SetAction(const std::string& textKey) {
    MscLockGuard lock(ProgressLock());
    ActionCallback callback;
    {
        std::lock_guard<std::mutex> g(State().slots);
        callback = State().action;
    }
    if (callback) callback(textKey);
}

uint32_t MscProgress::GetTotal() {
    return State().total;
}
uint32_t MscProgress::GetDone() {
    return State().done;
}
int32_t MscProgress::GetPercent() {
    return State().percent;
}

bool MscProgress::HasVisibleCallback() {
    // A std::function cannot be read while another thread assigns it, hence the mutex even for
    // this test.
    std::lock_guard<std::mutex> g(State().slots);
    return static_cast<bool>(State().visible);
}
