/*
 * Flat exports around one kept error list window: init builds it over the core's error list, call
 * shows it and done gives it up. Init has to run first, because call works on the window that init
 * kept.
 */
#include "vq4/vclerrorlist_itf.h"

#include "diagnosis/dgn_window_hooks.h"
#include "dialogs/diagnosis/vclerrorlistviewer.h"
#include "dialogs/system/vclguiservices.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"

namespace {
constexpr const char* kSource = "src\\vclerrorlist_itf.cpp";
vq4::KeptForm<VqDgnErrorListViewer, vq4::DestroyOn::Caller> g_form{kSource};
}  // namespace

int initErrorListDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_form.IsKept()) return 0;
        VclGuiServices::Install();
        // Built directly on the calling thread, without VclGuiThread::Invoke, in line with
        // DestroyOn::Caller on g_form.
        g_form.Keep(new VqDgnVQ4ErrorListViewer(DgnWindowHooks::GetErrorList()));
        return 0;
    });
}

int callErrorListDialog(void) {
    return g_form.Call([](VqDgnErrorListViewer* viewer) {
        viewer->ShowDialog();
        return 0;
    });
}

int doneErrorListDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
