#include "vq4/vclokcancel_itf.h"

#include <atomic>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclokcanceldialog.h"
#include "foundation/export_frame.h"

namespace {
const char* const kSource = "src\\vclokcancel_itf.cpp";
std::atomic<bool> g_initialised{false};
TOkCancelDialog* g_dialog = nullptr;
}  // namespace

int initOkCancelDialogDLL(void) {
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_initialised) return 0;
        VclGuiServices::Install();
        TOkCancelDialog* dialog = VclGuiThread::Invoke([] { return new TOkCancelDialog(nullptr); });
        if (!dialog) return vq4::kNotInitialised;
        g_dialog = dialog;
        g_initialised = true;
        return 0;
    });
}

int callOkCancelDialog(const char* messageId, const char* questionId) {
    return vq4::Export(kSource, g_initialised, [&] {
        if (!messageId || !questionId) return vq4::kNotInitialised;
        TOkCancelDialog* dialog = g_dialog;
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
    if (!g_initialised) return 0;
    TOkCancelDialog* dialog = g_dialog;
    // Forgotten first: no later call may reach a half-destroyed form.
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}
