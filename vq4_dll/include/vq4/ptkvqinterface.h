/* Scanner link of libvq4_dll: opens the serial line (or the simulated scanner) and runs the
   VQ4 protocol until donePtkVQInterfaceDLL. */
#ifndef VQ4_PTKVQINTERFACE_H
#define VQ4_PTKVQINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Line type value of RS-422; every other value means RS-232. */
#define PTK_LINE_RS422 422

/* Opens serial port `port` (its device path comes from the port map of the settings store) at
   the baud rate, or the simulated scanner when the command line said "-source simulate", and
   starts the link. readTimeoutMs bounds a read and the reader's idle pause (100 is usual).
   0 done or already initialised; -2 the link did not come up; -1 after an exception (a port
   that cannot be opened, with the system's reason in the exception log). */
VQ4_API int initPtkVQInterfaceDLL(unsigned char port, int baudRate, int lineType,
                                  int readTimeoutMs);
/* Stops the link and closes the line. 0 (also when not initialised); -1 after an exception. */
VQ4_API int donePtkVQInterfaceDLL(void);
/* Switches the running link to another port, baud rate or line type; after a failure the old
   settings stay in force. 0 done (nothing to do on the simulated scanner); -2 not initialised;
   -1 after an exception. */
VQ4_API int ptkSetCommParameter(unsigned char port, int baudRate, int lineType);
/* end 1: the program ends and waits for no scanner: every wait of a running call on it (an
   acknowledgement, an answer, a pause between steps) ends at once as if its time had run out,
   and so does every later one; end 0 gives the waits their time again. Takes no lock and needs
   no initialisation, so it reaches a call that holds the link. Always 0. */
VQ4_API int ptkEndCallWaits(int end);

VQ4_EXTERN_C_END

#endif
