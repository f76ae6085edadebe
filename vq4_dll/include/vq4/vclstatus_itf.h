/* Current-action status: while the library performs an action that takes time, the operator
   program shows its text (from language section "ACTION_STATUS"), the mouse pointer shows the
   hour-glass and stsAction reports a running action. */
#ifndef VQ4_VCLSTATUS_ITF_H
#define VQ4_VCLSTATUS_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Receives the action text when an action begins and the empty text when it ends, on the
   thread that begins or ends it; the text is valid during the call only. It runs under the
   lock "StatusViewer" and must not begin or end an action itself. */
typedef void (*StatusViewerCallback)(const char* text);

/* 0 created (or already initialised: the earlier callback stays), -2 no object, -1 exception.
   The callback may be null. */
VQ4_API int initStatusViewerDLL(StatusViewerCallback callback);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneStatusViewerDLL(void);
/* 0 begun, -2 not initialised or a null identifier, -1 exception. */
VQ4_API int statusViewerBeginAction(const char* actionId);
/* 0 ended, -2 not initialised, -1 exception. */
VQ4_API int statusViewerEndAction(void);
/* The text of the last begun action (kept after its end), owned by the library and valid
   until the next call of this function on the same thread; null when not initialised or after
   an exception. */
VQ4_API const char* statusViewerGetCurrentAction(void);

VQ4_EXTERN_C_END

#endif
