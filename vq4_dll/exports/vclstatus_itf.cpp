/*
 * Passes the status viewer exports on to VclWindowModules, where the viewer and its current action
 * live. Beginning and ending an action go through without the exit gate.
 */
#include "vq4/vclstatus_itf.h"

#include "dialogs/system/vclwindowmodules.h"
#include "foundation/export_frame.h"

// The module lives with the forms, beside the window hooks of the core.

int initStatusViewerDLL(StatusViewerCallback callback) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return VclWindowModules::initStatusViewerDLL(callback);
}

int doneStatusViewerDLL(void) {
    VQ4_EXIT_GATE(0);
    return VclWindowModules::doneStatusViewerDLL();
}

int statusViewerBeginAction(const char* actionId) {
    return VclWindowModules::statusViewerBeginAction(actionId);
}

int statusViewerEndAction(void) {
    return VclWindowModules::statusViewerEndAction();
}

const char* statusViewerGetCurrentAction(void) {
    // The caller has to expect a null text here.
    VQ4_EXIT_GATE(nullptr);
    return VclWindowModules::statusViewerGetCurrentAction();
}
