/*
 * Collects the window exports and the stop of the GUI thread in one table of functions, through
 * which other code can reach the windows.
 */
#include "dialogs/system/vclguiservices.h"
#include "dialogs/system/vclguithread.h"
#include "platform/vclwindowhooks.h"
#include "vq4/vclmessage_itf.h"
#include "vq4/vclprogress_itf.h"
#include "vq4/vclstatus_itf.h"

// Filled by position, so the order must follow the members of VclWindowHooks; swapped entries of
// equal type would still compile.
const VclWindowHooks vclWindowModuleHooks = {
    initProgressDialogDLL,
    doneProgressDialogDLL,
    setProgressStatus,
    setProgressAction,
    setProgressVisible,
    setProgressInvisible,
    statusViewerBeginAction,
    statusViewerEndAction,
    initMessageViewerDLL,
    doneMessageViewerDLL,
    messageViewerSetWindowCallback,
    messageViewerOpenWindow,
    messageViewerCloseWindow,
    messageViewerIsWindowOpen,
    messageViewerAddMessage,
    VclGuiThread::StopThread,
};
