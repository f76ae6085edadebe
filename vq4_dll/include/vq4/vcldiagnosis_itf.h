/* Diagnosis values of the connected scanner: a list of names and values, reloaded on request,
   saved as a text file; the maker's levels reach the diagnosis actions from it. Call init,
   call and done in a row each time the values are asked for, while a scanner is connected. */
#ifndef VQ4_VCLDIAGNOSIS_ITF_H
#define VQ4_VCLDIAGNOSIS_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Creates the window and reads the values: 0 (also when already initialised; nothing is read
   again then), -2 no window obtained, -1 exception. A failed read still answers 0. */
VQ4_API int initDiagnosisDialogDLL(void);
/* Shows the window modally: 0 after it closed, -2 not initialised, -1 exception. */
VQ4_API int callDiagnosisDialog(void);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneDiagnosisDialogDLL(void);

VQ4_EXTERN_C_END

#endif
