/*
 * Asks the operator what to do with unsaved data, through one dialog kept between init and done.
 * Call sets the message and the offered actions anew, runs the window on the GUI thread and
 * returns its result.
 */
#include "vq4/vclnotsaved_itf.h"

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclnotsaveddialog.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"

namespace {
constexpr const char* kSource = "src\\vclnotsaved_itf.cpp";
vq4::KeptForm<TNotSavedDialog> g_form{kSource};
}  // namespace

int initNotSavedDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return g_form.Init([] { return new TNotSavedDialog(nullptr); });
}

int doneNotSavedDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}

int callNotSavedDialog(const char* messageId, unsigned char transfer, unsigned char save,
                       int connected) {
    return g_form.Call([&](TNotSavedDialog* dialog) {
        if (!messageId) return vq4::kNotInitialised;
        return VclGuiThread::Invoke([&] {
            dialog->ResetResult();
            dialog->SetMessage(messageId);
            // One flag sets both the enabled and the ticked state, so an offered action starts
            // ticked. With transfer 1, save 0 and connected 1, transfer alone is offered and
            // rejecting stays hidden.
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
