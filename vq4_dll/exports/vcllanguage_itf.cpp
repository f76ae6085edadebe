/*
 * Exports the language dialog as an init, call and done sequence on one kept form, plus a separate
 * function that applies the language file already selected. That last function needs the
 * LangFileCollector instance but no dialog.
 */
#include "vq4/vcllanguage_itf.h"

#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "dialogs/system/vcllanguagedialog.h"
#include "dialogs/system/vclqttranslation.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"
#include "foundation/lang_reader.h"

namespace {
constexpr const char* kSource = "src\\vcllanguage_itf.cpp";
vq4::KeptForm<TLanguageDialog> g_form{kSource};
}  // namespace

int initLanguageDialogDLL(short reload) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    // Reduced to 0 or 1 before narrowing; a plain cast to uint8_t would turn 256 into 0.
    const uint8_t reloadFlag = reload != 0 ? 1 : 0;
    return g_form.Init([reloadFlag] { return new TLanguageDialog(nullptr, 1, reloadFlag); });
}

int callLanguageDialog(void) {
    return g_form.Call([](TLanguageDialog* dialog) {
        return VclGuiThread::Invoke([dialog] {
            // The same dialog object serves repeated calls, so the change mark of an earlier run
            // is cleared before the window opens.
            dialog->ResetChanged();
            dialog->exec();
            return static_cast<int>(dialog->GetChanged());
        });
    });
}

int doneLanguageDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}

int setSystemWindowsLanguageDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (!MscSingleInstance<LangFileCollector>::Exists()) return vq4::kNotInitialised;
        std::string path = MscSingleInstance<LangFileCollector>::GetUser()->GetSelectedFileName();
        VclQtTranslation::Apply(path);
        return 0;
    });
}
