/*
 * Passes the window calls of the measurement code on to the window hooks of the platform layer, so
 * its callers need no knowledge of them.
 */
#include "measure/cmd_window_calls.h"

#include "foundation/msc_thread.h"
#include "platform/vclwindowhooks.h"

namespace CmdWindowCalls {

int OpenProgress(const char* actionId) {
    return VclWindows::InitProgressDialog(actionId);
}

int CloseProgress() {
    return VclWindows::DoneProgressDialog();
}

int AddMessage(const char* text) {
    return VclWindows::MessageViewerAddMessage(text);
}

void StopThread(MscThread& thread) {
    VclWindows::StopThread(thread);
}

}  // namespace CmdWindowCalls
