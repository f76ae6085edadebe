#pragma once

// Every window of the library lives on the GUI thread (the thread of the QApplication).
// Library code runs on many threads (the caller's, viewer threads, protocol threads), so
// every window operation goes through this helper: it runs the operation directly when the
// caller already is the GUI thread and otherwise hands it to the GUI thread and waits.
//
// Waits that the GUI thread itself may have to do on a library thread (a start handshake,
// a lock, the end of a viewer thread) keep its events flowing, so that a worker that is
// handing a window operation to the GUI thread at that moment can finish.

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "foundation/ex_base.h"

class MscLockable;
class MscThread;

class VclGuiThread {
  public:
    // True while a QApplication exists.
    static bool HasApplication();
    // True when the calling thread is the GUI thread (false without an application).
    static bool IsGuiThread();

    // Runs fn on the GUI thread and returns when it has run. An exception thrown by fn is
    // passed on to the caller. Throws EX_NoApplication when no QApplication exists.
    static void Call(const std::function<void()>& fn);

    // The same for an operation with a result.
    template <class F>
    static auto Invoke(F&& fn) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            Call([&fn] { fn(); });
        } else {
            std::optional<R> result;
            Call([&fn, &result] { result.emplace(fn()); });
            return std::move(*result);
        }
    }

    // Queues fn to the GUI thread and returns at once; operations queued from one thread run
    // in their order. On the GUI thread fn runs at the next turn of its event loop. Without
    // an application the operation is dropped. Exceptions of fn are swallowed.
    static void Post(std::function<void()> fn);

    // Waits until done() holds, at most timeoutMs (negative: without limit). On the GUI
    // thread events are processed meanwhile (user input excluded). Returns done().
    static bool WaitUntil(const std::function<bool()>& done, int32_t timeoutMs = -1);

    // Takes the lock; on the GUI thread without blocking its events (see above).
    static void Lock(MscLockable& lock);

    // Stops the thread and waits for its end; on the GUI thread the thread may still hand
    // window operations to it while it ends.
    static void StopThread(MscThread& thread);

    // The windows' part of the library's end at exit (MscExit::WindowsEnd). When another thread
    // ends the process, the GUI thread would go on painting while the toolkit's statics are
    // destroyed under it: it lets go of what the toolkit cached for painting (a cache whose
    // timer only its own thread may stop) and stops for good. The windows are left to the
    // process end. Returns once the GUI thread has stopped, at the latest at deadline; on the
    // GUI thread itself there is nothing to do, as its loop never turns again.
    static void EndAtExit(std::chrono::steady_clock::time_point deadline);

    class EX_NoApplication : public EX_Base {
      public:
        EX_NoApplication() : EX_Base("VclGuiThread::EX_NoApplication") {
            GetStream() << "no graphical application exists, the window cannot be shown";
        }
    };
};
