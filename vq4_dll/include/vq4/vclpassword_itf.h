/* Scanner passwords: changing the password of a user level (the operator holds the right
   "CHANGE_PASSWORD"), and setting a new password with the scanner's super password. */
#ifndef VQ4_VCLPASSWORD_ITF_H
#define VQ4_VCLPASSWORD_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Shows the password change modally and stores a confirmed password in the scanner.
   0 dialog run (stored or cancelled); -2 a window exists already (no done call since);
   -7 no scanner connected (after an error box); -4 configuration data not valid; -6 the right
   is refused; -3 no window obtained; -5 storing failed, or the confirmed password went to no
   level; -1 other exception. */
VQ4_API int initPasswordDialogDLL(void);
/* 0 window freed; -2 no window; -1 exception (the module is uninitialised all the same). */
VQ4_API int donePasswordDialogDLL(void);
/* Shows the super-password window modally and frees it: 0, or -1 after an exception. Needs no
   init call. */
VQ4_API int callVq4SetPWWithSPWDialog(void);

VQ4_EXTERN_C_END

#endif
