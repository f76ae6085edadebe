#include "contour/con_device_status.h"

#include "foundation/msc_single_instance.h"

// Until the status model is part of the build there is no scanner to ask: no limits apply,
// the maximum-distance check cannot be switched and the reference contour counts as offered.
bool conGetDeviceLimits(ConDeviceLimits&) {
    return false;
}

void conSetMaxDistanceCheck(bool) {}

bool conIsRefcontAvailable() {
    return true;
}

ConDeviceLimits conRequireDeviceLimits() {
    ConDeviceLimits limits;
    if (!conGetDeviceLimits(limits))
        throw MscSingleInstanceExceptions::EX_InstanceNotExists("StsInfoBase");
    return limits;
}
