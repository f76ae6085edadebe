#include <memory>
#include <mutex>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclmessageviewer.h"
#include "dialogs/system/vclprogressviewer.h"
#include "dialogs/system/vclstatusviewer.h"
#include "dialogs/system/vclwindowmodules.h"
#include "foundation/export_frame.h"
#include "foundation/msc_exit.h"
#include "foundation/msc_thread.h"

namespace {
const char* const kSource = "src\\vclprogress_itf.cpp";

// The module's viewer. Each call works on its own reference, so a window closed by another
// thread at that moment is never used after it was destroyed.
std::mutex g_viewerMutex;
std::shared_ptr<VclProgressViewer> g_viewer;

std::shared_ptr<VclProgressViewer> viewer() {
    std::lock_guard<std::mutex> lock(g_viewerMutex);
    return g_viewer;
}

template <class F>
int withViewer(F&& f) {
    std::shared_ptr<VclProgressViewer> v = viewer();
    return vq4::Export(kSource, v != nullptr, [&] { return f(*v); });
}
}  // namespace

namespace VclProgressItf {
std::atomic<uint32_t> openPauseMs{1000};
}

namespace VclWindowModules {

int initProgressDialogDLL(const char* actionId) {
    if (!actionId) return vq4::kNotInitialised;
    return vq4::Guard<int>(kSource, vq4::kException, [actionId] {
        if (viewer()) return 0;
        VclGuiServices::Install();
        auto created = std::make_shared<VclProgressViewer>(actionId);
        {
            std::lock_guard<std::mutex> lock(g_viewerMutex);
            g_viewer = created;
        }
        MscExit::Started(MscExit::kProgressWindow, [] { doneProgressDialogDLL(); });
        try {
            MscSingleInstance<StatusViewer>::GetUser()->BeginAction(actionId);
        } catch (...) {
            // Without a status viewer only the window shows the action.
        }
        // On the GUI thread the window keeps painting during the pause. The program's end cuts
        // it as it cuts the waits of the action's calls on the scanner.
        uint32_t pause = VclProgressItf::openPauseMs.load();
        VclGuiThread::WaitUntil([] { return MscCallWaits::Ended(); }, static_cast<int32_t>(pause));
        return 0;
    });
}

int doneProgressDialogDLL() {
    std::shared_ptr<VclProgressViewer> v;
    {
        std::lock_guard<std::mutex> lock(g_viewerMutex);
        v.swap(g_viewer);
    }
    if (!v) return 0;
    MscExit::Done(MscExit::kProgressWindow);
    return vq4::Guard<int>(kSource, vq4::kException, [&v] {
        v.reset();  // closes the window and ends the thread
        try {
            MscSingleInstance<StatusViewer>::GetUser()->EndAction();
        } catch (...) {
        }
        return 0;
    });
}

int setProgressStatus(int percent) {
    return withViewer([percent](VclProgressViewer& v) {
        v.SetProgress(static_cast<uint16_t>(percent & 0xFFFF));
        return 0;
    });
}

int setProgressAction(const char* actionId) {
    if (!actionId) return vq4::kNotInitialised;
    return withViewer([actionId](VclProgressViewer& v) {
        v.SetAction(actionId);
        VclMessageViewer::AddMessageToInstance(actionId);
        return 0;
    });
}

int setProgressVisible() {
    return withViewer([](VclProgressViewer& v) {
        v.Show();
        return 0;
    });
}

int setProgressInvisible() {
    return withViewer([](VclProgressViewer& v) {
        v.Hide();
        return 0;
    });
}

}  // namespace VclWindowModules
