#include "vq4/vclnotidentic_itf.h"

#include <atomic>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclnotidenticdialog.h"
#include "foundation/export_frame.h"

namespace {
const char* const kSource = "src\\vclnotidentic_itf.cpp";
std::atomic<bool> g_initialised{false};
TNotIdenticDialog* g_dialog = nullptr;
}  // namespace

int initNotIdenticDialogDLL(void) {
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_initialised) return 0;
        VclGuiServices::Install();
        TNotIdenticDialog* dialog =
            VclGuiThread::Invoke([] { return new TNotIdenticDialog(nullptr); });
        if (!dialog) return vq4::kNotInitialised;
        g_dialog = dialog;
        g_initialised = true;
        return 0;
    });
}

int doneNotIdenticDialogDLL(void) {
    if (!g_initialised) return 0;
    TNotIdenticDialog* dialog = g_dialog;
    // Forgotten first: no later call may reach a half-destroyed form.
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}

int callNotIdenticDialog(void) {
    return vq4::Export(kSource, g_initialised, [] {
        TNotIdenticDialog* dialog = g_dialog;
        return VclGuiThread::Invoke([dialog] {
            dialog->ResetResult();
            dialog->exec();
            return static_cast<int>(dialog->GetResult());
        });
    });
}
