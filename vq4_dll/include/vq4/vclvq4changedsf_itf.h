/* The changed protective fields: shown for information, or as a check list from which the
   operator chooses the fields to transfer. */
#ifndef VQ4_VCLVQ4CHANGEDSF_ITF_H
#define VQ4_VCLVQ4CHANGEDSF_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* 0 window created (or already initialised), -3 no configuration manager, -2 no window
   obtained, -1 exception. */
VQ4_API int initVQ4ChangedSfDialogDLL(void);
/* Every field, the changed ones ticked, read-only. 0 closed, -2 not initialised, -1 exception. */
VQ4_API int callVQ4ChangedSfDialogDLL(void);
/* The fields changed against the scanner, all ticked; the operator unticks those not to send.
   *fields receives one byte per field index (1 chosen, 0 not) for count entries, also when the
   operator cancelled. 1 confirmed with at least one field ticked, 0 not confirmed, -3 no
   memory, -2 not initialised or no array, -1 exception. */
VQ4_API int callVQ4CheckedChangedSfDialogDLL(unsigned char** fields, int count);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneVQ4ChangedSfDialogDLL(void);

VQ4_EXTERN_C_END

#endif
