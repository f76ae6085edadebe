/* Question before the operator leaves a configuration that differs from the scanner's or from
   the last saved file: transfer, save, both, neither, or reject the changes. The form only
   collects the answer; the operator program carries it out. Call init, call and done in a row. */
#ifndef VQ4_VCLNOTSAVED_ITF_H
#define VQ4_VCLNOTSAVED_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Answers of callNotSavedDialog; NOT_SAVED_VOTE_OUT is added to 1..4 when the operator ticked
   "do not ask again". */
enum {
    NOT_SAVED_CANCEL = 0,
    NOT_SAVED_OK = 1,
    NOT_SAVED_SAVE = 2,
    NOT_SAVED_TRANSFER = 3,
    NOT_SAVED_TRANSFER_AND_SAVE = 4,
    NOT_SAVED_REJECT = 5,
    NOT_SAVED_VOTE_OUT = 0x80
};

/* 0 created (or already initialised), -2 no form obtained, -1 exception. */
VQ4_API int initNotSavedDialogDLL(void);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneNotSavedDialogDLL(void);
/* Shows the question modally. messageId: identifier of language section "NOT_SAVED_DIALOG";
   transfer / save: non-zero when that box is offered (and ticked); connected: the scanner's
   connection state. The answer (0..255, see above), -2 not initialised or a null identifier,
   -1 exception. */
VQ4_API int callNotSavedDialog(const char* messageId, unsigned char transfer, unsigned char save,
                               int connected);

VQ4_EXTERN_C_END

#endif
