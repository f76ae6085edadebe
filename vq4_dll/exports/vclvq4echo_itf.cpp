#include "vq4/vclvq4echo_itf.h"

#include <chrono>
#include <string>
#include <thread>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/configuration/vclvq4echodialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"
#include "foundation/msc_single_instance.h"

namespace {
constexpr const char* kSource = "src\\vclvq4echo_itf.cpp";
vq4::KeptForm<TVQ4EchoDialog> g_form{kSource};
}  // namespace

// Called inside the store's confirmation, on the storing thread: the window is built and shown
// on the GUI thread while this thread waits for the operator's answer.
int initVQ4EchoDialogDLL(unsigned char echoKind, const char* section) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        if (g_form.IsKept()) return 0;
        if (!section) return vq4::kNotInitialised;
        const std::string key(section);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!MscSingleInstance<VqCfgConfigManager>::Exists()) return -3;
        auto user = MscSingleInstance<VqCfgConfigManager>::GetUser();
        auto* manager = dynamic_cast<VqCfgVq4ConfigManager*>(user.Get());
        if (!manager) return -3;
        VclGuiServices::Install();
        TVQ4EchoDialog* dialog = VclGuiThread::Invoke(
            [&] { return new TVQ4EchoDialog(nullptr, manager, echoKind, key); });
        // Kept before the window shows: a second confirmation meanwhile is refused at once
        // instead of opening a second window.
        if (!g_form.Keep(dialog)) return vq4::kNotInitialised;
        const bool accepted = VclGuiThread::Invoke([dialog] {
            dialog->exec();
            return dialog->IsAccepted();
        });
        return accepted ? 1 : 0;
    });
}

int doneVQ4EchoDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
