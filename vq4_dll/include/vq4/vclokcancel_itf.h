/* OK/Cancel question: a message line and a question line, both identifiers of language
   section "OK_CANCEL_DIALOG". Call init, call and done in a row for each question. */
#ifndef VQ4_VCLOKCANCEL_ITF_H
#define VQ4_VCLOKCANCEL_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* 0 created (or already initialised), -2 no form obtained, -1 exception. */
VQ4_API int initOkCancelDialogDLL(void);
/* Shows the question modally: 1 OK, 0 Cancel (also Escape and the close box),
   -2 not initialised or a null identifier, -1 exception. */
VQ4_API int callOkCancelDialog(const char* messageId, const char* questionId);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneOkCancelDialogDLL(void);

VQ4_EXTERN_C_END

#endif
