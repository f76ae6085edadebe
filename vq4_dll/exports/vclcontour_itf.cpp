#include "vq4/vclcontour_itf.h"

#include <memory>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/vclguiservices.h"
#include "dialogs/vclguithread.h"
#include "dialogs/vclprintpadialog.h"
#include "exports/export_frame.h"
#include "foundation/msc_single_instance.h"

namespace {
const char* const kSource = "src\\vclcontour_itf.cpp";
}  // namespace

// One window per call, owned for the call only; the manager stays in use meanwhile, so
// that it cannot be released under the window.
int showPrintPADialog(int32_t fieldIndex) {
    if (!MscSingleInstance<VqCfgConfigManager>::Exists()) return vq4::kNotInitialised;
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        auto user = MscSingleInstance<VqCfgConfigManager>::GetUser();
        auto* manager = dynamic_cast<VqCfgVq4ConfigManager*>(user.Get());
        if (!manager) return vq4::kNotInitialised;
        VclGuiServices::Install();
        return VclGuiThread::Invoke([&] {
            std::unique_ptr<TPrintPADialog> dialog(
                new TPrintPADialog(nullptr, fieldIndex, manager));
            if (!dialog) return -3;
            dialog->exec();
            return 0;
        });
    });
}
