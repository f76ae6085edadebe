#include "vq4/vclstatus_itf.h"

#include "dialogs/system/vclwindowmodules.h"

// The module lives with the forms, beside the window hooks of the core.

int initStatusViewerDLL(StatusViewerCallback callback) {
    return VclWindowModules::initStatusViewerDLL(callback);
}

int doneStatusViewerDLL(void) {
    return VclWindowModules::doneStatusViewerDLL();
}

int statusViewerBeginAction(const char* actionId) {
    return VclWindowModules::statusViewerBeginAction(actionId);
}

int statusViewerEndAction(void) {
    return VclWindowModules::statusViewerEndAction();
}

const char* statusViewerGetCurrentAction(void) {
    return VclWindowModules::statusViewerGetCurrentAction();
}
