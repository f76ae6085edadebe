/* Message log: time-stamped lines of the library's actions and messages since the start of
   the program, and the small window that shows them. The status interface creates the log and
   drives its window (stsSetDisplayMsg, stsExistMessageDialog, stsPrintMessage). */
#ifndef VQ4_VCLMESSAGE_ITF_H
#define VQ4_VCLMESSAGE_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Told with 1 when the window has been shown and with 0 after it closed. */
typedef void (*MessageViewerWindowCallback)(int shown);

/* 0 created (or already initialised), -1 exception. */
VQ4_API int initMessageViewerDLL(void);
/* 0 (also when not initialised), -1 exception. */
VQ4_API int doneMessageViewerDLL(void);
/* 0, -2 not initialised, -1. The callback may be null. */
VQ4_API int messageViewerSetWindowCallback(MessageViewerWindowCallback callback);
/* The window opens (or closes) within 250 ms. 0, -2 not initialised, -1. */
VQ4_API int messageViewerOpenWindow(void);
VQ4_API int messageViewerCloseWindow(void);
/* 1 while the window is open, 0 when not, -2 not initialised, -1. */
VQ4_API int messageViewerIsWindowOpen(void);
/* Appends a line "dd.mm.yyyy hh:mm: " and the "ACTION_STATUS" text of the argument (the
   argument itself when it is no identifier there); an empty text appends nothing.
   0 (also without a log), -2 null text, -1. */
VQ4_API int messageViewerAddMessage(const char* text);

VQ4_EXTERN_C_END

#endif
