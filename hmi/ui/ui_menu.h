#pragma once
// Panel layer: menu bars. A menu bar belongs to a top-level panel; its menus and items carry the
// ids their creator gives them (unique within the menu bar). Choosing an item runs its callback
// with (panel of the menu bar, item id, UI_EVENT_COMMIT, callback data, menu bar handle, 0).

#include <string>

#include "ui/ui_defs.h"

class QAction;

// Returns the menu bar handle (> 0); a panel holds at most one menu bar.
int uiNewMenuBar(int panel);
int uiDiscardMenuBar(int menuBar);
int uiGetPanelMenuBar(int panel);  // 0 when the panel has none

// parentMenu 0: a menu of the bar itself; else a sub-menu of that menu. Returns id.
int uiNewMenu(int menuBar, int parentMenu, int id, const char* name);
int uiNewMenuItem(int menuBar, int menu, int id, const char* name, UiCallbackFn callback,
                  void* callbackData);
int uiNewMenuItemByName(int menuBar, int menu, int id, const char* name, const char* callbackName,
                        void* callbackData);
int uiNewMenuSeparator(int menuBar, int menu);
// Removes a menu item, or a menu with everything in it.
int uiDiscardMenuItem(int menuBar, int id);

int uiInstallMenuCallback(int menuBar, int id, UiCallbackFn callback, void* callbackData);
int uiGetMenuCallback(int menuBar, int id, UiCallbackFn* callback, void** callbackData);

// Attributes of menus and items: DIMMED, CHECKED (items), VISIBLE, ITEM_NAME / MENU_NAME.
// A dimmed menu cannot be opened; the items inside keep their own state.
int uiSetMenuBarAttribute(int menuBar, int id, int attribute, int value);
int uiSetMenuBarAttribute(int menuBar, int id, int attribute, const char* value);
int uiGetMenuBarAttribute(int menuBar, int id, int attribute, int* value);
int uiGetMenuBarAttribute(int menuBar, int id, int attribute, std::string* value);

// The action behind a menu or item (for a menu: its title action); nullptr when unknown.
QAction* uiGetMenuAction(int menuBar, int id);
