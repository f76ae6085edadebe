/* Offline device-type choice: without a connected scanner the operator picks the device type
   whose feature word and maximum PSF distance the configuration dialogs work with. Call init,
   call and done in a row. */
#ifndef VQ4_VCLPRESELECTOFFLINE_ITF_H
#define VQ4_VCLPRESELECTOFFLINE_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Builds the dialog on the configuration manager's layout, reads the device-type list and
   applies the preselected type to the status model. 0 built (or already initialised, nothing
   changed), -3 no configuration manager, -2 no form obtained, -1 exception. */
VQ4_API int initPreselectOfflineDialogDLL(void);
/* Shows the dialog modally; the choice is applied as it is made. 0 when it closed, -2 not
   initialised, -1 exception. */
VQ4_API int callPreselectOfflineDialog(void);
/* Destroys the dialog. 0 (also when not initialised), -1 exception. */
VQ4_API int donePreselectOfflineDialogDLL(void);

VQ4_EXTERN_C_END

#endif
