/* Authority interface of libvq4_dll: the authority levels, the rights of the named actions and
   the level sent to the scanner. Each function returns -2 when the module is not initialised
   and -1 after a caught (and reported) exception, unless stated otherwise.

   Levels: 1 user, 2 maintenance, 3 customer (the scanner's passwords), 5 and 6 the maker's
   levels (password and service key file on a removable medium); 133 enters level 5 with its
   password alone. */
#ifndef VQ4_ATHDLLINTERFACE_H
#define VQ4_ATHDLLINTERFACE_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* Creates the authority objects and the action table; level 0 is in force afterwards.
   0; -4 already initialised; -5 the scanner link does not exist; -2 an object could not be
   created; -1. */
VQ4_API int initAuthorityDLL(void);
/* 0; -2 not initialised; -1 (uninitialised afterwards in every case). */
VQ4_API int doneAuthorityDLL(void);
/* 1 the current level reaches the action's minimum level; 0 refused or unknown action
   (names compare exactly); -2; -1. */
VQ4_API int athCheckAction(const char* action);
/* Enters the level with the password and sends it to the scanner. 1 accepted, 0 refused;
   -2; -1 (also when the scanner did not acknowledge the level: it is in force all the same). */
VQ4_API int athSetNewAuthorityLevel(unsigned short level, const char* password);
/* The number of named levels (5); -2; -1. */
VQ4_API int athGetNumberOfLevels(void);
/* Copies the display name of level record index (0..4). 0 (also, doing nothing, for a null
   buffer or length 0, checked first); -2 not initialised or index out of range; -1. */
VQ4_API int athGetLevelName(unsigned short index, char* buffer, unsigned short length);
/* The level in force (0 to 6); -2; -1. */
VQ4_API int athGetCurrentLevel(void);
/* Points *text at the display name of the level in force (empty for level 0 and 4), valid
   until the next call. 0; -3 null pointer; -2; -1. */
VQ4_API int athGetCurrentLevelDesc(const char** text);
/* Sends the level in force (with its password) to the scanner; it raises no level, so it asks
   no right. 0; -2; -1 (also when not acknowledged). */
VQ4_API int athUpdateAccessLevel(void);

VQ4_EXTERN_C_END

#endif
