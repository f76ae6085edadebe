/*
 * Asks for the teach-in settings within a given angle range and returns them through the caller's
 * pointers. Init builds, keeps and runs the window in a single visit to the GUI thread; done must
 * follow before another init can show it again.
 */
#include "vq4/vclvq4teachin_itf.h"

#include "dialogs/contour/vclvq4teachindialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "exports/vcl_kept_form_itf.h"
#include "foundation/export_frame.h"

namespace {
constexpr const char* kSource = "src\\vclvq4teachin_itf";
vq4::KeptForm<TVq4TeachInDialog> g_form{kSource};
}  // namespace

int initVq4TeachInDialogDLL(double minAngle, double maxAngle, uint16_t* numberOfScans,
                            uint16_t* offset, double* startAngle, double* stopAngle) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        if (g_form.IsKept()) return 0;
        VclGuiServices::Install();
        return VclGuiThread::Invoke([&] {
            auto* dialog = new TVq4TeachInDialog(nullptr, minAngle, maxAngle);
            if (!g_form.Keep(dialog)) return vq4::kNotInitialised;
            dialog->exec();
            uint16_t scans = 0, off = 0;
            double start = 0, stop = 0;
            const uint8_t confirmed = dialog->GetResult(scans, off, start, stop);
            // Each output may be null. They are written after a cancel as well, so the return
            // value, 1 or 0, tells whether the operator confirmed.
            if (numberOfScans) *numberOfScans = scans;
            if (offset) *offset = off;
            if (startAngle) *startAngle = start;
            if (stopAngle) *stopAngle = stop;
            return confirmed ? 1 : 0;
        });
    });
}

int doneVq4TeachInDialogDLL(void) {
    VQ4_EXIT_GATE(0);
    return g_form.Done();
}
