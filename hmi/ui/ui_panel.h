#pragma once

#include <functional>
// Panel layer: panels, controls, control values and attributes, list, ring and table controls,
// timer controls and popup panels.
//
// Coordinates are pixels. A panel's left/top is its client origin: on the screen for a top-level
// panel, in the parent panel's coordinates for a child panel. A control's left/top is relative to
// its panel. A panel's width/height is its client area below the menu bar, scroll bar included.

#include <string>
#include <vector>

#include "ui/ui_defs.h"

class QWidget;

// ---- panels ----------------------------------------------------------------------------------

// parent 0: a top-level window (may carry a menu bar); else a child window of that panel.
// Returns the panel handle (> 0) or a negative UiResult.
int uiNewPanel(int parent, const char* title, int top, int left, int height, int width);
// Creates a panel and fills it with the builder registered for (file, panelId).
int uiLoadPanel(int parent, const char* file, int panelId);
// Discards the panel with its child panels, controls, timers, menu bar and toolbars. A popup loop
// of the panel ends with result 0. Safe inside the panel's own callbacks.
int uiDiscardPanel(int panel);
int uiDisplayPanel(int panel);
int uiHidePanel(int panel);
// Moves and, where it must, shrinks a window panel into the available area of its screen, frame
// included (a shown panel is fitted again by uiDisplayPanel, and once more when the window system
// has framed it).
int uiFitPanelToScreen(int panel);
// Runs f once on the GUI thread, right after the panel's window has next been painted (what
// the operator sees first); install it before the panel is shown.
int uiWhenPanelPainted(int panel, std::function<void()> f);

// Shows the panel as a modal popup (input to other windows is blocked by the window system) and
// returns at once. uiRemovePopup hides it again.
int uiInstallPopup(int panel);
int uiRemovePopup(int panel);
// Installs the panel as popup and runs a nested event loop until uiEndPopup (from a callback)
// or until the panel is discarded; removes the popup and returns the code given to uiEndPopup.
int uiRunPopup(int panel);
int uiEndPopup(int panel, int code);

// Panel attributes: LEFT, TOP, WIDTH, HEIGHT, VISIBLE, DIMMED, TITLE, WINDOW_ZOOM, MOUSE_CURSOR,
// BACKCOLOR, MIN_WIDTH, MIN_HEIGHT, SCROLL_BARS, HSCROLL_OFFSET, FRAME_LEFT and FRAME_TOP (top-level
// panels); read only: SCROLL_BAR_SIZE, MENU_BAR, PANEL_PARENT, PANEL_KIND.
int uiSetPanelAttribute(int panel, int attribute, int value);
int uiSetPanelAttribute(int panel, int attribute, const char* value);
int uiGetPanelAttribute(int panel, int attribute, int* value);
int uiGetPanelAttribute(int panel, int attribute, std::string* value);
int uiGetPanelAttribute(int panel, int attribute, char* buffer, int bufferSize);
int uiSetPanelPos(int panel, int top, int left);
int uiSetPanelSize(int panel, int height, int width);

// Panel callback: CLOSE, KEYPRESS, PANEL_SIZE, PANEL_MOVE, GOT_FOCUS, LOST_FOCUS, LEFT_CLICK and
// RIGHT_CLICK on the panel's background. Keys that no control swallowed go to the
// panel's callback and then, for a tab page, to the panel that holds the tab control.
int uiInstallPanelCallback(int panel, UiCallbackFn callback, void* callbackData);
int uiInstallPanelCallbackByName(int panel, const char* callbackName, void* callbackData);

// ---- controls --------------------------------------------------------------------------------

// Creates a control of a UiCtrlKind (not TIMER, TAB, CUSTOM). ctrlId <= 0 picks a free id.
// width/height <= 0 take the kind's default. Returns the control id or a negative UiResult.
int uiNewCtrl(int panel, int kind, int ctrlId, const char* label, int top, int left, int width,
              int height);
// Puts a widget of its own (graph, plot ...) into the panel's table as a UI_CTRL_CUSTOM control;
// the panel takes ownership. Geometry, visibility, dimming, z-order and colours work on it;
// its values are its own. Returns the control id.
int uiRegisterCtrl(int panel, int ctrlId, QWidget* widget, int top, int left, int width,
                   int height);
int uiDiscardCtrl(int panel, int ctrl);
// Stacks a backdrop control (a graph that other controls lie on) under every control of the panel
// that overlaps it, in their order, and over all others: the picture is the same, and repainting
// the backdrop looks at those few controls alone. Call it again once controls have moved.
int uiStackBackdropCtrl(int panel, int ctrl);

int uiInstallCtrlCallback(int panel, int ctrl, UiCallbackFn callback, void* callbackData);
int uiInstallCtrlCallbackByName(int panel, int ctrl, const char* callbackName, void* callbackData);
// Runs the control's callback with an event, as the control itself would; returns the callback's
// result (0 without callback). Adapters of custom controls report their events through it.
int uiCallCtrlCallback(int panel, int ctrl, int event, int eventData1, int eventData2);

// Values. Text controls take numbers as text; numeric, check box, ring and list controls convert.
// A ring or list box is set by item value (int or string) and read as the chosen item's value.
int uiSetCtrlVal(int panel, int ctrl, int value);
int uiSetCtrlVal(int panel, int ctrl, unsigned int value);
int uiSetCtrlVal(int panel, int ctrl, double value);
int uiSetCtrlVal(int panel, int ctrl, const char* value);
int uiSetCtrlVal(int panel, int ctrl, const std::string& value);
int uiGetCtrlVal(int panel, int ctrl, int* value);
int uiGetCtrlVal(int panel, int ctrl, double* value);
int uiGetCtrlVal(int panel, int ctrl, std::string* value);
// Copies at most bufferSize - 1 characters and always terminates.
int uiGetCtrlVal(int panel, int ctrl, char* buffer, int bufferSize);

// Control attributes: LEFT, TOP, WIDTH, HEIGHT, VISIBLE, DIMMED, LABEL_TEXT, LABEL_VISIBLE,
// LABEL_LEFT, LABEL_TOP, LABEL_WIDTH, TEXT_COLOR, TEXT_BGCOLOR, FRAME_COLOR, CMD_BUTTON_COLOR,
// ZPLANE_POSITION, CTRL_MODE, TEXT_JUSTIFY, PRECISION, MIN_VALUE, MAX_VALUE, REPORT_MOUSE,
// TEXT_ELIDE; timers: INTERVAL, ENABLED; read only: CTRL_KIND.
int uiSetCtrlAttribute(int panel, int ctrl, int attribute, int value);
int uiSetCtrlAttribute(int panel, int ctrl, int attribute, unsigned int value);
int uiSetCtrlAttribute(int panel, int ctrl, int attribute, double value);
int uiSetCtrlAttribute(int panel, int ctrl, int attribute, const char* value);
int uiGetCtrlAttribute(int panel, int ctrl, int attribute, int* value);
int uiGetCtrlAttribute(int panel, int ctrl, int attribute, double* value);
int uiGetCtrlAttribute(int panel, int ctrl, int attribute, std::string* value);
int uiGetCtrlAttribute(int panel, int ctrl, int attribute, char* buffer, int bufferSize);

// The width in pixels that a text takes in the control's font.
int uiGetTextDisplayWidth(int panel, int ctrl, const char* text, int* width);
// Gives the control the keyboard focus (and makes its panel the active one).
int uiSetActiveCtrl(int panel, int ctrl);

// ---- ring and list controls (indices from 0) --------------------------------------------------

int uiInsertListItem(int panel, int ctrl, int index, const char* label, int value);
int uiInsertListItem(int panel, int ctrl, int index, const char* label, const char* value);
int uiDeleteListItem(int panel, int ctrl, int index, int count);  // count -1: to the end
int uiClearListCtrl(int panel, int ctrl);
int uiGetNumListItems(int panel, int ctrl, int* count);
int uiGetCtrlIndex(int panel, int ctrl, int* index);  // -1 when nothing is chosen
int uiSetCtrlIndex(int panel, int ctrl, int index);
int uiGetLabelFromIndex(int panel, int ctrl, int index, std::string* label);
int uiGetValueFromIndex(int panel, int ctrl, int index, int* value);
int uiGetValueFromIndex(int panel, int ctrl, int index, std::string* value);
int uiGetIndexFromValue(int panel, int ctrl, int value, int* index);  // -1 when none

// ---- table controls (rows and columns from 1) --------------------------------------------------

int uiSetTableSize(int panel, int ctrl, int rows, int columns);
int uiSetTableCellVal(int panel, int ctrl, int row, int column, const char* value);
int uiSetTableCellVal(int panel, int ctrl, int row, int column, int value);
int uiSetTableCellVal(int panel, int ctrl, int row, int column, unsigned int value);
int uiSetTableCellVal(int panel, int ctrl, int row, int column, double value);
int uiGetTableCellVal(int panel, int ctrl, int row, int column, std::string* value);
int uiSetTableRowLabel(int panel, int ctrl, int row, const char* label);
int uiSetTableColumnLabel(int panel, int ctrl, int column, const char* label);
int uiSetTableColumnWidth(int panel, int ctrl, int column, int width);
int uiSetTableRowLabelWidth(int panel, int ctrl, int width);

// ---- timer controls --------------------------------------------------------------------------

// A timer control calls its callback with UI_EVENT_TIMER_TICK every interval seconds while
// enabled. Ticks are dropped while timer callbacks are suspended (uiSuspendTimerCallbacks), unless
// the timer has UI_ATTR_TICKS_WHILE_SUSPENDED, and while the same timer's callback still runs (a
// modal loop inside it).
int uiNewTimer(int panel, int ctrlId, double intervalSeconds, int enabled);
// Any thread: an extra tick of an enabled timer control as soon as the GUI thread is free, under
// the same rules as its own ticks (dropped while suspended or while its callback runs). For data
// that arrive from another thread and should not wait for the next interval.
int uiWakeTimer(int panel, int ctrl);
// Puts a running timer's next tick off by a whole interval, at most once in half an interval:
// a caller that puts it off at every frame restarts it only a few times a second, and while
// the calls come less than half an interval apart the timer does not tick.
int uiPutOffTimer(int panel, int ctrl);

// ---- pictures and widgets ----------------------------------------------------------------------

// The control as displayed (includeLabel: with its label, as one picture of the panel area
// they cover), 24 bits per pixel: rows top-down, each pixel red, green, blue,
// bytesPerRow = 3 * width.
struct UiBitmap {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    int depth = 24;
    std::vector<unsigned char> bits;
};
int uiGetCtrlDisplayBitmap(int panel, int ctrl, int includeLabel, UiBitmap* bitmap);

// The widgets behind handles (adapters of custom controls, screenshots, tests); nullptr when the
// handle is unknown. uiPanelFromWidget gives the panel handle of a widget inside a panel, or 0.
QWidget* uiGetPanelWidget(int panel);
QWidget* uiGetCtrlWidget(int panel, int ctrl);
int uiPanelFromWidget(const QWidget* widget);
// Discards every panel (shut-down, tests).
int uiDiscardAllPanels();
