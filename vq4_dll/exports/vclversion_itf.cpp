#include "vq4/vclversion_itf.h"

#include <atomic>
#include <string>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclversiondialog.h"
#include "foundation/export_frame.h"
#include "vq4/mscinterface.h"

namespace {
const char* const kSource = "src\\vclversion_itf.cpp";
std::atomic<bool> g_initialised{false};
TVersionDialog* g_dialog = nullptr;
}  // namespace

int initVersionDialogDLL(const char* configDir) {
    return vq4::Guard<int>(kSource, vq4::kException, [configDir] {
        if (g_initialised) return 0;
        if (!configDir) return vq4::kNotInitialised;
        VclGuiServices::Install();
        const std::string dir = configDir;
        const std::string version = mscGetDLLVersionNumber();
        TVersionDialog* dialog = VclGuiThread::Invoke(
            [&] { return new TVersionDialog(nullptr, dir, version, std::string()); });
        if (!dialog) return vq4::kNotInitialised;
        g_dialog = dialog;
        g_initialised = true;
        return 0;
    });
}

int callVersionDialog(void) {
    return vq4::Export(kSource, g_initialised, [] {
        TVersionDialog* dialog = g_dialog;
        VclGuiThread::Invoke([dialog] { dialog->exec(); });
        return 0;
    });
}

int doneVersionDialogDLL(void) {
    if (!g_initialised) return 0;
    TVersionDialog* dialog = g_dialog;
    // Forgotten first: no later call may reach a half-destroyed form.
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}
