/*
 * Passes the progress window exports on to VclWindowModules, which holds the window. Init and done
 * pass the exit gate; the status, action and visibility setters go straight through.
 */
#include "vq4/vclprogress_itf.h"

#include "dialogs/system/vclwindowmodules.h"
#include "foundation/export_frame.h"

// The module lives with the forms, beside the window hooks of the core.

int initProgressDialogDLL(const char* actionId) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return VclWindowModules::initProgressDialogDLL(actionId);
}

int doneProgressDialogDLL(void) {
    // Gives 0 when turned away, so closing the progress window during exit is not reported as an
    // error.
    VQ4_EXIT_GATE(0);
    return VclWindowModules::doneProgressDialogDLL();
}

int setProgressStatus(int percent) {
    return VclWindowModules::setProgressStatus(percent);
}

int setProgressAction(const char* actionId) {
    return VclWindowModules::setProgressAction(actionId);
}

int setProgressVisible(void) {
    return VclWindowModules::setProgressVisible();
}

int setProgressInvisible(void) {
    return VclWindowModules::setProgressInvisible();
}
