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

VQ4_EXTERN_C_END

#endif
