#include "vq4/vclmessage_itf.h"

#include "dialogs/system/vclwindowmodules.h"

// The module lives with the forms, beside the window hooks of the core.

int initMessageViewerDLL(void) {
    return VclWindowModules::initMessageViewerDLL();
}

int doneMessageViewerDLL(void) {
    return VclWindowModules::doneMessageViewerDLL();
}

int messageViewerSetWindowCallback(MessageViewerWindowCallback callback) {
    return VclWindowModules::messageViewerSetWindowCallback(callback);
}

int messageViewerOpenWindow(void) {
    return VclWindowModules::messageViewerOpenWindow();
}

int messageViewerCloseWindow(void) {
    return VclWindowModules::messageViewerCloseWindow();
}

int messageViewerIsWindowOpen(void) {
    return VclWindowModules::messageViewerIsWindowOpen();
}

int messageViewerAddMessage(const char* text) {
    return VclWindowModules::messageViewerAddMessage(text);
}
