/* Language texts of libvq4_dll: set-up, re-read and the text look-ups. */
#ifndef VQ4_LANGINTERFACE_H
#define VQ4_LANGINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Collects the language files of the directory matching the pattern ("vq4language_*.cfg")
   and reads the one of the stored language. 0 (also when already done), -2 for a null
   argument, -3/-4 when the collector/reader cannot be allocated, -1 after an exception. */
VQ4_API int initLanguageDLL(const char* directory, const char* pattern);
VQ4_API int doneLanguageDLL(void);
/* Re-reads the texts from another language file; -2 without init, -1 on a fault (the texts
   read before the fault stay). */
VQ4_API int langReadFromFile(const char* path);

/* The look-ups answer the identifier (or panel name) itself when the text is missing. The
   result points to storage of the library that the next call of the same function replaces;
   copy what you keep. */
VQ4_API const char* langGetTextFromID(const char* panel, const char* id);
VQ4_API const char* langGetDescriptionFromID(const char* panel, const char* id);
VQ4_API const char* langGetHeadlineFromName(const char* panel);
VQ4_API const char* langGetElementFromID(const char* panel, const char* id, unsigned short index);
VQ4_API unsigned short langGetNumberOfElement(const char* panel, const char* id);

VQ4_EXTERN_C_END

#endif
