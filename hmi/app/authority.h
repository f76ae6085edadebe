#pragma once
// Which menu items are offered: per tab page by the rights of the command table's rows and,
// until the program has finished starting, only the basic menus; the same rule asked again when
// a command runs.

void funcSetStartFlag();
void funcResetStartFlag();
int funcGetStartFlag();

// tabPanel: a tab page (panel handle) or -1 for the page last set.
void funcSetMenu(int tabPanel);
void funcBacicSettingMenu();
void funcMeasureSettingMenu();
void funcConfigSettingMenu();
void funcProtectSettingMenu();
void funcDiagnosisSettingMenu();
void funcDisableMenuWhileDefineArea();

// 1 when the command of the menu item may run now: the same rule that dims or enables the item
// for the page last set, asked again at the moment the command runs (a dimmed item is not the
// only guard). Items the rules leave alone count as allowed.
int funcMenuItemAllowed(int menuItem);
// The tab page for which the menu bar was last set (0 before the first).
int funcGetMenuTabPanel();
// Forgets this module's state of the pass: the start flag set again, no page set.
void hmiResetAuthorityState();

// Asks the row's right again as the command runs: a menu item under the menu rule of the page
// last set (start phase and definitions included), any other row on the page shown. A refused
// command beeps.
bool commandAllowed(int id);
// Menu items and the buttons bound to them report the commit event.
bool commandStarts(int id, int event);
// A key pressed on the main panel: the key rows that take it, in their turn; a refused one beeps.
void cmdFollowKey(int key);
