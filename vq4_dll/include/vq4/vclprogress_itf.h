/* Progress window: the text of the running action (language section "ACTION_STATUS") and a
   percentage bar, on top of the operator program, for the time of a long action. The library
   uses the same functions around its own long operations. */
#ifndef VQ4_VCLPROGRESS_ITF_H
#define VQ4_VCLPROGRESS_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Opens the window for the action, begins the status action of the same identifier and waits
   a moment (1000 ms). 0 opened, or already open (nothing changes then); -2 null identifier;
   -4 no viewer obtained; -1 exception (for example a progress window of a dialog is open). */
VQ4_API int initProgressDialogDLL(const char* actionId);
/* Closes the window and ends the status action. 0 (also when none is open), -1 exception. */
VQ4_API int doneProgressDialogDLL(void);
/* The low 16 bits, taken as unsigned, capped at 100. 0, -2 no window, -1 exception. */
VQ4_API int setProgressStatus(int percent);
/* New action text; also appended to the message log. 0, -2 no window or null, -1. */
VQ4_API int setProgressAction(const char* actionId);
VQ4_API int setProgressVisible(void);
VQ4_API int setProgressInvisible(void);

VQ4_EXTERN_C_END

#endif
