// The language dialog of the options menu; its failures are told as messages, which take their
// texts from the language module, so it stands beside it.

#include "app/hmi_message.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "ui/ui.h"

void funcCallLanguageDialog() {
    HmiLibrary& lib = hmiLibrary();
    uiSuspendTimerCallbacks();
    if (lib.initLanguageDialog(0) < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_LANGUAGE_DIALOG");
    } else {
        if (lib.callLanguageDialog() < 0) funcCallMessagePopup("MSG_ERROR_OPEN_LANGUAGE_DIALOG");
        lib.doneLanguageDialog();
    }
    uiResumeTimerCallbacks();
}
