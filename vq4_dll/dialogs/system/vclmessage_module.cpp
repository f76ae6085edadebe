/*
 * Exposes the message log window as plain functions that return integer codes. Initialising
 * creates the viewer and wires its window state to the host's callback. The window functions then
 * reach it through its single-instance access, while g_viewer only serves to delete it. They pass
 * the initialised flag to vq4::Export; adding a message does not.
 */
#include <atomic>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclmessageviewer.h"
#include "dialogs/system/vclwindowmodules.h"
#include "foundation/export_frame.h"

namespace {

using VclWindowModules::MessageViewerWindowCallback;
const char* const kSource = "src\\vclmessage_itf.cpp";
std::atomic<bool> g_initialised{false};
VclMessageViewer* g_viewer = nullptr;
std::atomic<MessageViewerWindowCallback> g_hostCallback{nullptr};

void forwardWindowState(VclMessageViewer*, int flag) {
    vq4::Guard<int>(kSource, 0, [flag] {
        // Loaded once, so the pointer tested is the one called even if another thread changes it
        // in between.
        if (MessageViewerWindowCallback host = g_hostCallback.load()) host(flag);
        return 0;
    });
}

template <class F>
int withViewer(F&& f) {
    return vq4::Export(kSource, g_initialised,
                       [&] { return f(*MscSingleInstance<VclMessageViewer>::GetUser().Get()); });
}
}  // namespace

namespace VclWindowModules {

int initMessageViewerDLL() {
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_initialised) return 0;
        VclGuiServices::Install();
        auto* viewer = new VclMessageViewer();
        viewer->SetWindowCallback(forwardWindowState);
        g_viewer = viewer;
        // Set last: if creating the viewer throws, the flag stays false and a later call can try
        // again.
        g_initialised = true;
        return 0;
    });
}

int doneMessageViewerDLL() {
    if (!g_initialised) return 0;
    VclMessageViewer* viewer = g_viewer;
    // Pointer and flag are cleared before the delete, so a call that reads the flag meanwhile
    // already finds it false.
    g_viewer = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [viewer] {
        delete viewer;
        return 0;
    });
}

int messageViewerSetWindowCallback(MessageViewerWindowCallback callback) {
    return vq4::Export(kSource, g_initialised, [callback] {
        g_hostCallback = callback;
        return 0;
    });
}

int messageViewerOpenWindow() {
    return withViewer([](VclMessageViewer& v) {
        v.OpenWindow();
        return 0;
    });
}

int messageViewerCloseWindow() {
    return withViewer([](VclMessageViewer& v) {
        v.CloseWindow();
        return 0;
    });
}

int messageViewerIsWindowOpen() {
    return withViewer([](VclMessageViewer& v) { return v.IsWindowOpen() ? 1 : 0; });
}

int messageViewerAddMessage(const char* text) {
    if (!text) return vq4::kNotInitialised;
    VclMessageViewer::AddMessageToInstance(text);
    return 0;
}

}  // namespace VclWindowModules
