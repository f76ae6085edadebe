/*
 * Puts a message and a question before the operator in one dialog kept between init and done, and
 * returns the answer as an int. Init must precede call.
 */
#include "vq4/vclokcancel_itf.h"

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclokcanceldialog.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"

namespace {
constexpr const char* kSource = "src\\vclokcancel_itf.cpp";
vq4::KeptForm<TOkCancelDialog> g_form{kSource};
}  // namespace

int initOkCancelDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return g_form.Init([] { return new TOkCancelDialog(nullptr); });
}

int callOkCancelDialog(const char* messageId, const char* questionId) {
    return g_form.Call([&](TOkCancelDialog* dialog) {
        // Both ids are required; a missing one ends the call before any window opens.
        if (!messageId || !questionId) return vq4::kNotInitialised;
        return VclGuiThread::Invoke([&] {
            // Without the reset the answer of the previous question could be returned.
            dialog->ResetResult();
            dialog->SetMessage(messageId);
            dialog->SetQuestion(questionId);
            dialog->exec();
            return static_cast<int>(dialog->GetResult());
        });
    });
}

int doneOkCancelDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
