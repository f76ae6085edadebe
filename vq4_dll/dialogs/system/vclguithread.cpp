#include "dialogs/system/vclguithread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPixmapCache>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/msc_exit.h"
#include "foundation/msc_thread.h"

namespace {

// No application once the library ends at exit: a client that called exit() keeps its
// application object, but Qt has destroyed what it made late, and its event loop never turns
// again. Windows left open then stay as they are until the process is gone.
QApplication* application() {
    if (MscExit::Ending()) return nullptr;
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Set once the GUI thread has stopped for good at exit: an operation it was running never ends.
std::atomic<bool> g_guiStopped{false};

// An operation handed to the GUI thread, and the wait of the thread that handed it over.
struct HandedOver {
    std::mutex mutex;
    std::condition_variable done;
    bool running = false;
    bool ran = false;
    bool dropped = false;  // never to run: the caller gave up, or the event went unserved
};

// Held only by the queued event: when the event goes without having run (the application went
// away with its queue), the waiting caller hears of it.
struct Ticket {
    std::shared_ptr<HandedOver> state;
    explicit Ticket(std::shared_ptr<HandedOver> s) : state(std::move(s)) {}
    ~Ticket() {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->ran) state->dropped = true;
        }
        state->done.notify_all();
    }
};

// One turn of a wait: the GUI thread serves its queue, any other thread just yields a moment.
void waitTurn(bool onGuiThread) {
    if (onGuiThread) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

bool VclGuiThread::HasApplication() {
    return application() != nullptr;
}

bool VclGuiThread::IsGuiThread() {
    QApplication* app = application();
    return app && QThread::currentThread() == app->thread();
}

void VclGuiThread::Call(const std::function<void()>& fn) {
    QApplication* app = application();
    if (!app) throw EX_NoApplication();
    if (QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    auto state = std::make_shared<HandedOver>();
    auto ticket = std::make_shared<Ticket>(state);
    std::exception_ptr error;
    // An exception must not travel through Qt's event loop: it is carried back to the caller.
    const bool queued = QMetaObject::invokeMethod(
        app,
        [ticket, &fn, &error] {
            HandedOver& s = *ticket->state;
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                if (s.dropped) return;
                s.running = true;
            }
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                s.ran = true;
            }
            s.done.notify_all();
        },
        Qt::QueuedConnection);
    ticket.reset();
    if (!queued) throw EX_NoApplication();
    // Waits for the GUI thread. Once the library ends at exit that thread may never serve its
    // queue again: an operation it has not begun, or one it will never finish as it stopped for
    // good, is dropped, so that the caller, and the done call that stops the caller's thread, do
    // not wait for ever.
    std::unique_lock<std::mutex> lock(state->mutex);
    while (!state->ran && !state->dropped) {
        if ((!state->running || g_guiStopped.load()) && MscExit::Ending()) {
            state->dropped = true;
            break;
        }
        state->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    // Not run: the application went away while the call waited in its queue.
    if (!state->ran) throw EX_NoApplication();
    lock.unlock();
    if (error) std::rethrow_exception(error);
}

void VclGuiThread::Post(std::function<void()> fn) {
    QApplication* app = application();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [fn = std::move(fn)] {
            try {
                fn();
            } catch (...) {
            }
        },
        Qt::QueuedConnection);
}

bool VclGuiThread::WaitUntil(const std::function<bool()>& done, int32_t timeoutMs) {
    const bool gui = IsGuiThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return done();
        waitTurn(gui);
    }
    return true;
}

void VclGuiThread::Lock(MscLockable& lock) {
    if (!IsGuiThread()) {
        lock.Lock();
        return;
    }
    WaitUntil([&lock] { return lock.TryLock(1); });
}

void VclGuiThread::StopThread(MscThread& thread) {
    if (!IsGuiThread()) {
        thread.Stop();
        return;
    }
    // The join happens on a helper thread while the GUI thread keeps serving the operations
    // that the ending thread may still hand to it.
    std::atomic<bool> finished{false};
    std::thread stopper([&] {
        thread.Stop();
        finished = true;
    });
    WaitUntil([&finished] { return finished.load(); });
    stopper.join();
}

void VclGuiThread::EndAtExit(std::chrono::steady_clock::time_point deadline) {
    // The application as it is: the library already counts as ending (application()).
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() == app->thread()) return;
    struct Stop {
        std::mutex mutex;
        std::condition_variable stopped;
        bool done = false;
        bool late = false;  // the ending thread went on without it
    };
    auto stop = std::make_shared<Stop>();
    QMetaObject::invokeMethod(
        app,
        [stop] {
            {
                std::lock_guard<std::mutex> lock(stop->mutex);
                // Late, the ending thread may be destroying the cache itself.
                if (!stop->late) QPixmapCache::clear();
                g_guiStopped = true;
                stop->done = true;
            }
            stop->stopped.notify_all();
            MscExit::ParkForGood();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(stop->mutex);
    if (!stop->stopped.wait_until(lock, deadline, [&stop] { return stop->done; }))
        stop->late = true;
}
