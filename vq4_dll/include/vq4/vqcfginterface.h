/* Configuration interface of libvq4_dll: the scanner's configuration as the library holds it
   (actual, temporary and old data, the scanner's echo), its transfer to and from the scanner
   with the operator's confirmation of the echo, configuration files, parameters and
   protective-field contours by name, the standard configuration, change and validity states,
   the texts of the protective-field information and a teach-in.

   Common results: 0 success; -1 an exception was caught and reported; -2 the module is not
   started. -11: the authority level in force does not reach the right the function needs
   (the action of the function, or the change level of the parameter); nothing was changed.
   Reading the scanner's configuration (vqCfgLoad), saving to a file and going back to the old
   data ask no right: the program reads the scanner before anybody logs in, and offers saving
   or discarding changes after the level fell. Other codes are listed with each function.

   Data-set ids: 0 actual, 1 temporary, 2 standard, 3 old, 4 the scanner's echo of the last
   written data (for reading only). Texts are single-byte strings; lengths are in bytes and
   include the terminating zero. Every function runs on the caller's thread, one at a time. */
#ifndef VQ4_VQCFGINTERFACE_H
#define VQ4_VQCFGINTERFACE_H

#include <stdint.h>

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* The operator program's confirmation callback, called inside a store on the caller's thread
   with the 14 confirmation entries. Entry 0 = 99: confirm the scanner's echo of the safety
   data; otherwise confirm the echo of every field whose entry is 1. Before it returns it
   answers with vqCfgSetConfirmation; it keeps no pointer to the entries. */
typedef void (*VqCfgConfirmCallback)(short* flags);

/* --- set-up --- */
/* 0 started (also when already started, and when the scanner link is not yet up: nothing is
   created then and the module stays not started); -2 the scanner link does not exist or the
   manager could not be created; -1 (for example a layout file that cannot be read). */
VQ4_API int initVqCfgManagerDLL(const char* layoutPath, VqCfgConfirmCallback callback,
                                int rangeLimit);
/* 0 (also when not started); -1 the manager could not be deleted (still in use): the module
   stays started. */
VQ4_API int doneVqCfgManagerDLL(void);

/* --- transfer --- */
/* Transfers the actual configuration when it came from a file or changed against the scanner.
   0 stored; 1 nothing to store (after an information box); -3 not stored (refused
   confirmation or nothing written); -6 application, -7 reference contour, -8 reference
   contour required, -9 number of fields, -10 field distance not compatible with the
   connected scanner (each after an error box). */
VQ4_API int vqCfgStore(void);
/* Reads the configuration from the scanner. -5 incompatible version (after an error box). */
VQ4_API int vqCfgLoad(void);
/* The operator's answer inside the confirmation callback: 1 (lowest byte) confirms, every
   other value refuses. 0. */
VQ4_API int vqCfgSetConfirmation(int answer);

/* --- files --- */
/* -3 the file cannot be written. */
VQ4_API int vqCfgStoreConfigDataToFile(const char* path);
/* -3 the file cannot be read; -5 to -10 incompatible (after an error box; -8 not used). */
VQ4_API int vqCfgLoadConfigDataFromFile(const char* path);
/* Loads and stores without progress window and boxes. 0 loaded and stored; -15 loaded but not
   stored; -3; -5 to -10. */
VQ4_API int vqCfgLoadConfigDataFromFileAndStoreWithoutDialog(const char* path);

/* --- parameters and contours --- */
/* 1 written, 0 not written. */
VQ4_API int vqCfgSetParameter(const char* name, const char* value, unsigned char dataId);
/* 1 read (at most length - 1 characters, terminated; a text is cut at its first zero byte),
   0 not read (buffer untouched). */
VQ4_API int vqCfgGetParameter(const char* name, char* buffer, int length, unsigned char dataId);
/* The contour of a contour handle into field n (name: vqCalcSFName(n, 1, "")). 1 written,
   0 not written, -3 contour module not started, -4 unknown handle. */
VQ4_API int vqCfgSetContourParameter(const char* name, int field, uint32_t handle,
                                     unsigned char dataId);
/* Field n into the area of a contour handle. 1 read, 0 not read, -3, -4. */
VQ4_API int vqCfgGetContourParameter(int field, uint32_t handle, unsigned char dataId);

/* --- standard configuration, validity, fields --- */
/* 0 set, 1 not set. */
VQ4_API int vqCfgSetStandardConfig(void);
/* 1 the actual data are valid; 0 not valid, not started or after an exception. */
VQ4_API int vqCfgIsDataValid(void);
/* Marks the actual data as not valid (asks no right: it withholds data, changes no value). */
VQ4_API int vqCfgSetDataInValid(void);
/* 0 stored; 1 nothing to store (after an information box); -3 not stored. */
VQ4_API int vqCfgStoreChangedSF(void);
/* Stores the fields whose byte is not 0 on top of the old configuration. 0 stored; 1 nothing
   to store; -3 not stored; -7 to -10 incompatible (after an error box). */
VQ4_API int vqCfgStoreCheckedSF(const unsigned char* selection, unsigned short count);

/* --- states --- */
/* The field's dust tolerance zone as "<mm> mm", cut to length - 1 characters. 1 written
   ("0 mm" when no zone is known for its largest distance); 0 the contour cannot be read. */
VQ4_API int vqCfgGetSFToleranceZone(unsigned short field, char* buffer, int length,
                                    unsigned char dataId);
VQ4_API int vqCfgLoadOldConfigData(void);
/* *changed := 1 or 0. */
VQ4_API int vqCfgHasConfigChangedVsDevice(unsigned char* changed);
VQ4_API int vqCfgHasConfigChangedVsFile(unsigned char* changed);
/* Clear the marks of all parameters (ask no right: they change no value and send nothing). */
VQ4_API int vqCfgResetConfigChangedVsDevice(void);
VQ4_API int vqCfgResetConfigChangedVsFile(void);
/* These answer 0 or 1 (0 also without manager and after an exception). */
VQ4_API int vqCfgDataFromFile(void);
VQ4_API int vqCfgDataNotInDevice(void);
VQ4_API int vqCfgDataNotInFile(void);
VQ4_API int vqCfgGetVoteOutNotSavedDialog(void);
VQ4_API void vqCfgSetVoteOutNotSavedDialog(void);
VQ4_API void vqCfgResetVoteOutNotSavedDialog(void);
VQ4_API int vqCfgIsSKDataNotStored(void);
VQ4_API int vqCfgIsNSKDataNotStored(void);
/* 1 valid; else asks the operator: 2 yes, 0 no (also 0 when not started). */
VQ4_API int vqCfgValid(void);

/* --- texts of the protective-field information --- */
/* The text is copied to *text when it is shorter than length: 0; -3 it does not fit (nothing
   copied). Words arrive as the decimal texts of vqCfgGetParameter. */
VQ4_API int vqCfgCreateVQ4DateString(const char* dateWord, const char* timeWord, char** text,
                                     int length);
VQ4_API int vqCfgCreateVQ4SwitchDefString(const char* switchWord, char** text, int length);
VQ4_API int vqCfgCreateVQ4SwitchStartString(const char* switchWord, unsigned short field,
                                            char** text, int length);
VQ4_API int vqCfgCreateVQ4SwitchToString(const char* switchWord, unsigned short field, char** text,
                                         int length);
/* Asks the operator, then sets the scanner's standard configuration and reloads it. 0 set,
   1 the operator declined. */
VQ4_API int vqCfgSetVQ4StandardConfig(void);
VQ4_API int vqCfgSetVQ4StandardConfigWithoutDialog(void);
/* The layout name of field n's block (withIndex 1: with the array index) followed by the
   suffix, in library storage valid until the next call; an empty text when not started and
   after a failure. */
VQ4_API const char* vqCalcSFName(int field, unsigned char withIndex, const char* suffix);
/* The couple of field n; 0 when not started and after a failure. */
VQ4_API unsigned short vqCalcSFNumber(unsigned short field);

/* --- teach-in --- */
/* 0 started; -3 a teach-in of this module is still held. */
VQ4_API int vqCfgTeachInStart(unsigned short value);
/* 0 ended; -4 ended with failure; -3 none held. */
VQ4_API int vqCfgTeachInStop(void);
/* 1 while the held teach-in runs, else 0. */
VQ4_API unsigned char vqCfgTeachInRunning(void);

VQ4_EXTERN_C_END

#endif
