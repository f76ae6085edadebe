#include "vq4/vclvq4echo_itf.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/configuration/vclvq4echodialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "foundation/export_frame.h"
#include "foundation/msc_single_instance.h"

namespace {
const char* const kSource = "src\\vclvq4echo_itf.cpp";
std::atomic<bool> g_initialised{false};
TVQ4EchoDialog* g_dialog = nullptr;
}  // namespace

// Called inside the store's confirmation, on the storing thread: the window is built and shown
// on the GUI thread while this thread waits for the operator's answer.
int initVQ4EchoDialogDLL(unsigned char echoKind, const char* section) {
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        if (g_initialised) return 0;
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
        if (!dialog) return vq4::kNotInitialised;
        g_dialog = dialog;
        // Set before the window shows: a second confirmation meanwhile is refused at once
        // instead of opening a second window.
        g_initialised = true;
        const bool accepted = VclGuiThread::Invoke([dialog] {
            dialog->exec();
            return dialog->IsAccepted();
        });
        return accepted ? 1 : 0;
    });
}

int doneVQ4EchoDialogDLL(void) {
    if (!g_initialised) return 0;
    TVQ4EchoDialog* dialog = g_dialog;
    // Forgotten first: no later call may reach a half-destroyed form.
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}
