/* Status interface of libvq4_dll: what the library knows about the connected scanner and the
   current configuration, polled by the operator program on every status tick, and the message
   window and status-info dialog it drives.

   Unless marked "plain", each function returns -2 when the module is not initialised and -1
   after a caught (and reported) exception. Plain queries need no initialisation: they answer
   0 (false) whenever no status model exists or anything fails, and report nothing. Texts are
   copied into the caller's buffer: at most length - 1 characters, always terminated. */
#ifndef VQ4_STSINTERFACE_H
#define VQ4_STSINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Told with 1 when the message window has been shown and with 0 after it closed (on the
   message window's thread). */
typedef void (*StsDisplayMsgCallback)(int shown);

/* Creates the status model and the message window's log. 0; -2 already initialised; -3 the
   status model or the message log could not be created; -1. The function may be null. */
VQ4_API int initStsInterfaceDLL(StsDisplayMsgCallback displayMsgFunction);
/* Deletes the message log, then the status model. 0; -2; -1 (uninitialised in every case). */
VQ4_API int doneStsInterfaceDLL(void);

/* Plain: 1 while the scanner is connected. */
VQ4_API int stsIsConnect(void);
/* Plain: 1 when an error was reported since the error-handler dialog was last closed. */
VQ4_API int stsError(void);
/* Plain: 1 while a long action of the library runs. */
VQ4_API int stsAction(void);
/* Plain: 1 when protective field n (0..13) was changed; 0 for n of 16 or more. */
VQ4_API int stsSFAreaChanged(int field);
/* Plain: 1 when a configuration parameter was changed. */
VQ4_API int stsConfigChanged(void);

/* Text of the scanner's operation mode (language section "OPERATION_MODE", empty for mode 0).
   1 status bit 2, 2 status bit 3, 4 teach-in running, else 0; -3 null buffer or length 0;
   -2 not initialised or no status model; -1. */
VQ4_API int stsGetOperationMode(char* text, unsigned short length);
/* The redraw request of the protective fields: 1 raised, 0 not; -2. */
VQ4_API int stsDisplaySFArea(void);
VQ4_API int stsSetDisplaySFArea(void);
VQ4_API int stsResetDisplaySFArea(void);
/* 0 no configuration, 1 from or to the scanner, 2 taken over from a file; -2; -1. */
VQ4_API int stsConfigSource(void);
/* The 190-degree flag of the protective fields: 0 or 1; setting takes 0 or 1 only. */
VQ4_API int stsGet190SF(void);
VQ4_API int stsSet190SF(int on);
/* The message window flag; setting 1 opens the window, 0 closes it, other values do nothing. */
VQ4_API int stsGetDisplayMsg(void);
VQ4_API int stsSetDisplayMsg(int on);
/* Distances in millimetres; -2 also without status model. The maximum PSF distance is the
   effective one (the application's limit when lower). */
VQ4_API int stsGetMinSFDistance(void);
VQ4_API int stsGetMaxPSFDistance(void);
/* 1 while the message window is open, else 0; -2 also without message log. */
VQ4_API int stsExistMessageDialog(void);
/* Field status text: 1 OSF only, 2 PSF only, 3 both ("<psf>, <osf>"), 0 none (empty text);
   -3 null buffer or length 0; -2 also without status model; -1. */
VQ4_API int stsGetVq4SfStatus(char* text, unsigned short length);
/* The two selected field numbers; 0; -3 a null pointer; -2 also without status model. */
VQ4_API int stsGetSelectedSF(unsigned short* field1, unsigned short* field2);
/* Appends the "ACTION_STATUS" text of the key to the message log. 0; -3 null text; -2; -1. */
VQ4_API int stsPrintMessage(const char* key);
/* Reads the status information, the scanner's distances and dust tolerance zones and shows
   the status-info dialog modally (with print and save buttons when withButtons is not 0).
   0; -2; -1. */
VQ4_API int stsShowStatusInfoDialog(unsigned short* minSFDistance, unsigned short* maxPSFDistance,
                                    int withButtons);
/* Needs no initialisation: the dust tolerance of the zone holding the distance (with dust when
   the low byte of withDust is 1), from the zones the last status-info dialog read; -1 when no
   zone holds it or after a reported exception. */
VQ4_API int stsToleranceZone(unsigned short distance, int withDust);
/* Needs no initialisation: 4 long range, otherwise 2 (also without status model); 0 after a
   reported exception. */
VQ4_API int stsGetVQType(void);
/* Plain: 1 when the scanner offers the application code / the reference contour. */
VQ4_API int stsIsApplicationAvailable(int applicationCode);
VQ4_API int stsIsRefcontAvailable(void);
/* Needs no initialisation: stores the firmware version text. 0; -1 after a reported
   exception (also without status model). */
VQ4_API int stsMemorizeFwVersion(const char* version);
/* Plain: 1 when the scanner's firmware has the diagnosis value of that id. */
VQ4_API int stsIsValidDiagnosticsValue(int diagnosisId);
/* Plain: 7 or 4 couples, 14 or 8 fields; 0 without status model. */
VQ4_API int stsGetNrOfProtectedAreaCouples(void);
VQ4_API int stsGetNrOfProtectedAreas(void);

VQ4_EXTERN_C_END

#endif
