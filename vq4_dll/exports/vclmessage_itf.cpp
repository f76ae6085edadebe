/*
 * Passes the message viewer exports straight on to VclWindowModules, which holds the window and
 * its state. Init, done and the adding of a message pass the exit gate first; the other functions
 * go on directly.
 */
#include "vq4/vclmessage_itf.h"

#include "dialogs/system/vclwindowmodules.h"
#include "foundation/export_frame.h"

// The module lives with the forms, beside the window hooks of the core.

int initMessageViewerDLL(void) {
    VQ4_EXIT_GATE(vq4::kNotInitialised);
    return VclWindowModules::initMessageViewerDLL();
}

int doneMessageViewerDLL(void) {
    // A done that the gate turns away counts as success, whereas a refused init reports
    // kNotInitialised.
    VQ4_EXIT_GATE(0);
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
    VQ4_EXIT_GATE(0);
    return VclWindowModules::messageViewerAddMessage(text);
}
