/* Start-up of libvq4_dll: the language of the PC settings, the device info file of that
   language and the splash window while the operator program initialises. */
#ifndef VQ4_STARTUPINTERFACE_H
#define VQ4_STARTUPINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Called first of all, with the subkey "VQ4-configprogram", the layout file
   "vq4_pccfglayout.cfg", the configuration directory and the parameter "LANGUAGE". Reports
   nothing: whatever is missing only means that no splash window is shown. Does nothing while
   a splash is shown. */
VQ4_API void initStartupDLL(const char* applicationSubkey, const char* layoutFile,
                            const char* configDirectory, const char* languageParameter);
/* Closes the splash window and ends its thread; nothing without one. */
VQ4_API void doneStartupDLL(void);
/* Suspends the calling thread; the low 16 bits of the time in milliseconds count. */
VQ4_API void startupSleep(unsigned int milliseconds);

VQ4_EXTERN_C_END

#endif
