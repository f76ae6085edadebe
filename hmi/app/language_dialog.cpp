// The language dialog of the options menu; its failures are told as messages, which take their
// texts from the language module, so it stands beside it.

#include "app/hmi_message.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "ui/ui.h"

void funcCallLanguageDialog() {
    ProgramLibrary& lib = hmiLibrary();
    uiSuspendTimerCallbacks();
    if (lib.dialogs.initLanguageDialog(0) < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_LANGUAGE_DIALOG");
    } else {
        if (lib.dialogs.callLanguageDialog() < 0)
            funcCallMessagePopup("MSG_ERROR_OPEN_LANGUAGE_DIALOG");
        lib.dialogs.doneLanguageDialog();
    }
    uiResumeTimerCallbacks();
}
