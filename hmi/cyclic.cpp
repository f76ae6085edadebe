// Cyclic status processing.

#include "cyclic.h"

#include "ui/ui.h"

int display_msg_request = 0;
int main_hscroll_offset = 0;
std::uint16_t diag_min_sf_distance = 0;
std::uint16_t diag_max_psf_distance = 4000;
std::uint16_t diag_max_osf_distance = 15000;

int TimerStatusCallback(int, int, int event, void*, int, int) {
    if (event != UI_EVENT_TIMER_TICK) return 0;
    // A pass never overlaps another timer callback, however long a dialog inside it stays open.
    uiSuspendTimerCallbacks();
    funcCyclicalProcessing();
    uiResumeTimerCallbacks();
    return 0;
}

void funcCyclicalProcessing() {
    // not built yet
}

void hmiResetCyclicState() {
    display_msg_request = 0;
    main_hscroll_offset = 0;
    diag_min_sf_distance = 0;
    diag_max_psf_distance = 4000;
    diag_max_osf_distance = 15000;
}
