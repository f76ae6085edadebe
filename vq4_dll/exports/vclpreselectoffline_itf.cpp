/*
 * Shows the offline preselection dialog, built over the layout of the configuration manager. Init
 * needs an existing manager and builds the window on the GUI thread, call runs it, and done
 * releases it. Call returns 0 after the window closes, so the operator's choice is not in its
 * result.
 */
#include "vq4/vclpreselectoffline_itf.h"

#include "cfgmanager/vq_cfg_config_manager.h"
#include "dialogs/configuration/vclpreselectofflinedialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"
#include "foundation/msc_single_instance.h"

namespace {
constexpr const char* kSource = "src\\vclpreselectoffline_itf";
constexpr int kNoManager = -3;
vq4::KeptForm<TPreselectOfflineDialog> g_form{kSource};
}  // namespace

int initPreselectOfflineDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        // Tested before the manager, so a repeated init gives 0 even if the manager is gone.
        if (g_form.IsKept()) return 0;
        if (!MscSingleInstance<VqCfgConfigManager>::Exists()) return kNoManager;
        VclGuiServices::Install();
        // The layout belongs to the manager, which the operator program closes only after the
        // dialog.
        auto manager = MscSingleInstance<VqCfgConfigManager>::GetUser();
        // A plain pointer into the manager, not a copy, which is why the manager has to live
        // longer than the dialog.
        const VqCfgConfigLayout* layout = &manager->GetLayout();
        TPreselectOfflineDialog* dialog =
            VclGuiThread::Invoke([layout] { return new TPreselectOfflineDialog(nullptr, layout); });
        if (!g_form.Keep(dialog)) return vq4::kNotInitialised;
        return 0;
    });
}

int callPreselectOfflineDialog(void) {
    return g_form.Call([](TPreselectOfflineDialog* dialog) {
        VclGuiThread::Invoke([dialog] { dialog->exec(); });
        return 0;
    });
}

int donePreselectOfflineDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
