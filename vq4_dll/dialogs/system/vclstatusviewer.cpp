#include "dialogs/system/vclstatusviewer.h"

#include <QApplication>
#include <QCursor>

#include "dialogs/system/vclguithread.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_exit.h"
#include "foundation/msc_thread.h"
#include "status/sts_vq4_info.h"

namespace {
const char* const kSection = "ACTION_STATUS";

void setActionFlag(bool running) {
    try {
        auto status = MscSingleInstance<StsInfoBase>::GetUser();
        if (running)
            status->SetActionRunning();
        else
            status->ResetActionRunning();
    } catch (...) {
        // Without a status model the texts and the cursor still work.
    }
}
}  // namespace

MscLockable& StatusViewer::CallbackLock() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static MscLockable& lock = *new MscLockable("StatusViewer");
    return lock;
}

StatusViewer::StatusViewer(Callback callback)
    : registration_(std::make_unique<MscSingleInstance<StatusViewer>>(this)), callback_(callback) {}

StatusViewer::~StatusViewer() {
    RestoreCursor();
}

void StatusViewer::ShowBusyCursor() {
    if (busyCursor_.exchange(true)) return;
    // Queued, not waited for: begin and end come from threads the GUI thread may wait on.
    VclGuiThread::Post([] { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); });
}

void StatusViewer::RestoreCursor() {
    if (!busyCursor_.exchange(false)) return;
    VclGuiThread::Post([] { QApplication::restoreOverrideCursor(); });
}

void StatusViewer::Tell(const std::string& text) {
    if (!callback_) return;
    // Once the library ends the host is leaving and hears nothing more, and the lock is not
    // waited for: its holder may be inside a callback that never returns.
    bool taken = false;
    VclGuiThread::WaitUntil(
        [&taken] { return MscExit::Ending() || (taken = CallbackLock().TryLock(1)); });
    if (!taken) return;
    if (!MscExit::Ending()) {
        try {
            callback_(text);
        } catch (...) {
            CallbackLock().Unlock();
            throw;
        }
    }
    CallbackLock().Unlock();
}

void StatusViewer::BeginAction(const std::string& actionId) {
    setActionFlag(true);
    try {
        std::string text = LangReader::GetText(kSection, actionId);
        ShowBusyCursor();
        Tell(text);
        std::lock_guard<std::mutex> lock(textMutex_);
        currentText_ = text;
    } catch (...) {
        RestoreCursor();
    }
}

void StatusViewer::EndAction() {
    setActionFlag(false);
    try {
        Tell(std::string());
    } catch (...) {
    }
    RestoreCursor();
}

std::string StatusViewer::GetCurrentAction() const {
    std::lock_guard<std::mutex> lock(textMutex_);
    return currentText_;
}
