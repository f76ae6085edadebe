#pragma once

// The windows the measurement module opens: the progress window of the teach-in and the lines
// of the message log. They belong to the library's GUI half; the core reaches them only through
// these calls, which show nothing while no window layer is installed.

class MscThread;

namespace CmdWindowCalls {

// initProgressDialogDLL: opens the progress window for an action key.
int OpenProgress(const char* actionId);
// doneProgressDialogDLL: closes it.
int CloseProgress();
// VclMessageViewer::AddMessageToInstance: appends a line to the message log.
int AddMessage(const char* text);
// Stops a thread that may still be handing window operations to the GUI thread: on the GUI
// thread its events must keep flowing meanwhile.
void StopThread(MscThread& thread);

}  // namespace CmdWindowCalls
