#pragma once

// The thread of one teach-in: opens the progress window, starts the teach-in of the registered
// CmdVQ4Processing and waits for its end, at most a minute. The teach-in itself completes on the
// protocol's receiving thread, which then only marks this thread completed and asks it to end;
// joining and deleting are left to the owner (cmdTeachInStop).
//
// Window operations go to the GUI thread and wait for it, and the owner usually runs there: a
// thread that the owner joins must not be in one. So the running flag falls only after the
// thread has closed its progress window, and a thread stopped by its owner leaves the window
// open for the owner to close after the join (TakeOpenProgress).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"

class ConArea;

class TeachInThread : public MscThread {
  public:
    // The wait for the teach-in's end: steps of stepMs, at most steps of them; then steps of
    // idleStepMs until the stop request. Read when a thread starts; tests shorten it.
    struct Timing {
        uint32_t stepMs = 1000;
        uint32_t steps = 60;
        uint32_t idleStepMs = 250;
    };
    static Timing& GetTiming();

    // Registers the one thread (EX_InstanceExists when one exists); target is not owned.
    TeachInThread(ConArea* target, uint16_t scans, uint16_t offset, double startAngle,
                  double stopAngle);
    ~TeachInThread() override;

    // Ends the wait at once and waits for the thread's end.
    void Stop() override;
    // True once when the thread ended with its progress window still open (stopped by its
    // owner); the caller closes it then.
    bool TakeOpenProgress() { return progressOpen_.exchange(false); }

    // Called by the teach-in's end on the receiving thread: marks the teach-in completed and
    // asks the thread to end, without waiting for it. False when the thread had already given
    // up (time-out or stop request): the teach-in then counts as failed.
    bool MarkCompleted();
    // Forgets the target when it is area, so that the thread never starts on it, and asks the
    // thread to end. True when area was the target.
    bool ForgetTarget(const ConArea* area);

    bool HasFailed() const { return failed_.load(); }
    // True from construction until the teach-in has ended and its progress window is closed
    // (not whether the thread itself still runs).
    bool IsRunning() const { return running_.load(); }

  protected:
    void Run() override;

  private:
    void RequestEnd();
    // Closes the progress window unless the owner is joining this thread.
    void CloseProgress();
    bool IsEndRequested() const { return endRequested_.load() || IsStopRequested(); }

    std::unique_ptr<MscSingleInstance<TeachInThread>> registration_;
    std::atomic<bool> failed_{false};
    std::mutex targetMutex_;
    ConArea* target_;
    uint16_t scans_;
    uint16_t offset_;
    double startAngle_;
    double stopAngle_;
    std::atomic<bool> running_{true};
    std::atomic<bool> decided_{false};  // set by whoever decides completed or failed first
    std::atomic<bool> endRequested_{false};
    std::atomic<bool> ownerStop_{false};
    std::atomic<bool> progressOpen_{false};
    MscTimeout wake_{"teach-in-wake"};
};
