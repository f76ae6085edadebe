#include <atomic>
#include <string>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclstatusviewer.h"
#include "dialogs/system/vclwindowmodules.h"
#include "foundation/export_frame.h"

namespace {

using VclWindowModules::StatusViewerCallback;
const char* const kSource = "src\\vclstatus_itf.cpp";
std::atomic<bool> g_initialised{false};
StatusViewer* g_viewer = nullptr;
std::atomic<StatusViewerCallback> g_hostCallback{nullptr};

// The text handed out by statusViewerGetCurrentAction: one per calling thread, so that a
// caller's pointer stays valid until its own next call, whatever other threads ask meanwhile.
thread_local std::string t_currentText;

// Gives the viewer's texts to the operator program; nothing it raises reaches the library.
void forwardText(std::string text) {
    vq4::Guard<int>(kSource, 0, [&text] {
        if (StatusViewerCallback host = g_hostCallback.load()) host(text.c_str());
        return 0;
    });
}
}  // namespace

namespace VclWindowModules {

int initStatusViewerDLL(StatusViewerCallback callback) {
    return vq4::Guard<int>(kSource, vq4::kException, [callback] {
        if (g_initialised) return 0;
        VclGuiServices::Install();
        g_hostCallback = callback;
        g_viewer = new StatusViewer(forwardText);
        g_initialised = true;
        return 0;
    });
}

int doneStatusViewerDLL() {
    if (!g_initialised) return 0;
    StatusViewer* viewer = g_viewer;
    g_viewer = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [viewer] {
        delete viewer;
        return 0;
    });
}

int statusViewerBeginAction(const char* actionId) {
    return vq4::Export(kSource, g_initialised, [actionId] {
        if (!actionId) return vq4::kNotInitialised;
        MscSingleInstance<StatusViewer>::GetUser()->BeginAction(actionId);
        return 0;
    });
}

int statusViewerEndAction() {
    return vq4::Export(kSource, g_initialised, [] {
        MscSingleInstance<StatusViewer>::GetUser()->EndAction();
        return 0;
    });
}

const char* statusViewerGetCurrentAction() {
    if (!g_initialised) return nullptr;
    return vq4::Guard<const char*>(kSource, nullptr, []() -> const char* {
        std::string text = MscSingleInstance<StatusViewer>::GetUser()->GetCurrentAction();
        if (text != t_currentText) t_currentText = std::move(text);
        return t_currentText.c_str();
    });
}

}  // namespace VclWindowModules
