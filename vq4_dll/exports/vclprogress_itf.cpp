#include "vq4/vclprogress_itf.h"

#include "dialogs/system/vclwindowmodules.h"

// The module lives with the forms, beside the window hooks of the core.

int initProgressDialogDLL(const char* actionId) {
    return VclWindowModules::initProgressDialogDLL(actionId);
}

int doneProgressDialogDLL(void) {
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
