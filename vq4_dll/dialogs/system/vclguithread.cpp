#include "dialogs/system/vclguithread.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/msc_thread.h"

namespace {

QApplication* application() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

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
    std::exception_ptr error;
    bool ran = false;
    // An exception must not travel through Qt's event loop: it is carried back to the caller.
    bool queued = QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
            ran = true;
        },
        Qt::BlockingQueuedConnection);
    // Not run: the application went away while the call waited in its queue.
    if (!queued || !ran) throw EX_NoApplication();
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
