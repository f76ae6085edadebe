#include "app/hmi_commands.h"

#include "app/authority.h"
#include "app/cyclic.h"
#include "app/frame_pages.h"
#include "app/hmi_message.h"
#include "app/program_parts.h"
#include "app/program_session.h"
#include "library/library.h"

bool hmiStartValidCommand(int menuItem, int event) {
    return commandStarts(menuItem, event) && framePages().configuration->cfgDataValid() == 1;
}

bool hmiConnectedOrWarn() {
    if (hmiLibrary().link.isConnect() == 1) return true;
    funcCallMessagePopup("MSG_WNG_VQ_NOT_CONNECT");
    return false;
}

bool hmiSameScannerOrWarn() {
    // Only another scanner stops the command; a comparison that could not be made lets it go
    // on. Its one user, the password change, puts no configuration meant for another machine
    // onto the scanner, and the scanner checks the operator's password on the write itself.
    if (funcVqDgnCompareVQID() != 0) return true;
    funcCallMessagePopup("MSG_CONNECTED_VQ_CHANGED");
    return false;
}
