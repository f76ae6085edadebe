/* Choice of protective-field couples: one byte per couple in *couples (0 not chosen, any other
   value chosen). The init function shows the window itself; close the module with the done
   function before the next choice. */
#ifndef VQ4_VCLVQ4SFSELECT_ITF_H
#define VQ4_VCLVQ4SFSELECT_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* 1 accepted: the count entries of *couples rewritten with 0 or 1; 0 cancelled (array
   untouched) or already initialised (nothing shown); -3 no memory; -2 no window obtained or no
   array; -1 exception. */
VQ4_API int initVq4SfSelectDialogDLL(unsigned char** couples, int count);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneVq4SfSelectDialogDLL(void);

VQ4_EXTERN_C_END

#endif
