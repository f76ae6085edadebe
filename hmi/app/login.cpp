#include "app/login.h"

#include "app/authority.h"
#include "app/frame_pages.h"
#include "app/hmi_message.h"
#include "app/load_toolbar.h"
#include "app/program_session.h"
#include "library/library.h"

namespace {

// This module's state of the running pass.
struct LoginState {
    // The authority level the program last followed; -1 none yet.
    int seen_level = -1;
};

LoginState& st() {
    return session().state<LoginState>();
}

// Takes the current level as followed; true when it is below the one followed before.
bool levelFell() {
    const int level = hmiLibrary().authority.currentLevel();
    if (level < 0) return false;
    const int before = st().seen_level;
    st().seen_level = level;
    return before >= 0 && level < before;
}

}  // namespace

void hmiResetLoginState() {
    session().forget<LoginState>();
}

int funcChangeAuthority(int tabPanel) {
    ProgramLibrary& lib = hmiLibrary();
    const int shown = lib.dialogs.initAuthorityDialog();
    if (shown >= 0) lib.dialogs.doneAuthorityDialog();
    // A lower level (a log-out): changes in no file are offered for saving first.
    if (levelFell()) framePages().configuration->offerSaveAfterLevelDrop();
    funcSetMenu(tabPanel);
    enableTabPanel(-1);
    return shown;
}

void funcFollowAuthorityLevel() {
    if (!levelFell()) return;
    framePages().configuration->offerSaveAfterLevelDrop();
    // A running definition keeps its own menus; its end sets them for the level it finds.
    if (framePages().protect->defineMode() != 0) return;
    funcSetMenu(-1);
    enableTabPanel(-1);
}

void funcNoteAuthorityLevel() {
    levelFell();
}

void funcChangePassword() {
    ProgramLibrary& lib = hmiLibrary();
    if (lib.dialogs.initPasswordDialog() < 0) funcCallMessagePopup("MSG_ERROR_WHILE_SETTING_PW");
    lib.dialogs.donePasswordDialog();
}
