/* Status reading of libvq4_dll: follows the status that every frame of the scanner carries and
   tells the caller when it changes. While reading is on, the status goes to this module instead
   of the library's own status refresh. Needs the scanner link (initPtkVQInterfaceDLL). */
#ifndef VQ4_CMDSTATUSINTERFACE_H
#define VQ4_CMDSTATUSINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Called on the library's receiving thread with the address of library-owned bytes, valid
   during the call only:
   - the first callback, when the status changed: 9 bytes, 0 or 1 for each of the status flags
     0 to 6, then the low and the high selected field (0 to 7);
   - the second callback, when the status code changed to 2 or 4: 1 byte, the code. */
typedef void (*CmdStatusCallback)(const unsigned char* value);

/* Keeps both callbacks (either may be null) and creates the status reading. 0 done, already
   initialised (nothing changes then), or the link not up yet (nothing created; call again
   later); -2 no link (the callbacks are kept); -1 after an exception. */
VQ4_API int initCmdStatusDLL(CmdStatusCallback statusCallback, CmdStatusCallback codeCallback);
/* Switches reading off and deletes the status reading. 0, -1. */
VQ4_API int doneCmdStatusDLL(void);
/* Reading on and off. 0, -2 not initialised (or, to switch on, no link), -1. */
VQ4_API int cmdStatusStartReading(void);
VQ4_API int cmdStatusStopReading(void);
/* Switches reading off and replaces both callbacks; the caller switches reading on again.
   0, -2 not initialised, -1. */
VQ4_API int cmdStatusSetCallbackFunction(CmdStatusCallback statusCallback,
                                         CmdStatusCallback codeCallback);

VQ4_EXTERN_C_END

#endif
