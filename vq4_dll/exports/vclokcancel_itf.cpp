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
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_form.IsKept()) return 0;
        VclGuiServices::Install();
        TOkCancelDialog* dialog = VclGuiThread::Invoke([] { return new TOkCancelDialog(nullptr); });
        if (!g_form.Keep(dialog)) return vq4::kNotInitialised;
        return 0;
    });
}

int callOkCancelDialog(const char* messageId, const char* questionId) {
    return g_form.Call([&](TOkCancelDialog* dialog) {
        if (!messageId || !questionId) return vq4::kNotInitialised;
        return VclGuiThread::Invoke([&] {
            dialog->ResetResult();
            dialog->SetMessage(messageId);
            dialog->SetQuestion(questionId);
            dialog->exec();
            return static_cast<int>(dialog->GetResult());
        });
    });
}

int doneOkCancelDialogDLL(void) {
    return g_form.Done();
}
