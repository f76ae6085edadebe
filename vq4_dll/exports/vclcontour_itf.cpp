/*
 * Offers two dialogs of one kept contour viewer and a separate print dialog. The viewer must be
 * set up by init first; each call then looks up its area by handle and runs the dialog on the GUI
 * thread, whose result goes back to the caller. The print dialog needs no init, only a
 * configuration manager, and lives for a single call.
 */
#include "vq4/vclcontour_itf.h"

#include <memory>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "contour/con_handle_table.h"
#include "dialogs/contour/vclcontourviewer.h"
#include "dialogs/contour/vclprintpadialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"
#include "foundation/msc_single_instance.h"

namespace {
constexpr const char* kSource = "src\\vclcontour_itf.cpp";
constexpr int kUnknownHandle = -3;
vq4::KeptForm<ContourViewer> g_form{kSource};

// Runs a dialog of the viewer on the area of the handle.
template <class Body>
int WithArea(uint32_t contourHandle, Body&& body) {
    VQ4_EXIT_GATE(0);
    // Without a kept viewer the call returns 0 before the handle is looked at, so an unknown
    // handle is reported only after init.
    if (!g_form.IsKept()) return 0;
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        // The handle is resolved before the switch to the GUI thread; a stale or wrong one returns
        // -3 and opens no window.
        ConVQ4ConfigArea* area = ConHandles::Find(contourHandle);
        if (!area) return kUnknownHandle;
        ContourViewer* viewer = g_form.Get();
        return VclGuiThread::Invoke([&] { return static_cast<int>(body(*viewer, area)); });
    });
}
}  // namespace

int initContourDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    // A repeated init returns 0 and keeps the viewer already there.
    return g_form.Init([] { return new ContourViewer(); });
}

int doneContourDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}

int callCutContourDialog(uint32_t contourHandle) {
    return WithArea(contourHandle, [](ContourViewer& viewer, ConVQ4ConfigArea* area) {
        return viewer.CutContour(area);
    });
}

int callDefContourDialog(uint32_t contourHandle, double maxDistance) {
    return WithArea(contourHandle, [maxDistance](ContourViewer& viewer, ConVQ4ConfigArea* area) {
        return viewer.DefineContour(area, maxDistance);
    });
}

// One window per call, owned for the call only; the manager stays in use meanwhile, so
// that it cannot be released under the window.
int showPrintPADialog(int32_t fieldIndex) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    if (!MscSingleInstance<VqCfgConfigManager>::Exists()) return vq4::kNotInitialised;
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        auto user = MscSingleInstance<VqCfgConfigManager>::GetUser();
        auto* manager = dynamic_cast<VqCfgVq4ConfigManager*>(user.Get());
        // A configuration manager of another kind cannot feed this dialog and is answered like a
        // missing one.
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
