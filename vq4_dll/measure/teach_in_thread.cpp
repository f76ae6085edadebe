/*
 * Runs one teach-in on its own thread. Run opens the progress window, starts the teach-in under
 * targetMutex_ and sleeps on wake_ until RequestEnd or the time-out. The outcome hangs on
 * decided_: whoever exchanges it first, MarkCompleted or the give-up step in Run, settles it. At
 * the end the thread closes its window, drops running_ and lingers until an end is requested.
 */
#include "measure/teach_in_thread.h"

#include <exception>

#include "foundation/exception_report.h"
#include "measure/cmd_vq4_processing.h"
#include "measure/cmd_window_calls.h"

namespace {
constexpr const char* kSource = "src\\cmdprocessinterface";
}

TeachInThread::Timing& TeachInThread::GetTiming() {
    static Timing timing;
    return timing;
}

TeachInThread::TeachInThread(ConArea* target, uint16_t scans, uint16_t offset, double startAngle,
                             double stopAngle)
    : MscThread("TeachInThread"),
      target_(target),
      scans_(scans),
      offset_(offset),
      startAngle_(startAngle),
      stopAngle_(stopAngle) {
    registration_ = std::make_unique<MscSingleInstance<TeachInThread>>(this);
}

TeachInThread::~TeachInThread() {
    Stop();
    registration_.reset();
}

void TeachInThread::Stop() {
    // Set before the end request: a thread woken by it must already see the flag in CloseProgress.
    ownerStop_ = true;
    RequestEnd();
    MscThread::Stop();
}

void TeachInThread::CloseProgress() {
    if (ownerStop_) return;
    // The exchange lets either this thread or TakeOpenProgress close the window, never both.
    if (progressOpen_.exchange(false)) CmdWindowCalls::CloseProgress();
}

void TeachInThread::RequestEnd() {
    endRequested_ = true;
    wake_.WakeUp();
}

bool TeachInThread::MarkCompleted() {
    const bool completed = !decided_.exchange(true);
    RequestEnd();
    return completed;
}

bool TeachInThread::ForgetTarget(const ConArea* area) {
    // Waits while Run is inside StartTeachIn with the same lock, so the target cannot go in the
    // middle of the start.
    std::lock_guard<std::mutex> lock(targetMutex_);
    if (!area || target_ != area) return false;
    target_ = nullptr;
    RequestEnd();
    return true;
}

void TeachInThread::Run() {
    const Timing timing = GetTiming();
    if (IsEndRequested()) {
        // Stopped before it began: no window, no teach-in.
        decided_ = true;
        failed_ = true;
        running_ = false;
        Exit();
        return;
    }
    running_ = true;
    try {
        // Set before the call, so that a window whose opening throws is still closed below.
        progressOpen_ = true;
        CmdWindowCalls::OpenProgress("TEACH-IN");
        {
            // The contour module may delete the target meanwhile: it forgets it here first.
            std::lock_guard<std::mutex> lock(targetMutex_);
            if (!target_)
                throw CmdVQ4Processing::EX_ErrorWhileTeachIn("the target area no longer exists.");
            MscSingleInstance<CmdVQ4Processing>::GetUser()->StartTeachIn(
                scans_, offset_, startAngle_, stopAngle_, target_);
        }
        for (uint32_t step = 0; step < timing.steps && !IsEndRequested(); ++step)
            wake_.Wait(timing.stepMs);
        // Not completed in time, or stopped from outside; unless the receiving thread has
        // completed it meanwhile, which is decided under the processing lock: a completion
        // that has written the target always reaches MarkCompleted before this can run.
        MscSingleInstance<CmdVQ4Processing>::GetUser()->GiveUpTeachIn([this] {
            // MarkCompleted came first: failed_ stays down.
            if (decided_.exchange(true)) return false;
            failed_ = true;
            return true;
        });
    } catch (const EX_Base& ex) {
        decided_ = true;
        failed_ = true;
        reportException(ex, kSource, __LINE__);
    } catch (const std::exception& ex) {
        decided_ = true;
        failed_ = true;
        reportStdException(ex, kSource, __LINE__);
    } catch (...) {
        decided_ = true;
        failed_ = true;
    }
    CloseProgress();
    running_ = false;
    while (!IsEndRequested()) wake_.Wait(timing.idleStepMs);
    Exit();
}
