#include "dialogs/system/vclstatusviewer.h"

#include <QApplication>
#include <QCursor>

#include "dialogs/system/vclguithread.h"
#include "foundation/lang_reader.h"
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

void StatusViewer::BeginAction(const std::string& actionId) {
    setActionFlag(true);
    try {
        std::string text = LangReader::GetText(kSection, actionId);
        ShowBusyCursor();
        if (callback_) {
            VclGuiThread::Lock(CallbackLock());
            try {
                callback_(text);
            } catch (...) {
                CallbackLock().Unlock();
                throw;
            }
            CallbackLock().Unlock();
        }
        std::lock_guard<std::mutex> lock(textMutex_);
        currentText_ = text;
    } catch (...) {
        RestoreCursor();
    }
}

void StatusViewer::EndAction() {
    setActionFlag(false);
    try {
        if (callback_) {
            VclGuiThread::Lock(CallbackLock());
            try {
                callback_(std::string());
            } catch (...) {
                CallbackLock().Unlock();
                throw;
            }
            CallbackLock().Unlock();
        }
    } catch (...) {
    }
    RestoreCursor();
}

std::string StatusViewer::GetCurrentAction() const {
    std::lock_guard<std::mutex> lock(textMutex_);
    return currentText_;
}
