/*
 * Keeps one diagnosis viewer between init and done and tells it what the current access level may
 * see. The viewer calls isDiagnosisValueListed for the values, which asks for the level each time,
 * whereas the actions window is granted or withheld once, when init builds the viewer.
 */
#include "vq4/vcldiagnosis_itf.h"

#include "authority/ath_interface.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "dialogs/diagnosis/vcldiagnosisviewer.h"
#include "dialogs/diagnosis/vclvq4diagnosisactiondialog.h"
#include "dialogs/system/vclguiservices.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"

namespace {
constexpr const char* kSource = "src\\vcldiagnosis_itf.cpp";
constexpr uint16_t kMakerLevel = 5;
vq4::KeptForm<VqDgnDiagnosisViewer, vq4::DestroyOn::Caller> g_form{kSource};

uint16_t CurrentLevel() {
    return AthInterface::GetCurrentLevel();
}

// Which values a level sees: the identity and the access level for everybody, the rest for the
// maker's levels; identifiers without a readable value never.
int isDiagnosisValueListed(uint16_t id) {
    // Tested first, so an identity value is listed even if its number is excluded below.
    if (DgnVQ4Manager::IsIdentityValue(id)) return 1;
    switch (id) {
        case 0:
        case 6:
        case 9:
        case 10:
        case 14:
        case 32:
        case 34:
        case 40:
        case 44:
            return 0;
        default:
            break;
    }
    if (id > 51) return 0;
    // If the level cannot be found out, the value stays hidden. An id that gets this far is hidden
    // at level 4 and listed from 5 on.
    return vq4::Guard<int>(kSource, 0, [] { return CurrentLevel() >= kMakerLevel ? 1 : 0; });
}

void showDiagnosisActionDialog() {
    TVQ4DiagnosisActionDialog::ShowModal();
}

// The actions window is offered to the maker's levels only.
VqDgnDiagnosisViewer::ActionCallback ActionCallbackForLevel() {
    try {
        if (CurrentLevel() >= kMakerLevel) return showDiagnosisActionDialog;
    } catch (...) {
    }
    // Also reached when the level cannot be read: the viewer then gets no actions.
    return nullptr;
}
}  // namespace

int initDiagnosisDialogDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_form.IsKept()) return 0;
        VclGuiServices::Install();
        // Built and later deleted on the caller's thread, so KeptForm::Init, which builds on the
        // GUI thread, is not used here.
        auto* viewer = new VqDgnDiagnosisViewer(isDiagnosisValueListed, ActionCallbackForLevel());
        g_form.Keep(viewer);
        return 0;
    });
}

int callDiagnosisDialog(void) {
    return g_form.Call([](VqDgnDiagnosisViewer* viewer) {
        viewer->ShowDialog();
        return 0;
    });
}

int doneDiagnosisDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
