#include "vq4/vclauthority_itf.h"

#include <atomic>

#include "dialogs/authority/vclauthoritydialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "foundation/export_frame.h"

namespace {
const char* const kSource = "src\\vclauthority_itf.cpp";
std::atomic<bool> g_initialised{false};
TAuthorityDialog* g_dialog = nullptr;
}  // namespace

int initAuthorityDialogDLL(void) {
    if (g_initialised) return vq4::kNotInitialised;
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        VclGuiServices::Install();
        TAuthorityDialog* dialog =
            VclGuiThread::Invoke([] { return new TAuthorityDialog(nullptr); });
        if (!dialog) return -3;
        g_dialog = dialog;
        g_initialised = true;
        VclGuiThread::Invoke([dialog] { dialog->exec(); });
        return 0;
    });
}

int doneAuthorityDialogDLL(void) {
    if (!g_initialised) return vq4::kNotInitialised;
    TAuthorityDialog* dialog = g_dialog;
    // Forgotten first: no later call may reach a half-destroyed form.
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}
