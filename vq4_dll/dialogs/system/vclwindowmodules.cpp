/*
 * Binds the progress, status and message functions of this namespace, plus the stop function of
 * the GUI thread, into one constant table of window hooks.
 */
#include "dialogs/system/vclwindowmodules.h"

#include "dialogs/system/vclguithread.h"
#include "platform/vclwindowhooks.h"

namespace VclWindowModules {

// Entries match the members of VclWindowHooks by position, so both orders must change together.
const VclWindowHooks kHooks = {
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

}  // namespace VclWindowModules
