#include "dialogs/system/vclmessageviewer.h"

#include <sstream>

#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclmessagedialog.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_system_info.h"

VclMessageViewer::VclMessageViewer()
    : MscThread("message-viewer"),
      registration_(std::make_unique<MscSingleInstance<VclMessageViewer>>(this)) {
    Start();
}

VclMessageViewer::~VclMessageViewer() {
    CloseWindow();
    VclGuiThread::StopThread(*this);
}

void VclMessageViewer::Stop() {
    // The thread sleeps on a wait of its own, which the stop ends as well.
    stopping_ = true;
    wake_.WakeUp();
    MscThread::Stop();
    // Joined, or never started and still to be started.
    stopping_ = false;
}

void VclMessageViewer::OpenWindow() {
    int16_t none = 0;
    if (openRequest_.compare_exchange_strong(none, 1)) wake_.WakeUp();
}

void VclMessageViewer::CloseWindow() {
    MscLockGuard guard(viewerLock_);
    if (window_) window_->RequestClose();
}

bool VclMessageViewer::IsWindowOpen() const {
    MscLockGuard guard(viewerLock_);
    return window_ != nullptr;
}

TMessageDialog* VclMessageViewer::GetWindow() const {
    MscLockGuard guard(viewerLock_);
    return window_;
}

void VclMessageViewer::AddMessage(const std::string& text) {
    if (text.empty()) return;
    MscLockGuard guard(viewerLock_);
    try {
        std::ostringstream line;
        line << MscSystemInfo::Time::Now() << ": " << LangReader::GetText("ACTION_STATUS", text);
        lines_.push_back(line.str());
        if (window_) window_->SetRefreshFlag();
    } catch (...) {
    }
}

void VclMessageViewer::AddMessageToInstance(const std::string& text) {
    try {
        if (!MscSingleInstance<VclMessageViewer>::Exists()) return;
        MscSingleInstance<VclMessageViewer>::GetUser()->AddMessage(text);
    } catch (...) {
    }
}

std::vector<std::string> VclMessageViewer::GetLines() const {
    MscLockGuard guard(viewerLock_);
    return lines_;
}

void VclMessageViewer::ClearMessages() {
    MscLockGuard guard(viewerLock_);
    lines_.clear();
    if (window_) window_->SetRefreshFlag();
}

void VclMessageViewer::TellWindowState(int flag) {
    if (WindowCallback callback = windowCallback_.load()) {
        try {
            callback(this, flag);
        } catch (...) {
        }
    }
}

void VclMessageViewer::ShowWindowOnce() {
    TMessageDialog* window = nullptr;
    try {
        window = VclGuiThread::Invoke([this] { return new TMessageDialog(nullptr, this); });
    } catch (...) {
        // No window this time; the next open request tries again.
    }
    {
        MscLockGuard guard(viewerLock_);
        window_ = window;
    }
    if (window) {
        window->SetRefreshFlag();
        try {
            VclGuiThread::Call([window] { window->show(); });
            TellWindowState(1);
        } catch (...) {
        }
        while (!window->IsClosed() && !IsStopRequested()) Wait(20);
        {
            MscLockGuard guard(viewerLock_);
            // A request made while the window was open is dropped; one made after this point
            // opens the window again.
            openRequest_ = 0;
            window_ = nullptr;
        }
        try {
            // A window still open at a stop closes the normal way, so its geometry is kept.
            VclGuiThread::Call([window] {
                if (!window->IsClosed()) {
                    window->RequestClose();
                    window->close();
                }
                delete window;
            });
        } catch (...) {
        }
    }
    TellWindowState(0);
}

void VclMessageViewer::Run() {
    while (!IsStopRequested() && !stopping_) {
        // Nothing to do until a request or the stop wakes it.
        wake_.Wait(0);
        ++wakes_;
        // A request still pending at the stop is dropped: the window would hold up the end.
        if (IsStopRequested() || stopping_) break;
        if (openRequest_.load() == 1) {
            openRequest_ = 0;
            bool open = false;
            {
                MscLockGuard guard(viewerLock_);
                open = window_ != nullptr;
            }
            if (!open) ShowWindowOnce();
        }
    }
    Exit();
}
