/* Error handler of libvq4_dll: set-up, read-out of the kept errors, reset and the dialog. */
#ifndef VQ4_ERRINTERFACE_H
#define VQ4_ERRINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* One kept error as handed out by errReadErrorArray. The array and its strings belong to the
   library and are released with errDeleteErrorArray. */
typedef struct ErrArrayRecord {
    unsigned short number; /* 1 communication, 2 library exception, 3 scanner message, 5 C++ */
    char* text;
    char* source; /* "<not given>" or the instance number of the reporting object */
    char* time;   /* dd.mm.yyyy hh:mm */
} ErrArrayRecord;

/* Kept for callers that pass one; the library never calls it. */
typedef void (*ErrCallbackFunction)(const void* record);

/* 0, also when already initialised; -2 for a null path; -1 after an exception. */
VQ4_API int initErrHandlerDLL(const char* logFilePath, const char* errorTextFilePath,
                              ErrCallbackFunction callback);
VQ4_API int doneErrHandlerDLL(void);
/* Releases what the arguments hold, then hands out a new array of the kept errors (oldest
   first) and its length; the pointer stays as it is when there are none. -3 for a null
   argument. */
VQ4_API int errReadErrorArray(ErrArrayRecord** array, unsigned short* count);
VQ4_API int errDeleteErrorArray(ErrArrayRecord** array, unsigned short* count);
VQ4_API int errSetCallbackFunction(ErrCallbackFunction callback);
VQ4_API int errResetErrHandler(void);
/* Shows the error-handler dialog modally; -3 when it could not be created. */
VQ4_API int errShowErrorHandlerDialog(void);

VQ4_EXTERN_C_END

#endif
