/* The connected scanner's error list: shown, reloaded, cleared (maker's levels), saved as a text
   file and printed. Call init, call and done in a row each time the list is asked for, while a
   scanner is connected. */
#ifndef VQ4_VCLERRORLIST_ITF_H
#define VQ4_VCLERRORLIST_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Creates the window and reads the list: 0 (also when already initialised; nothing is read
   again then), -2 no window obtained, -1 exception. A failed read is shown and still answers 0. */
VQ4_API int initErrorListDialogDLL(void);
/* Shows the window modally: 0 after it closed, -2 not initialised, -1 exception. */
VQ4_API int callErrorListDialog(void);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneErrorListDialogDLL(void);

VQ4_EXTERN_C_END

#endif
