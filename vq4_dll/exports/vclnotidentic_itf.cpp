/*
 * Keeps one dialog between init and done and returns the operator's answer from call as an int.
 * The window runs on the GUI thread while the caller waits for the result.
 */
#include "vq4/vclnotidentic_itf.h"

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclnotidenticdialog.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"

namespace {
constexpr const char* kSource = "src\\vclnotidentic_itf.cpp";
vq4::KeptForm<TNotIdenticDialog> g_form{kSource};
}  // namespace

int initNotIdenticDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return g_form.Init([] { return new TNotIdenticDialog(nullptr); });
}

int doneNotIdenticDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}

int callNotIdenticDialog(void) {
    return g_form.Call([](TNotIdenticDialog* dialog) {
        return VclGuiThread::Invoke([dialog] {
            // Clears the answer left by an earlier call on the same object.
            dialog->ResetResult();
            dialog->exec();
            return static_cast<int>(dialog->GetResult());
        });
    });
}
