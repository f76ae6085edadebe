/* PC settings of libvq4_dll: the parameters declared in the PC layout file, kept in the
   per-user settings store. */
#ifndef VQ4_PCCFGINTERFACE_H
#define VQ4_PCCFGINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Creates the settings manager for Software\Tarvo\<subkey> with the layout file. 0 (also when
   it exists), -2 for a null argument, -1 after a library or standard exception, -3 after any
   other. */
VQ4_API int initPcCfgManagerDLL(const char* applicationSubkey, const char* layoutFilePath);
/* Stores every parameter and deletes the manager; 0 also without one, -1 (reported to the error
   handler) when the parameters could not be stored. */
VQ4_API int donePcCfgManagerDLL(void);

/* Reads and writes: 0 done; -2 without manager; -3 the name denotes no parameter of that type
   (or is null); -4 a null target or value; -1 after an exception. Writes change the value in
   memory only; it is stored by pcCfgWriteParametersToRegistry or donePcCfgManagerDLL. */
VQ4_API int pcCfgReadIntParameter(const char* name, int* value);
/* Copies at most length - 1 characters (length counted as 16-bit) and a terminating zero; -4
   for a length below 1 (also as 16 bits) or a null buffer. */
VQ4_API int pcCfgReadStrParameter(const char* name, char* buffer, int length);
VQ4_API int pcCfgWriteIntParameter(const char* name, int value);
/* Keeps the text without its blanks at both ends. -3 also for a text that is then longer than
   16,382 characters, which the next start could not read back: the value stays as it was, and
   mscTakeLastErrorReason says why. */
VQ4_API int pcCfgWriteStrParameter(const char* name, const char* value);
/* Read all parameters from the settings store, and store all of them: 0, -2 without manager,
   -1 after an exception. */
VQ4_API int pcCfgReadParametersFromRegistry(void);
VQ4_API int pcCfgWriteParametersToRegistry(void);

VQ4_EXTERN_C_END

#endif
