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

// Attributes of menus and items: DIMMED, CHECKED (items), VISIBLE, ITEM_NAME / MENU_NAME,
// STATUS_TIP (also shown as the item's tool tip).
// A dimmed menu cannot be opened; the items inside keep their own state.
int uiSetMenuBarAttribute(int menuBar, int id, int attribute, int value);
int uiSetMenuBarAttribute(int menuBar, int id, int attribute, const char* value);
int uiGetMenuBarAttribute(int menuBar, int id, int attribute, int* value);
int uiGetMenuBarAttribute(int menuBar, int id, int attribute, std::string* value);

// Mnemonics: when switched on for a menu bar, every menu title and item gets an Alt+letter of
// its own among its siblings: the mark a text brings ("&File"; "&&" is a plain ampersand), else
// the first letter or digit that no sibling holds yet. Names set and read through the attributes
// stay the texts as given; only the shown text carries the mark. Off by default.
int uiSetMenuBarMnemonics(int menuBar, int on);
// The key sequence of an item, in the portable form ("Ctrl+O", "Ctrl+Shift+Tab"); it runs the
// item like a click while the panel's window is active, and the menu shows it beside the item.
// An empty text removes it.
int uiSetMenuItemShortcut(int menuBar, int id, const char* keys);
int uiGetMenuItemShortcut(int menuBar, int id, std::string* keys);

// The action behind a menu or item (for a menu: its title action); nullptr when unknown.
QAction* uiGetMenuAction(int menuBar, int id);
