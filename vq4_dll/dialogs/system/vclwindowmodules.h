#pragma once

// The progress window, the current-action status and the message log as modules of the forms:
// their state lives here, so that the window hooks the core calls and the exported functions of
// the same names (exports/vclprogress_itf.cpp, vclstatus_itf.cpp, vclmessage_itf.cpp, which
// forward here) reach the same windows. Each answers as the export of the same name.

struct VclWindowHooks;

namespace VclWindowModules {

// The host's callbacks, of the same types as the exported interface names them; the forms keep
// to their own floor and do not include that interface.
using StatusViewerCallback = void (*)(const char* text);
using MessageViewerWindowCallback = void (*)(int shown);

// Progress window (vq4/vclprogress_itf.h).
int initProgressDialogDLL(const char* actionId);
int doneProgressDialogDLL();
int setProgressStatus(int percent);
int setProgressAction(const char* actionId);
int setProgressVisible();
int setProgressInvisible();
// Current-action status (vq4/vclstatus_itf.h).
int initStatusViewerDLL(StatusViewerCallback callback);
int doneStatusViewerDLL();
int statusViewerBeginAction(const char* actionId);
int statusViewerEndAction();
const char* statusViewerGetCurrentAction();
// Message log (vq4/vclmessage_itf.h).
int initMessageViewerDLL();
int doneMessageViewerDLL();
int messageViewerSetWindowCallback(MessageViewerWindowCallback callback);
int messageViewerOpenWindow();
int messageViewerCloseWindow();
int messageViewerIsWindowOpen();
int messageViewerAddMessage(const char* text);

// The window hooks answered by these modules.
extern const VclWindowHooks kHooks;

}  // namespace VclWindowModules
