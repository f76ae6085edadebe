#include "vq4/vcllanguage_itf.h"

#include <atomic>

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcllanguagedialog.h"
#include "dialogs/system/vclqttranslation.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"

namespace {
const char* const kSource = "src\\vcllanguage_itf.cpp";
std::atomic<bool> g_initialised{false};
TLanguageDialog* g_dialog = nullptr;
}  // namespace

int initLanguageDialogDLL(short reload) {
    return vq4::Guard<int>(kSource, vq4::kException, [reload] {
        if (g_initialised) return 0;
        VclGuiServices::Install();
        const uint8_t reloadFlag = reload != 0 ? 1 : 0;
        TLanguageDialog* dialog = VclGuiThread::Invoke(
            [reloadFlag] { return new TLanguageDialog(nullptr, 1, reloadFlag); });
        if (!dialog) return vq4::kNotInitialised;
        g_dialog = dialog;
        g_initialised = true;
        return 0;
    });
}

int callLanguageDialog(void) {
    return vq4::Export(kSource, g_initialised, [] {
        TLanguageDialog* dialog = g_dialog;
        return VclGuiThread::Invoke([dialog] {
            dialog->ResetChanged();
            dialog->exec();
            return static_cast<int>(dialog->GetChanged());
        });
    });
}

int doneLanguageDialogDLL(void) {
    if (!g_initialised) return 0;
    TLanguageDialog* dialog = g_dialog;
    // Forgotten first: no later call may reach a half-destroyed form.
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}

int setSystemWindowsLanguageDLL(void) {
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (!MscSingleInstance<LangFileCollector>::Exists()) return vq4::kNotInitialised;
        std::string path = MscSingleInstance<LangFileCollector>::GetUser()->GetSelectedFileName();
        VclQtTranslation::Apply(path);
        return 0;
    });
}
