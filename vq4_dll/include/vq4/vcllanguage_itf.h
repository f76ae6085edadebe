/* Language choice: the operator picks one of the language files found at start; the choice is
   stored in the PC settings (registry value "Language") for the next start. Call init, call and
   done in a row. */
#ifndef VQ4_VCLLANGUAGE_ITF_H
#define VQ4_VCLLANGUAGE_ITF_H

#include "vq4/vq4_api.h"

VQ4_EXTERN_C_BEGIN

/* reload not 0: the library's texts change at once after OK; 0: a notice tells the operator
   that the new language takes effect after a restart. 0 created (or already initialised: the
   dialog and its flags stay), -2 no window obtained, -1 exception. */
VQ4_API int initLanguageDialogDLL(short reload);
/* Shows the choice modally: 1 a language was chosen and stored, 0 not (Cancel, Escape, close
   box, or nothing to store), -2 not initialised, -1 exception. */
VQ4_API int callLanguageDialog(void);
/* 0 (also when not initialised), -1 exception (the module is uninitialised all the same). */
VQ4_API int doneLanguageDialogDLL(void);
/* Qt's own windows (file and print dialogs, standard buttons) follow the language selected in
   the language module: Qt's translations of its locale are installed. Call after
   initLanguageDLL. 0 done (also when Qt has no translations for the locale), -2 the language
   module is not initialised, -1 exception. */
VQ4_API int setSystemWindowsLanguageDLL(void);

VQ4_EXTERN_C_END

#endif
