/* Question when the configuration held by the operator program is not the one in the connected
   scanner: reload it from the scanner, transfer it to the scanner, or cancel. Call init, call
   and done in a row. */
#ifndef VQ4_VCLNOTIDENTIC_ITF_H
#define VQ4_VCLNOTIDENTIC_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

enum { NOT_IDENTIC_CANCEL = 0, NOT_IDENTIC_RELOAD = 1, NOT_IDENTIC_TRANSFER = 2 };

/* 0 created (or already initialised), -2 no form obtained, -1 exception. */
VQ4_API int initNotIdenticDialogDLL(void);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneNotIdenticDialogDLL(void);
/* Shows the question modally: 0 cancel (also Escape and the close box), 1 reload, 2 transfer;
   -2 not initialised, -1 exception. */
VQ4_API int callNotIdenticDialog(void);

VQ4_EXTERN_C_END

#endif
