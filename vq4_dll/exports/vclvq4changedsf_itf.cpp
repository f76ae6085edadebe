#include "vq4/vclvq4changedsf_itf.h"

#include <atomic>
#include <memory>
#include <new>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/configuration/vclvq4changedsfdialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "foundation/export_frame.h"
#include "foundation/msc_single_instance.h"

namespace {
const char* const kSource = "src\\vclvq4changedsf_itf.cpp";
std::atomic<bool> g_initialised{false};
TVQ4ChangedSfDialog* g_dialog = nullptr;
}  // namespace

int initVQ4ChangedSfDialogDLL(void) {
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_initialised) return 0;
        if (!MscSingleInstance<VqCfgConfigManager>::Exists()) return -3;
        auto user = MscSingleInstance<VqCfgConfigManager>::GetUser();
        auto* manager = dynamic_cast<VqCfgVq4ConfigManager*>(user.Get());
        if (!manager) return -3;
        VclGuiServices::Install();
        TVQ4ChangedSfDialog* dialog =
            VclGuiThread::Invoke([manager] { return new TVQ4ChangedSfDialog(nullptr, manager); });
        if (!dialog) return vq4::kNotInitialised;
        g_dialog = dialog;
        g_initialised = true;
        return 0;
    });
}

int callVQ4ChangedSfDialogDLL(void) {
    return vq4::Export(kSource, g_initialised, [] {
        TVQ4ChangedSfDialog* dialog = g_dialog;
        VclGuiThread::Invoke([dialog] {
            dialog->SetMode(TVQ4ChangedSfDialog::InformationMode);
            dialog->Prepare();
            dialog->exec();
        });
        return 0;
    });
}

int callVQ4CheckedChangedSfDialogDLL(unsigned char** fields, int count) {
    return vq4::Export(kSource, g_initialised, [&] {
        const auto n = static_cast<uint16_t>(count);
        if (n > 0 && (!fields || !*fields)) return vq4::kNotInitialised;
        TVQ4ChangedSfDialog* dialog = g_dialog;
        VclGuiThread::Invoke([dialog] {
            dialog->SetMode(TVQ4ChangedSfDialog::CheckListMode);
            dialog->Prepare();
            dialog->exec();
        });
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[n == 0 ? 1 : n]);
        if (!buffer) return -3;
        uint8_t* out = buffer.get();
        const bool confirmed =
            VclGuiThread::Invoke([dialog, out, n] { return dialog->GetResult(out, n); });
        // Written also after a cancel: the caller always finds the operator's ticks.
        for (uint16_t i = 0; i < n; ++i) (*fields)[i] = out[i];
        return confirmed ? 1 : 0;
    });
}

int doneVQ4ChangedSfDialogDLL(void) {
    if (!g_initialised) return 0;
    TVQ4ChangedSfDialog* dialog = g_dialog;
    // Forgotten first: no later call may reach a half-destroyed form.
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}
