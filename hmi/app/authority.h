#pragma once
// Which menu items are offered: per tab page by the rights of the command table's rows and,
// until the program has finished starting, only the basic menus. Also the login and the
// password change.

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

// The login; when it left a lower level, changes in no file are offered for saving before the
// menus follow it.
void funcChangeAuthority(int tabPanel);
void funcChangePassword();
// A level that fell outside the login (the scanner, another scanner's log-out): changes in no
// file are offered for saving, then the menus follow the lower level. Nothing while the level
// stays or rises.
void funcFollowAuthorityLevel();
// Takes the current level as followed without asking (its fall has been dealt with already).
void funcNoteAuthorityLevel();

// 1 when the command of the menu item may run now: the same rule that dims or enables the item
// for the page last set, asked again at the moment the command runs (a dimmed item is not the
// only guard). Items the rules leave alone count as allowed.
int funcMenuItemAllowed(int menuItem);
// The tab page for which the menu bar was last set (0 before the first).
int funcGetMenuTabPanel();
// Forgets this module's state of the pass: the start flag set again, no page set.
void hmiResetAuthorityState();
