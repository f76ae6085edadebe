/* The scanner's echo of a stored configuration, shown for the operator's acceptance. Called by
   the operator program's confirmation callback while the store waits for the answer, on the
   thread that stores; the window itself runs on the GUI thread. */
#ifndef VQ4_VCLVQ4ECHO_ITF_H
#define VQ4_VCLVQ4ECHO_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Lists the parameters of the section (dotted layout path, "sk-data") as read from the data
   set echoKind (4: the scanner's echo) and waits for the operator.
   1 shown and accepted; 0 shown and not accepted, or the module was already initialised
   (nothing shown); -3 no configuration manager; -2 no window obtained or a null section;
   -1 exception. The window stays until doneVQ4EchoDialogDLL. */
VQ4_API int initVQ4EchoDialogDLL(unsigned char echoKind, const char* section);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneVQ4EchoDialogDLL(void);

VQ4_EXTERN_C_END

#endif
