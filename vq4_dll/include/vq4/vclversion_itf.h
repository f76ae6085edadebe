/* Version dialog: the program's information box. The operator program calls init, call and
   done in a row each time the operator asks for it. */
#ifndef VQ4_VCLVERSION_ITF_H
#define VQ4_VCLVERSION_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* configDir: the folder of the version info file, relative to the program or absolute.
   0 created (or already initialised), -2 no form obtained or a null folder, -1 exception
   (for example a missing or damaged version info file). */
VQ4_API int initVersionDialogDLL(const char* configDir);
/* Shows the dialog modally: 0 however it was closed, -2 not initialised, -1 exception. */
VQ4_API int callVersionDialog(void);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneVersionDialogDLL(void);

VQ4_EXTERN_C_END

#endif
