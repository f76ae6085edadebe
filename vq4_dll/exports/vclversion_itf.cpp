/*
 * Shows version information in a dialog kept between init and done. Init fetches the DLL's version
 * number and passes it with the configuration directory to the dialog, which it builds on the GUI
 * thread.
 */
#include "vq4/vclversion_itf.h"

#include <string>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vclversiondialog.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"
#include "vq4/mscinterface.h"

namespace {
constexpr const char* kSource = "src\\vclversion_itf.cpp";
vq4::KeptForm<TVersionDialog> g_form{kSource};
}  // namespace

int initVersionDialogDLL(const char* configDir) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [configDir] {
        if (g_form.IsKept()) return 0;
        // Must come before the std::string is built, which may not be made from null. A repeated
        // init returns 0 before it gets here, whatever the argument.
        if (!configDir) return vq4::kNotInitialised;
        VclGuiServices::Install();
        const std::string dir = configDir;
        const std::string version = mscGetDLLVersionNumber();
        TVersionDialog* dialog = VclGuiThread::Invoke(
            [&] { return new TVersionDialog(nullptr, dir, version, std::string()); });
        if (!g_form.Keep(dialog)) return vq4::kNotInitialised;
        return 0;
    });
}

int callVersionDialog(void) {
    return g_form.Call([](TVersionDialog* dialog) {
        VclGuiThread::Invoke([dialog] { dialog->exec(); });
        return 0;
    });
}

int doneVersionDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
