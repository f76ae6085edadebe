// The start phase, the menus of the page last set (the rules are the command table's) and the
// same rule asked again when a command runs.

#include "app/authority.h"

#include <algorithm>
#include <vector>

#include "app/command_table.h"
#include "app/frame_pages.h"
#include "app/hmi_panel_util.h"
#include "app/program_session.h"
#include "ui/ui.h"

namespace {

// This module's state of the running pass.
struct AuthorityState {
    // A fresh state counts as starting: until funcResetStartFlag runs, funcMenuItemAllowed refuses
    // every menu item and funcSetMenu shows the start menu whatever the page.
    int start_flag = 1;
    int menu_tab_panel = 0;
};

AuthorityState& st() {
    return session().state<AuthorityState>();
}

void applyPageMenu(int page) {
    cmdApplyPageMenu(cmdPageOf(page));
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
    // The stored page is put in for -1 before anything is saved, so a call such as the one in
    // funcStopTeachIn applies the menu again without losing the page.
    if (tabPanel == -1) tabPanel = st().menu_tab_panel;
    st().menu_tab_panel = tabPanel;
    // The start phase outranks the page, but the page is already stored, so funcSetMenu(-1) after
    // the flag is cleared brings up its menu. The tests against 0 keep "no page" from matching a
    // handle that is itself 0; such a call ends in the basic menu.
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
    // Asked here too because this function can be called directly, not just through funcSetMenu.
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
    if (framePages().protect->defineMode() != 0 && cmdDimmedWhileDefining(menuItem)) return 0;
    return cmdMenuItemOffered(menuItem, cmdPageOf(st().menu_tab_panel));
}

bool commandAllowed(int id) {
    const CommandRow* row = cmdFind(id);
    // An id without a row is judged like a menu item, by the page last set. Any other row is
    // judged by the page active now, without the start flag or the define mode.
    const bool ok =
        row == nullptr || row->place == CmdPlace::Menu
            ? funcMenuItemAllowed(id) == 1
            : cmdEvaluate(cmdRightOn(*row, cmdPageOf(hmiActiveTabPage()))) == CmdState::Offered;
    if (!ok) uiBeep();
    return ok;
}

bool commandStarts(int id, int event) {
    // The event is tested first, so an event other than commit is dropped without the beep of a
    // refusal.
    return event == UI_EVENT_COMMIT && commandAllowed(id);
}

void cmdFollowKey(int key) {
    std::vector<const CommandRow*> taking;
    for (const CommandRow* row : cmdRows())
        if (row->place == CmdPlace::Key && row->key != 0 &&
            (row->key == key || row->key == kCmdEveryKey))
            taking.push_back(row);
    // Rows with the same order value keep their place in the table, so the turn is the same for
    // each key press.
    std::stable_sort(taking.begin(), taking.end(),
                     [](const CommandRow* a, const CommandRow* b) { return a->order < b->order; });
    // The right is asked just before each handler, so a row sees what the handlers before it
    // changed, and a refused row does not stop those after it.
    for (const CommandRow* row : taking)
        if (commandAllowed(row->id))
            row->handler(session().panelMain, row->id, UI_EVENT_KEYPRESS, cmdOwnerOf(*row), key, 0);
}
