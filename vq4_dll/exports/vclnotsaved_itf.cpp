#include "vq4/vclnotsaved_itf.h"

#include <atomic>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclnotsaveddialog.h"
#include "foundation/export_frame.h"

namespace {
const char* const kSource = "src\\vclnotsaved_itf.cpp";
std::atomic<bool> g_initialised{false};
TNotSavedDialog* g_dialog = nullptr;
}  // namespace

int initNotSavedDialogDLL(void) {
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_initialised) return 0;
        VclGuiServices::Install();
        TNotSavedDialog* dialog = VclGuiThread::Invoke([] { return new TNotSavedDialog(nullptr); });
        if (!dialog) return vq4::kNotInitialised;
        g_dialog = dialog;
        g_initialised = true;
        return 0;
    });
}

int doneNotSavedDialogDLL(void) {
    if (!g_initialised) return 0;
    TNotSavedDialog* dialog = g_dialog;
    // Forgotten first: no later call may reach a half-destroyed form.
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}

int callNotSavedDialog(const char* messageId, unsigned char transfer, unsigned char save,
                       int connected) {
    return vq4::Export(kSource, g_initialised, [&] {
        if (!messageId) return vq4::kNotInitialised;
        TNotSavedDialog* dialog = g_dialog;
        return VclGuiThread::Invoke([&] {
            dialog->ResetResult();
            dialog->SetMessage(messageId);
            dialog->SetTransferEnabled(transfer != 0);
            dialog->SetTransferChecked(transfer != 0);
            dialog->SetSaveEnabled(save != 0);
            dialog->SetSaveChecked(save != 0);
            // Rejecting is offered where both could be done, or where no scanner can take it.
            dialog->SetRejectVisible((transfer != 0 && save != 0) || connected == 0);
            dialog->SetVoteOutVisible(false);
            dialog->SetVoteOutChecked(false);
            dialog->exec();
            return static_cast<int>(dialog->GetResult());
        });
    });
}
