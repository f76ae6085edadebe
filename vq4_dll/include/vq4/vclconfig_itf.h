/* Configuration dialogs: the parameter tree (mode 0 and every mode but 1 and 5), the
   configuration assistant (mode 1) and the printed configuration report (mode 5). For each
   command call init, call, getConfigDialogReturn and done in a row; the dialogs edit a
   temporary copy of the configuration, which becomes the actual one only after ok. */
#ifndef VQ4_VCLCONFIG_ITF_H
#define VQ4_VCLCONFIG_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* The caller's change and format functions: kept by the library, never called by it. */
typedef void (*ConfigDialogHostFunction)(void);

/* Creates the viewer with its forms and installs the report's value hooks on the configuration
   manager (they stay for the manager's life). 0 created (or already initialised: nothing
   changes), -3 no configuration manager, -2 no viewer obtained, -1 exception. */
VQ4_API int initConfigDialogDLL(ConfigDialogHostFunction changeParamFunction,
                                ConfigDialogHostFunction formatParamFunction, int mode);
/* Deletes the viewer and its forms. 0 (also when not initialised), -1 exception. */
VQ4_API int doneConfigDialogDLL(void);
/* Shows the form of the mode modally, or prints the report for mode 5; returns when it has
   closed. 0, -2 not initialised, -1 exception (also mode 1 without an assistant). */
VQ4_API int callConfigDialog(int mode);
/* Writes the result byte of the mode's form into *result: 1 after ok, 0 otherwise (mode 5
   always 0). 0, -2 not initialised or result null, -1 exception. */
VQ4_API int getConfigDialogReturn(int* result, int mode);
/* Answers a change request of the parameter tree: 0 opens its own change box, 2 the value was
   changed elsewhere. 0, -2 not initialised, -1 exception. */
VQ4_API int setConfigDialogChangeParamReturn(int answer);
/* Answers a row request of the parameter tree: with an answer other than 0 the row shows text,
   with 0 the tree formats the value itself. 0, -2 not initialised, -1 exception. */
VQ4_API int setConfigDialogFormatParamReturn(int answer, const char* text);

VQ4_EXTERN_C_END

#endif
