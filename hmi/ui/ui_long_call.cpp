// Long calls: a library call on a worker thread while the GUI thread keeps the windows alive.

#include "ui/ui_long_call.h"

#include <QEventLoop>
#include <atomic>
#include <thread>

#include "ui/ui_internal.h"
#include "ui/ui_panel.h"
#include "ui/ui_runtime.h"

namespace vq4ui::detail {

namespace {

void refreshCursors() {
    for (auto& [handle, panel] : rt().panels) panel->applyCursor();
}

// Blocks input to the windows open now, suspends timer callbacks and shows the busy cursor,
// for as long as it lives.
class BusyScope {
  public:
    BusyScope() {
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) windows.emplace_back(w);
        rt().blocked.push_back(std::move(windows));
        ++rt().longCallDepth;
        rt().timerSuspend.fetch_add(1);
        refreshCursors();
    }
    ~BusyScope() {
        rt().blocked.pop_back();
        --rt().longCallDepth;
        uiResumeTimerCallbacks();
        refreshCursors();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

void runLongCall(const std::function<void()>& work) {
    if (guard() != UI_OK) {
        work();
        return;
    }
    BusyScope busy;
    std::exception_ptr error;
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The quit may arrive before exec starts; it waits in the queue until exec runs it. exec
    // also returns when the whole application is asked to end: then the call is waited for.
    if (!done.load(std::memory_order_acquire)) loop.exec();
    worker.join();
    if (error) std::rethrow_exception(error);
}

}  // namespace vq4ui::detail

int uiGetLongCallDepth() {
    return vq4ui::detail::rt().longCallDepth;
}
