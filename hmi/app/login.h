#pragma once
// The login and the password change, and the menus following a level that fell outside the
// login.

// The login; when it left a lower level, changes in no file are offered for saving before the
// menus follow it. The library's answer to opening the window: negative when none opened.
int funcChangeAuthority(int tabPanel);
void funcChangePassword();
// A level that fell outside the login (the scanner, another scanner's log-out): changes in no
// file are offered for saving, then the menus follow the lower level. Nothing while the level
// stays or rises.
void funcFollowAuthorityLevel();
// Takes the current level as followed without asking (its fall has been dealt with already).
void funcNoteAuthorityLevel();
// Forgets the level followed, as at a new start.
void hmiResetLoginState();
