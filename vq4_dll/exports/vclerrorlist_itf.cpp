#include "vq4/vclerrorlist_itf.h"

#include <atomic>

#include "diagnosis/dgn_window_hooks.h"
#include "dialogs/diagnosis/vclerrorlistviewer.h"
#include "dialogs/system/vclguiservices.h"
#include "foundation/export_frame.h"

namespace {
const char* const kSource = "src\\vclerrorlist_itf.cpp";
std::atomic<bool> g_initialised{false};
VqDgnErrorListViewer* g_viewer = nullptr;
}  // namespace

int initErrorListDialogDLL(void) {
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_initialised) return 0;
        VclGuiServices::Install();
        g_viewer = new VqDgnVQ4ErrorListViewer(DgnWindowHooks::GetErrorList());
        g_initialised = true;
        return 0;
    });
}

int callErrorListDialog(void) {
    return vq4::Export(kSource, g_initialised, [] {
        g_viewer->ShowDialog();
        return 0;
    });
}

int doneErrorListDialogDLL(void) {
    if (!g_initialised) return 0;
    VqDgnErrorListViewer* viewer = g_viewer;
    // Forgotten first: no later call may reach a half-destroyed viewer.
    g_viewer = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [viewer] {
        delete viewer;
        return 0;
    });
}
