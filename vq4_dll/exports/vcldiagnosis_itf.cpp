#include "vq4/vcldiagnosis_itf.h"

#include <atomic>

#include "authority/ath_interface.h"
#include "dialogs/diagnosis/vcldiagnosisviewer.h"
#include "dialogs/diagnosis/vclvq4diagnosisactiondialog.h"
#include "dialogs/system/vclguiservices.h"
#include "foundation/export_frame.h"

namespace {
const char* const kSource = "src\\vcldiagnosis_itf.cpp";
constexpr uint16_t kMakerLevel = 5;
std::atomic<bool> g_initialised{false};
VqDgnDiagnosisViewer* g_viewer = nullptr;

uint16_t CurrentLevel() {
    return AthInterface::GetCurrentLevel();
}

// Which values a level sees: the identity and the access level for everybody, the rest for the
// maker's levels; identifiers without a readable value never.
int isDiagnosisValueListed(uint16_t id) {
    switch (id) {
        case 1:
        case 2:
        case 3:
        case 8:
        case 16:
            return 1;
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
    return nullptr;
}
}  // namespace

int initDiagnosisDialogDLL(void) {
    return vq4::Guard<int>(kSource, vq4::kException, [] {
        if (g_initialised) return 0;
        VclGuiServices::Install();
        auto* viewer = new VqDgnDiagnosisViewer(isDiagnosisValueListed, ActionCallbackForLevel());
        g_viewer = viewer;
        g_initialised = true;
        return 0;
    });
}

int callDiagnosisDialog(void) {
    return vq4::Export(kSource, g_initialised, [] {
        g_viewer->ShowDialog();
        return 0;
    });
}

int doneDiagnosisDialogDLL(void) {
    if (!g_initialised) return 0;
    VqDgnDiagnosisViewer* viewer = g_viewer;
    // Forgotten first: no later call may reach a half-destroyed viewer.
    g_viewer = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [viewer] {
        delete viewer;
        return 0;
    });
}
