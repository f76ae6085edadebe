/* Protective-field windows of the library. */
#ifndef VQ4_VCLCONTOUR_ITF_H
#define VQ4_VCLCONTOUR_ITF_H

#include <stdint.h>

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Shows the print preview of the protective fields of the actual configuration modally,
   starting with the given field (0-based; an index outside the fields shows the first).
   0 after the window closed, -2 no configuration manager (initVqCfgManagerDLL not done),
   -3 no window obtained, -1 exception (for example no actual configuration data). */
VQ4_API int showPrintPADialog(int32_t fieldIndex);

/* The cut and the define dialog of a protective field's contour. The caller checks the
   operator's right to change fields ("CHANGE_PSF") before it calls them, and stores the field
   into the configuration when a call returns 1.
   initContourDialogDLL: 0 initialised (also when it was already), -2 no viewer obtained,
   -1 exception. doneContourDialogDLL: 0, or -1 after an exception (the module is
   uninitialised all the same). */
VQ4_API int initContourDialogDLL(void);
VQ4_API int doneContourDialogDLL(void);
/* Cuts the contour of the handle back to the limits the operator switches on. 1 cut; 0 not
   initialised, cancelled, no limit switched on, or the cut failed (a warning was shown and the
   contour is unchanged); -3 unknown handle; -1 exception. */
VQ4_API int callCutContourDialog(uint32_t contourHandle);
/* Replaces the contour of the handle by the rectangle the operator gives and confirms;
   maxDistance (m, the sign is ignored) bounds the distance of its front corners. 1 replaced;
   0 not initialised, cancelled, or the change failed (a warning was shown and the contour is
   unchanged); -3 unknown handle; -1 exception. */
VQ4_API int callDefContourDialog(uint32_t contourHandle, double maxDistance);

VQ4_EXTERN_C_END

#endif
