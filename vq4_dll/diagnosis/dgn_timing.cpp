/*
 * Hands out one shared timing object and performs nonzero pauses.
 */
#include "diagnosis/dgn_timing.h"

#include "foundation/msc_thread.h"

DgnTiming& dgnTiming() {
    static DgnTiming timing;
    return timing;
}

void dgnPause(uint32_t ms) {
    if (ms > 0) MscThread::Sleep(ms);
}
