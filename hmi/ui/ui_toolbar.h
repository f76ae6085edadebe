#pragma once
// Panel layer: toolbars. A toolbar lies on a panel (usually a tab page) and holds separators,
// icon buttons and rings in insertion order. Its items are found again by their hint text.
// Positions count from 1; UI_TB_END_OF_LIST means "append" for insertion and "the last item"
// for the other calls.

#include <string>

#include "ui/ui_defs.h"

// menuBar: the menu bar whose items buttons may be bound to (0 when none). The toolbar stays
// hidden until uiToolbarDisplay. Returns the toolbar handle (> 0).
int uiToolbarNew(int panel, int menuBar, int top, int left);
int uiToolbarDiscard(int toolbar);
int uiToolbarDisplay(int toolbar);

// Appends an item (position must be UI_TB_END_OF_LIST or the next position).
//  kind: UiToolbarItemKind; shown: 0 inserts it hidden (it takes no room)
//  hint: tool tip and look-up key
//  binding UI_TB_BIND_MENU_ITEM: the button runs menuItem's callback with its data, both read
//    from the menu bar now; UI_TB_BIND_CALLBACK: the item's control gets callback/callbackData
//    (a ring reports COMMIT and VAL_CHANGED when the operator chooses an entry)
//  iconFile: image file of a button (relative paths against the working directory); a missing
//    or unreadable file fails with UI_ERR_FILE and nothing is inserted
// Returns the item's position, or a negative UiResult.
int uiToolbarInsertItem(int toolbar, int position, int kind, int shown, const char* hint,
                        int binding, int menuItem, UiCallbackFn callback, void* callbackData,
                        const char* iconFile);
int uiToolbarDimItem(int toolbar, int position, int dimmed);
int uiToolbarShowItem(int toolbar, int position, int shown);
int uiToolbarSetItemWidth(int toolbar, int position, int width);
int uiToolbarGetNumItems(int toolbar, int* count);
// DIMMED, VISIBLE, TB_ITEM_KIND, TB_ITEM_CTRL, LEFT, WIDTH (LEFT/WIDTH in panel coordinates).
int uiToolbarGetItemAttribute(int toolbar, int position, int attribute, int* value);
int uiToolbarGetItemHint(int toolbar, int position, std::string* hint);
// The tool tip the operator reads on the item: its hint until set otherwise (a dimmed item says
// why). The hint stays the item's look-up key.
int uiToolbarSetItemTip(int toolbar, int position, const char* tip);
int uiToolbarGetItemTip(int toolbar, int position, std::string* tip);
// First item with this hint: *position / *ctrl become -1 when there is none (result UI_OK);
// a negative result means the look-up itself failed (unknown toolbar).
int uiToolbarGetIndexFromDescription(int toolbar, const char* hint, int* position);
int uiToolbarGetCtrlFromDescription(int toolbar, const char* hint, int* ctrl);
int uiToolbarGetPanel(int toolbar);
