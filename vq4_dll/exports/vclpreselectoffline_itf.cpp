#include "vq4/vclpreselectoffline_itf.h"

#include <atomic>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "dialogs/configuration/vclpreselectofflinedialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "foundation/export_frame.h"
#include "foundation/msc_single_instance.h"

namespace {
const char* const kSource = "src\\vclpreselectoffline_itf";
constexpr int kNoManager = -3;
std::atomic<bool> g_initialised{false};
TPreselectOfflineDialog* g_dialog = nullptr;
}  // namespace

int initPreselectOfflineDialogDLL(void) {
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_initialised) return 0;
        if (!MscSingleInstance<VqCfgConfigManager>::Exists()) return kNoManager;
        VclGuiServices::Install();
        // The layout belongs to the manager, which the operator program closes only after the
        // dialog.
        auto manager = MscSingleInstance<VqCfgConfigManager>::GetUser();
        const VqCfgConfigLayout* layout = &manager->GetLayout();
        TPreselectOfflineDialog* dialog =
            VclGuiThread::Invoke([layout] { return new TPreselectOfflineDialog(nullptr, layout); });
        if (!dialog) return vq4::kNotInitialised;
        g_dialog = dialog;
        g_initialised = true;
        return 0;
    });
}

int callPreselectOfflineDialog(void) {
    return vq4::Export(kSource, g_initialised, [] {
        TPreselectOfflineDialog* dialog = g_dialog;
        VclGuiThread::Invoke([dialog] { dialog->exec(); });
        return 0;
    });
}

int donePreselectOfflineDialogDLL(void) {
    if (!g_initialised) return 0;
    TPreselectOfflineDialog* dialog = g_dialog;
    // Forgotten first: no later call may reach a half-destroyed form.
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}
