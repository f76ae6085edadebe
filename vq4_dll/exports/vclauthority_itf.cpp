/*
 * Shows the authority dialog as part of its init: the dialog is created on the GUI thread, kept in
 * g_form and run modally, so init returns only when the user has closed it. The form outlives that
 * run, and done must destroy it before another init is accepted.
 */
#include "vq4/vclauthority_itf.h"

#include "dialogs/authority/vclauthoritydialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"

namespace {
constexpr const char* kSource = "src\\vclauthority_itf.cpp";
vq4::KeptForm<TAuthorityDialog> g_form{kSource};
}  // namespace

int initAuthorityDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    if (g_form.IsKept()) return vq4::kNotInitialised;
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        VclGuiServices::Install();
        TAuthorityDialog* dialog =
            VclGuiThread::Invoke([] { return new TAuthorityDialog(nullptr); });
        // Kept before it runs, so that done can still destroy the dialog if running it throws.
        if (!g_form.Keep(dialog)) return -3;
        VclGuiThread::Invoke([dialog] { dialog->exec(); });
        return 0;
    });
}

int doneAuthorityDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return g_form.Done(vq4::kNotInitialised);
}
