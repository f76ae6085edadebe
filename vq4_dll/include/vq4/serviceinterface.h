/* Service collection file of libvq4_dll: one file that a service technician takes away with
   the scanner's actual configuration, its error list and its diagnosis values, and its
   division into a configuration file and a plain text file.

   Results: 0 success; -1 an exception was caught and reported (also a missing or damaged
   service file). Other codes are listed with each function. Texts are single-byte strings. */
#ifndef VQ4_SERVICEINTERFACE_H
#define VQ4_SERVICEINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Reads the error list and the diagnosis values from the connected scanner and writes them,
   after the actual configuration, into a new (or replaced) service file. No right is asked:
   its action "CREATE_SERVICE_FILE" has level 1, which every caller reaches without a password,
   and the file is scrambled (dividing it needs level 3). -2 no configuration
   manager; -3 no device error list (diagnosis module not started); -4 no diagnosis reader;
   -5 no diagnosis manager; -10 the file cannot be opened (after an error box). */
VQ4_API int serviceStoreCoDiCollectionToFile(const char* fileName);
/* Divides a service file into a configuration file and a text file beside it: the name's
   extension (in its last path component) is replaced by those of the "configfiles" and
   "textfiles" file types. -6 below the level of the action "DIVIDE_SERVICE_FILE" (nothing
   read, no file written); -10 the service file cannot be read; -12 the configuration file,
   -14 the text file cannot be opened (each after an error box). */
VQ4_API int serviceDivideCoDiCollectionFile(const char* fileName);

VQ4_EXTERN_C_END

#endif
