/* Diagnosis interface of libvq4_dll: the scanner's diagnosis values and their report, its
   error list, its identity, type, distances and feature words, the level passwords, resets
   and the calibration look-up table.

   Common results: 0 success; -1 an exception was caught and reported; -2 the module is not
   initialised. Other codes are listed with each function. Texts are single-byte strings;
   lengths are in bytes and include the terminating zero. Functions that write to the scanner
   switch it to configuration mode and back, so that it restarts (the link drops and
   returns). */
#ifndef VQ4_DGNINTERFACE_H
#define VQ4_DGNINTERFACE_H

#include "vq4/vq4_api.h"

#ifdef __cplusplus
#include <ostream>
typedef std::ostream VqDgnOutputStream;
#else
typedef struct VqDgnOutputStream VqDgnOutputStream;
#endif

VQ4_EXTERN_C_BEGIN

/* 0 (also when already initialised, and when the scanner link is not yet up: nothing is
   created then); -2 the scanner link does not exist or an object could not be created; -1. */
VQ4_API int initVqDiagnosisDLL(void);
/* 0 (also when not initialised); -1. */
VQ4_API int doneVqDiagnosisDLL(void);

/* Shows the progress window of "LOAD_DIAGNOSIS_FROM_VQ" for a moment; nothing is read. */
VQ4_API int vqDgnLoadDiagnosis(void);
/* The text of the named value (names as in the diagnosis report, exact case), at most
   length - 1 characters; an unknown name gives -1. */
VQ4_API int vqDgnGetDiagnosisValue(const char* name, unsigned short element, char* buffer,
                                   int length);
/* Reads all values from the scanner and writes their text report into a new (or emptied)
   file. -6 below the level of the action "LOAD_DIAGNOSIS_FROM_VQ" (nothing read, no file
   written); -3 the file cannot be opened. */
VQ4_API int vqDgnStoreDiagnosisValuesToFile(const char* fileName);
/* The error list text into a new (or emptied) file; an empty list leaves the file empty. */
VQ4_API int vqDgnStoreErrorListToFile(const char* fileName);
/* Reads the scanner's error list (with time stamps where the firmware has them). -3 no answer
   came: the list stays as it was. */
VQ4_API int vqDgnLoadErrorList(void);
VQ4_API int vqDgnLoadErrorListWithTimestamp(void);
/* Clears the error list on the scanner (action "CLEAR_ERRORBUFFER_AT_VQ"). -3 the scanner
   refused configuration mode: nothing was cleared; -6 the action is refused: nothing was sent. */
VQ4_API int vqDgnDeleteErrorList(void);
/* Points *list at an array of *count texts, one per entry of the list. The array and its
   texts belong to the library and stay valid until the next call or doneVqDiagnosisDLL; the
   caller frees nothing. -3 out of memory. */
VQ4_API int vqDgnGetErrorList(const char* const** list, unsigned short* count);
/* Writes the error list text into the caller's stream (nothing for an empty list). */
VQ4_API int vqDgnGetErrorListToStream(VqDgnOutputStream* stream);
/* Shows the front-window supervision dialog. -4 the dialog cannot be created. */
VQ4_API int vqDgnWindowCheckAdjustment(void);
/* Restarts the scanner (with or without the progress window; action "RESET_VAQUOLEX"); -1 also
   when the scanner could not be asked to restart; -6 the action is refused: nothing was sent. */
VQ4_API int vqDgnResetVQ(void);
VQ4_API int vqDgnResetVQWithoutProgressDialog(void);
/* The scanner's system name and description, and the title of the main window ("name -
   description" while connected, the headline of "MAIN_PANEL" otherwise). 0 (also for a null
   buffer, doing nothing); -3 not connected or any failure (not reported). */
VQ4_API int vqDgnGetVQName(char* buffer, unsigned int length);
VQ4_API int vqDgnGetVQDescription(char* buffer, unsigned int length);
VQ4_API int vqDgnGetApplicationTitle(char* buffer, unsigned int length);
/* Reads and keeps the scanner's identity; does nothing when not initialised. */
VQ4_API void vqDgnStoreVQID(void);
/* 1 the connected scanner has the kept identity; 0 it has another one (also when not
   initialised, and when its identity could not be read for a non-library reason); -1 its
   identity could not be read (reported). */
VQ4_API int vqDgnCompareVQID(void);
/* Reads the minimum SF and maximum PSF distance (mm) into the status model and the outputs
   (null outputs are skipped). -3 not connected. */
VQ4_API int vqReadSFDistanceValues(unsigned short* minSFDistance, unsigned short* maxPSFDistance);
/* Start index, stop index and resolution of the measurement output (low 16 bits each). */
VQ4_API int vqDgnSetOutputParameter(int start, int stop, int resolution);
/* The scanner's baud rate (low 16 bits; action "CHANGE_CONFIG"); -6 the action is refused:
   nothing was sent. */
VQ4_API int vqDgnSetBaudrate(int value);
/* Distances in millimetres (low 16 bits) into the status model. No right is asked: the
   program sets the limits of the device info file before anybody logs in, and a connected
   scanner's own distances replace them. */
VQ4_API int vqDgnSetSFDistances(int minSFDistance, int maxPSFDistance);
VQ4_API int vqDgnSetMaxPSFDistance(int maxPSFDistance);
VQ4_API int vqDgnSetMaxOSFDistance(int maxOSFDistance);
VQ4_API int vqDgnGetMaxOSFDistance(unsigned short* maxOSFDistance);
/* Device type and version word; both 0 when the scanner's answer has not 4 bytes. -3 not
   connected. */
VQ4_API int vqDgnReadDeviceType(unsigned short* type, unsigned short* version);
/* -6 the authority action is refused. */
VQ4_API int vqDgnSetDeviceType(int type, int version);
VQ4_API int vqDgnSetAutoRebootType(int on);
/* The additional-feature word, stored in the status model; -1 (unknown) when the firmware is
   too old for it or the scanner's answer has not 4 bytes. -3 not connected. */
VQ4_API int vqDgnGetAdditionalFeatureAndSetStsInfo(int* value);
/* The feature words as read (-1 when the answer has not 4 bytes); null outputs are skipped. */
VQ4_API int vqDgnGetAdditionalFeature(int* value);
VQ4_API int vqDgnSetAdditionalFeature(int value);
VQ4_API int vqDgnGetFirmwareFeature(int* value);
/* Stores the password of slot 1 (level 2) or 2 (level 3) on the scanner. The password is
   upper-cased and must have 6 to 8 characters of 0-9, A-Z and blank. -3 not connected;
   -6 refused; -7 the password does not follow the rule (nothing is sent). */
VQ4_API int vqDgnSetPassword(unsigned short slot, const char* password);
/* Calibration look-up table. -5 wrong access code (checked first, also when not
   initialised); the stop gives -10 when the scanner refused and -20 when it failed. */
VQ4_API int vqDgnCalActionLookUpTableStart(int accessCode);
VQ4_API int vqDgnCalActionLookUpTableStop(int accessCode);
/* Brackets a series of reads: the level is sent once before instead of with every read. */
VQ4_API int vqDgnBeforLoading(void);
VQ4_API int vqDgnAfterLoading(void);

VQ4_EXTERN_C_END

#endif
