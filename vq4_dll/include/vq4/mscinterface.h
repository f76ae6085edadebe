/* General services of libvq4_dll: fault signals, command line, lock logging, build stamp,
   question box, file dialogs, opening documents, device info values and the leak check. */
#ifndef VQ4_MSCINTERFACE_H
#define VQ4_MSCINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Installs the fault signal handlers (a fault writes a line to "exception.log" and ends the
   process). 0; -1 when already initialised. */
VQ4_API int initMiscDLL(void);
/* Puts the previous signal handlers back and forgets the command line. 0; -1 when not
   initialised. */
VQ4_API int doneMiscDLL(void);
VQ4_API int mscSleep(unsigned int milliseconds);

/* Options "-source com|simulate" and "-log"; "-help" prints the usage and ends the program.
   0; -1 when not initialised. */
VQ4_API int mscAnalyzeCommandline(int argc, const char* const* argv);
/* 1 "com", 2 "simulate", 0 otherwise or without command line. */
VQ4_API int mscGetSerialItfSource(void);
/* 1 when "-log" was given. */
VQ4_API int mscGetLockLogging(void);
/* Switches the lock trace ("lock.txt") on for good. */
VQ4_API int mscEnableLockLogging(void);

/* "DLL: <build date> <build time>". */
VQ4_API const char* mscGetDLLVersionNumber(void);

/* Question box with Yes and No, No preselected (Return answers No): 1 Yes, 0 No; -2 null
   caption, -3 null text. */
VQ4_API int mscConfirmDialog(const char* caption, const char* text);
/* File dialogs: title from language panel "MAIN_PANEL", filter from panel "file-extentions".
   The chosen path (library storage), or null when cancelled. */
VQ4_API const char* mscOpenFileDialog(const char* titleId, const char* extensionId,
                                      const char* initialDirectory);
VQ4_API const char* mscSaveFileDialog(const char* titleId, const char* extensionId,
                                      const char* initialDirectory);
/* The two dust hints of the status information, joined by a line feed. */
VQ4_API const char* mscGetEchoTZWarning(void);
/* Why the library refused the last call that failed: the message of the last error it logged
   since the previous call, in the program's language where it knows the reason, "" when none
   (library storage). Taking it forgets it. */
VQ4_API const char* mscTakeLastErrorReason(void);
/* Opens an existing document with the desktop's handler: 0, or after an error box the code
   (2 file not found, 3 path not found, 5 access denied, 31 no handler, 99 fault). */
VQ4_API int mscLaunchFile(const char* file, const char* parameters, const char* directory);
/* Maximum PSF / OSF distance in millimetres from lines 9 / 10 of the device info file;
   -1 when there is none. */
VQ4_API int mscGetMaxPsfDistanceFromInfoFile(void);
VQ4_API int mscGetMaxOsfDistanceFromInfoFile(void);

/* Leak check over the library's objects. */
VQ4_API int mscStoreNumberOfObjects(void);
/* 1 when as many objects live as at the last store, else 0. */
VQ4_API int mscTestNumberOfObjects(void);
VQ4_API int mscEnableDebug(void);
VQ4_API int mscDisableDebug(void);
/* With debug on, appends a heading to "instances.log"; always 0. */
VQ4_API int mscPrintAllExistingInstances(void);

VQ4_EXTERN_C_END

#endif
