/*
 * Shows the changed fields in one kept dialog, either for information or as a list the operator
 * can tick. Init needs a VQ4 configuration manager; the two call functions share the window and
 * set its mode anew, and the second one also copies the ticks back to the caller.
 */
#include "vq4/vclvq4changedsf_itf.h"

#include <memory>
#include <new>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/configuration/vclvq4changedsfdialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"
#include "foundation/msc_single_instance.h"

namespace {
constexpr const char* kSource = "src\\vclvq4changedsf_itf.cpp";
vq4::KeptForm<TVQ4ChangedSfDialog> g_form{kSource};
}  // namespace

int initVQ4ChangedSfDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_form.IsKept()) return 0;
        if (!MscSingleInstance<VqCfgConfigManager>::Exists()) return -3;
        auto user = MscSingleInstance<VqCfgConfigManager>::GetUser();
        // The instance is registered under the base type. A manager of another kind gives -3, the
        // same as none at all.
        auto* manager = dynamic_cast<VqCfgVq4ConfigManager*>(user.Get());
        if (!manager) return -3;
        VclGuiServices::Install();
        TVQ4ChangedSfDialog* dialog =
            VclGuiThread::Invoke([manager] { return new TVQ4ChangedSfDialog(nullptr, manager); });
        if (!g_form.Keep(dialog)) return vq4::kNotInitialised;
        return 0;
    });
}

int callVQ4ChangedSfDialogDLL(void) {
    return g_form.Call([](TVQ4ChangedSfDialog* dialog) {
        VclGuiThread::Invoke([dialog] {
            // The mode is set before Prepare on every call, because the other call function may
            // have left the shared dialog in its own mode.
            dialog->SetMode(TVQ4ChangedSfDialog::InformationMode);
            dialog->Prepare();
            dialog->exec();
        });
        return 0;
    });
}

int callVQ4CheckedChangedSfDialogDLL(unsigned char** fields, int count) {
    return g_form.Call([&](TVQ4ChangedSfDialog* dialog) {
        const auto n = static_cast<uint16_t>(count);
        // The array may be missing when there are no fields to report.
        if (n > 0 && (!fields || !*fields)) return vq4::kNotInitialised;
        VclGuiThread::Invoke([dialog] {
            dialog->SetMode(TVQ4ChangedSfDialog::CheckListMode);
            dialog->Prepare();
            dialog->exec();
        });
        // At least one byte, so a count of 0 still gives a real buffer; nothrow makes a failed
        // allocation show up as null.
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[n == 0 ? 1 : n]);
        if (!buffer) return -3;
        uint8_t* out = buffer.get();
        const bool confirmed =
            VclGuiThread::Invoke([dialog, out, n] { return dialog->GetResult(out, n); });
        // Written also after a cancel: the caller always finds the operator's ticks.
        for (uint16_t i = 0; i < n; ++i) (*fields)[i] = out[i];
        // With three fields, ticks 1, 0, 1 and a cancel, the array receives 1, 0, 1 and the result
        // is 0.
        return confirmed ? 1 : 0;
    });
}

int doneVQ4ChangedSfDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
