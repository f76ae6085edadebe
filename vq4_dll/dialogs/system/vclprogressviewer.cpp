#include "dialogs/system/vclprogressviewer.h"

#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclprogressdialog.h"

namespace {
// Start handshake of every viewer: the constructor returns once the thread made the window.
MscLockable& startLock() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static MscLockable& lock = *new MscLockable("progress-start-lock");
    return lock;
}
}  // namespace

VclProgressViewer::VclProgressViewer(const std::string& actionId)
    : MscThread("progress-viewer"),
      registration_(std::make_unique<MscSingleInstance<VclProgressViewer>>(this)),
      actionId_(actionId) {
    VclGuiThread::Lock(startLock());
    try {
        Start();
    } catch (...) {
        startLock().Unlock();
        throw;
    }
    // The thread releases the lock once its window exists; the GUI thread keeps serving the
    // window's creation while it waits here.
    VclGuiThread::Lock(startLock());
    startLock().Unlock();
}

VclProgressViewer::~VclProgressViewer() {
    WithWindow([](TProgressDialog& w) { w.RequestClose(); });
    VclGuiThread::StopThread(*this);
}

template <class F>
void VclProgressViewer::WithWindow(F&& f) {
    MscLockGuard guard(viewerLock_);
    try {
        if (window_) f(*window_);
    } catch (...) {
    }
}

void VclProgressViewer::SetProgress(uint16_t percent) {
    WithWindow([percent](TProgressDialog& w) { w.SetProgress(percent); });
}

void VclProgressViewer::SetAction(const std::string& actionId) {
    WithWindow([&actionId](TProgressDialog& w) { w.SetAction(actionId); });
}

void VclProgressViewer::Hide() {
    WithWindow([](TProgressDialog& w) { w.ClearVisibleFlag(); });
}

void VclProgressViewer::Show() {
    WithWindow([](TProgressDialog& w) { w.SetVisibleFlag(); });
}

TProgressDialog* VclProgressViewer::GetWindow() {
    MscLockGuard guard(viewerLock_);
    return window_;
}

void VclProgressViewer::Run() {
    TProgressDialog* window = nullptr;
    try {
        window = VclGuiThread::Invoke([this] { return new TProgressDialog(nullptr, actionId_); });
    } catch (...) {
        // No window (no application, or a second progress window): the setters do nothing.
    }
    {
        MscLockGuard guard(viewerLock_);
        window_ = window;
    }
    startLock().Unlock();

    if (window) {
        try {
            VclGuiThread::Call([window] { window->show(); });
        } catch (...) {
        }
        // The window closes itself at the timer tick after the close request; a stop
        // request (the destructor) does not wait for that tick.
        while (!window->IsClosed() && !IsStopRequested()) Wait(20);
        {
            MscLockGuard guard(viewerLock_);
            window_ = nullptr;
        }
        try {
            VclGuiThread::Call([window] { delete window; });
        } catch (...) {
        }
    }
    while (!IsStopRequested()) Wait(100);
    Exit();
}
