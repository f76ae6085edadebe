/* PC communication settings: serial port, interface type and baud rate. Call init, call and
   done in a row each time the operator opens the settings. */
#ifndef VQ4_VCLPCCONFIG_ITF_H
#define VQ4_VCLPCCONFIG_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Builds the dialog with the current port, baud rate and interface type (422 for RS-422,
   anything else RS-232) and lists the serial ports of the machine and of the port map.
   0 built (or already initialised, nothing changed), -2 no form obtained, -1 exception. */
VQ4_API int initPcConfigDialogDLL(int port, int baudRate, int interfaceType);
/* Shows the dialog modally and writes the chosen port, baud rate and interface type to the
   three ints in every case. 1 confirmed with OK, 0 otherwise; -2 not initialised, -1
   exception. A confirmed device that the port map did not name is entered there. */
VQ4_API int callPcConfigDialog(int* port, int* baudRate, int* interfaceType);
/* Destroys the dialog. 0 (also when not initialised), -1 exception. */
VQ4_API int donePcConfigDialogDLL(void);

/* One line for the operator on why serial port `port` cannot be opened: "COM n: device:
   reason" (the system's reason; for missing rights also the group the user needs). The text is
   cut to length - 1 characters and terminated. 0 a reason was found, 1 the device opens now
   (the line names port and device only), -2 no buffer, -1 exception. */
VQ4_API int getPcConfigPortFailureText(int port, char* text, unsigned int length);

VQ4_EXTERN_C_END

#endif
