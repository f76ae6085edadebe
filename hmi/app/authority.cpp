// The start phase, the menus of the page last set (the rules are the command table's), login and
// password change.

#include "app/authority.h"

#include "app/command_table.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_message.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/load_toolbar.h"
#include "app/program_session.h"
#include "library/library.h"
#include "ui/ui.h"

namespace {

// This module's state of the running pass.
struct AuthorityState {
    int start_flag = 1;
    int menu_tab_panel = 0;
    // The authority level the program last followed; -1 none yet.
    int seen_level = -1;
};

AuthorityState& st() {
    return session().state<AuthorityState>();
}

void applyPageMenu(int page) {
    cmdApplyPageMenu(cmdPageOf(page));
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

void funcSetStartFlag() {
    st().start_flag = 1;
}

void funcResetStartFlag() {
    st().start_flag = 0;
}

int funcGetStartFlag() {
    return st().start_flag;
}

int funcGetMenuTabPanel() {
    return st().menu_tab_panel;
}

void hmiResetAuthorityState() {
    session().forget<AuthorityState>();
}

void funcSetMenu(int tabPanel) {
    if (tabPanel == -1) tabPanel = st().menu_tab_panel;
    st().menu_tab_panel = tabPanel;
    if (st().start_flag != 0)
        funcBacicSettingMenu();
    else if (tabPanel != 0 && tabPanel == session().handleMeasure)
        funcMeasureSettingMenu();
    else if (tabPanel != 0 && tabPanel == session().handleConfig)
        funcConfigSettingMenu();
    else if (tabPanel != 0 && tabPanel == session().handleProtect)
        funcProtectSettingMenu();
    else if (tabPanel != 0 && tabPanel == session().handleDiagnosis)
        funcDiagnosisSettingMenu();
    else
        funcBacicSettingMenu();
}

void funcBacicSettingMenu() {
    if (st().start_flag != 0) {
        cmdApplyStartMenu();
        return;
    }
    applyPageMenu(0);
}

void funcMeasureSettingMenu() {
    applyPageMenu(session().handleMeasure);
}

void funcConfigSettingMenu() {
    applyPageMenu(session().handleConfig);
}

void funcProtectSettingMenu() {
    applyPageMenu(session().handleProtect);
}

void funcDiagnosisSettingMenu() {
    applyPageMenu(session().handleDiagnosis);
}

void funcDisableMenuWhileDefineArea() {
    cmdApplyDefiningMenu();
}

int funcMenuItemAllowed(int menuItem) {
    if (st().start_flag != 0) return 0;
    if (session().pages.protect->defineMode() != 0 && cmdDimmedWhileDefining(menuItem)) return 0;
    return cmdMenuItemOffered(menuItem, cmdPageOf(st().menu_tab_panel));
}

void funcChangeAuthority(int tabPanel) {
    ProgramLibrary& lib = hmiLibrary();
    if (lib.dialogs.initAuthorityDialog() >= 0) lib.dialogs.doneAuthorityDialog();
    // A lower level (a log-out): changes in no file are offered for saving first.
    if (levelFell()) session().pages.configuration->offerSaveAfterLevelDrop();
    funcSetMenu(tabPanel);
    enableTabPanel(-1);
}

void funcFollowAuthorityLevel() {
    if (!levelFell()) return;
    session().pages.configuration->offerSaveAfterLevelDrop();
    // A running definition keeps its own menus; its end sets them for the level it finds.
    if (session().pages.protect->defineMode() != 0) return;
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
