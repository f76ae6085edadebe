// The help menu's manuals and the message-window option.

#include "app/misc.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/authority.h"
#include "app/cyclic.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "app/load_toolbar.h"
#include "library/dll_exports.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

// Handles the menu commands that open manuals, switch the message window and show the error
// handler list. Each callback acts only on the commit event and returns 0 whatever happens. The
// manual callbacks meet in openManual, which asks here for permission, looks up the file name and
// launches it; a refused command just beeps.
bool commandAllowed(int menuItem) {
    if (funcMenuItemAllowed(menuItem) == 1) return true;
    uiBeep();
    return false;
}

// Permission comes first, so a refused command neither looks up a text nor launches anything.
void openManual(int menuItem, const char* id) {
    if (!commandAllowed(menuItem)) return;
    // The manual follows the chosen language; the library reports its own failures.
    const std::string file = langGetTextFromID("MANUAL", id);
    mscLaunchFile(file.c_str(), "", "");
}

}  // namespace

int ShowShortManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFSHORT, "PDF_SHORT");
    return 0;
}

int ShowSoftwareManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFSOFT, "PDF_SOFTWARE");
    return 0;
}

int ShowHardwareManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFHARD, "PDF_HARDWARE");
    return 0;
}

int ShowErrorManualCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) openManual(MENU_MAIN_HELP_PDFERR, "PDF_ERRORCODE");
    return 0;
}

// Only the request flag is flipped: 0 becomes 1, any other value 0, so choosing the option twice
// before the next tick cancels out. The event is tested first, so other events cause no beep.
int MessageDisplayCallback(int, int, int event, void*, int, int) {
    // The status processing opens or closes the window on its next tick.
    if (event == UI_EVENT_COMMIT && commandAllowed(MENU_MAIN_OPTIONS_PC_CONFIG_MSG))
        session().display_msg_request = session().display_msg_request == 0 ? 1 : 0;
    return 0;
}

int ErrorHandlerListCallback(int, int, int event, void*, int, int) {
    if (event == UI_EVENT_COMMIT) errShowErrorHandlerDialog();
    return 0;
}
