#include "vq4/vclvq4teachin_itf.h"

#include <atomic>

#include "dialogs/contour/vclvq4teachindialog.h"
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "foundation/export_frame.h"

namespace {
const char* const kSource = "src\\vclvq4teachin_itf";
std::atomic<bool> g_initialised{false};
TVq4TeachInDialog* g_dialog = nullptr;
}  // namespace

int initVq4TeachInDialogDLL(double minAngle, double maxAngle, uint16_t* numberOfScans,
                            uint16_t* offset, double* startAngle, double* stopAngle) {
    return vq4::Guard<int>(kSource, vq4::kException, [&] {
        if (g_initialised) return 0;
        VclGuiServices::Install();
        return VclGuiThread::Invoke([&] {
            auto* dialog = new TVq4TeachInDialog(nullptr, minAngle, maxAngle);
            if (!dialog) return vq4::kNotInitialised;
            g_dialog = dialog;
            g_initialised = true;
            dialog->exec();
            uint16_t scans = 0, off = 0;
            double start = 0, stop = 0;
            const uint8_t confirmed = dialog->GetResult(scans, off, start, stop);
            if (numberOfScans) *numberOfScans = scans;
            if (offset) *offset = off;
            if (startAngle) *startAngle = start;
            if (stopAngle) *stopAngle = stop;
            return confirmed ? 1 : 0;
        });
    });
}

int doneVq4TeachInDialogDLL(void) {
    if (!g_initialised) return 0;
    TVq4TeachInDialog* dialog = g_dialog;
    g_dialog = nullptr;
    g_initialised = false;
    return vq4::Guard<int>(kSource, vq4::kException, [dialog] {
        VclGuiThread::Invoke([dialog] { delete dialog; });
        return 0;
    });
}
