/* The parameters of a teach-in. */
#ifndef VQ4_VCLVQ4TEACHIN_ITF_H
#define VQ4_VCLVQ4TEACHIN_ITF_H

#include <stdint.h>

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Asks modally for the number of scans, the offset and the angle segment (degrees) inside
   [minAngle, maxAngle]. The shown values go to the outputs also after a cancel. 1 confirmed;
   0 closed without a valid OK, or already initialised (nothing shown, outputs untouched);
   -2 no window obtained; -1 exception. Each request ends with doneVq4TeachInDialogDLL. */
VQ4_API int initVq4TeachInDialogDLL(double minAngle, double maxAngle, uint16_t* numberOfScans,
                                    uint16_t* offset, double* startAngle, double* stopAngle);
/* 0, or -1 after an exception (the module is uninitialised all the same). */
VQ4_API int doneVq4TeachInDialogDLL(void);

VQ4_EXTERN_C_END

#endif
