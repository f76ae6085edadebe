/* Login: the operator chooses an authority level and types its password. Call
   initAuthorityDialogDLL (it shows the window and returns when it closed), then
   doneAuthorityDialogDLL, then read the level in force (athGetCurrentLevel). */
#ifndef VQ4_VCLAUTHORITY_ITF_H
#define VQ4_VCLAUTHORITY_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Shows the login modally: 0 after it closed (level changed or not), -2 already initialised
   (nothing shown), -3 no window obtained, -1 exception (after the window was shown the module
   stays initialised until the done function). */
VQ4_API int initAuthorityDialogDLL(void);
/* 0 window freed, -2 not initialised, -1 exception (the module is uninitialised all the same). */
VQ4_API int doneAuthorityDialogDLL(void);

VQ4_EXTERN_C_END

#endif
