#pragma once
// Panel layer of the operator program: shared types, event codes, attributes and result codes.
//
// Everything is addressed by integers, as the operator program's modules expect: panels, menu
// bars and toolbars by a handle (> 0), controls by an id in their panel's table, menu items by
// the id their creator gave them. All functions of the layer must be called on the GUI thread;
// other threads post their work with uiPostToGui / uiCallOnGui (ui_runtime.h).

#include <functional>
#include <string>

// The one callback type of panels, controls, timers, tab controls and menu items.
//  - control: the control id (0 for a panel callback, the item id for a menu item)
//  - event: one of UiEvent
//  - eventData1/2: see UiEvent
// The result is 0 normally; a non-zero result swallows a key press or a mouse click (the
// widget never sees it) and, from the main callback, refuses the end-task request.
typedef int (*UiCallbackFn)(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);

// Fills a panel created by uiLoadPanel / uiTabLoadPage (title, size, controls, callbacks);
// returns 0 or a negative code, which makes the load fail.
typedef int (*UiPanelBuilder)(int panel);

struct UiCallbackEntry {
    const char* name;
    UiCallbackFn function;
    // Handed to the callback where it is installed by name without data of its own.
    void* data = nullptr;
};

enum UiResult {
    UI_OK = 0,
    UI_ERR_RUNTIME = -1,     // no run time (uiInitRunTime not called or already closed)
    UI_ERR_THREAD = -2,      // called from a thread other than the GUI thread
    UI_ERR_PANEL = -3,       // no panel with this handle
    UI_ERR_CTRL = -4,        // no control with this id on the panel
    UI_ERR_ATTRIBUTE = -5,   // attribute not known for this object, or read-only
    UI_ERR_VALUE = -6,       // value of the wrong type or out of range
    UI_ERR_INDEX = -7,       // list, table, toolbar or tab index out of range
    UI_ERR_MENU = -8,        // no menu bar / menu item with this handle or id
    UI_ERR_TOOLBAR = -9,     // no toolbar with this handle
    UI_ERR_FILE = -10,       // a file (icon) is missing or cannot be read
    UI_ERR_CALLBACK = -11,   // no callback registered under this name
    UI_ERR_DUPLICATE = -12,  // id already used
    UI_ERR_NOT_FOUND = -13,  // no panel builder for this file and panel id
    UI_ERR_ARGUMENT = -14,   // other bad argument (null pointer, wrong control kind ...)
};

// Event codes passed to callbacks.
enum UiEvent {
    UI_EVENT_NONE = 0,
    UI_EVENT_COMMIT = 1,  // button pressed, entry confirmed, ring/list chosen, menu item chosen
    UI_EVENT_VAL_CHANGED = 2,  // the operator changed the value
    UI_EVENT_LEFT_CLICK = 3,   // mouse pressed; data1 = x, data2 = y in panel coordinates
    UI_EVENT_LEFT_DOUBLE_CLICK = 4,
    UI_EVENT_RIGHT_CLICK = 5,
    UI_EVENT_RIGHT_DOUBLE_CLICK = 6,
    UI_EVENT_KEYPRESS = 7,  // data1 = key code (UiKey or character code), data2 = UiKeyModifier
    UI_EVENT_GOT_FOCUS = 8,
    UI_EVENT_LOST_FOCUS = 9,
    UI_EVENT_CLOSE = 10,  // the operator asked to close the panel (close box); it stays open
    UI_EVENT_TIMER_TICK = 11,
    UI_EVENT_PANEL_SIZE = 12,   // data1 = new width, data2 = new height
    UI_EVENT_PANEL_MOVE = 13,   // data1 = new left, data2 = new top
    UI_EVENT_TAB_CHANGED = 14,  // tab control: data1 = new page (panel handle), data2 = old page
    UI_EVENT_END_TASK = 15,     // main callback: the session asks the program to end
};

// Key codes of UI_EVENT_KEYPRESS. Printable keys report their character code as typed
// ('Q' = 0x51 with shift, 'q' = 0x71 without); the other keys report these codes.
enum UiKey {
    UI_KEY_ESC = 0x10001,
    UI_KEY_ENTER,
    UI_KEY_TAB,
    UI_KEY_BACKSPACE,
    UI_KEY_DELETE,
    UI_KEY_INSERT,
    UI_KEY_HOME,
    UI_KEY_END,
    UI_KEY_PAGE_UP,
    UI_KEY_PAGE_DOWN,
    UI_KEY_UP,
    UI_KEY_DOWN,
    UI_KEY_LEFT,
    UI_KEY_RIGHT,
    UI_KEY_F1 = 0x10101,  // UI_KEY_F1 + n - 1 is function key n (up to F24)
};

enum UiKeyModifier {
    UI_KEY_MOD_SHIFT = 1,
    UI_KEY_MOD_CTRL = 2,
    UI_KEY_MOD_ALT = 4,
};

// Control kinds of uiNewCtrl.
enum UiCtrlKind {
    UI_CTRL_TEXT_MSG = 1,    // static text (caption, status field); value = its text
    UI_CTRL_STRING,          // one-line text entry with a label
    UI_CTRL_NUMERIC,         // number entry with a label
    UI_CTRL_TEXT_BOX,        // multi-line text with a label
    UI_CTRL_COMMAND_BUTTON,  // push button; label = caption
    UI_CTRL_CHECKBOX,        // check box; value 0/1; label = caption
    UI_CTRL_RING,            // drop-down list of labelled values
    UI_CTRL_LIST_BOX,        // list of labelled values
    UI_CTRL_TABLE,           // grid of text cells with row and column labels
    UI_CTRL_DECORATION,      // frame without value
    UI_CTRL_TIMER,           // created with uiNewTimer; no widget
    UI_CTRL_TAB,             // created with uiNewTabCtrl
    UI_CTRL_CUSTOM,          // a widget registered with uiRegisterCtrl (graph, plot ...)
};

// Attributes. Each setter/getter says which it accepts; others give UI_ERR_ATTRIBUTE.
enum UiAttribute {
    // geometry (panels and controls), pixels
    UI_ATTR_LEFT = 1,
    UI_ATTR_TOP,
    UI_ATTR_WIDTH,
    UI_ATTR_HEIGHT,
    UI_ATTR_VISIBLE,  // int 0/1 (panels, controls, menu items)
    UI_ATTR_DIMMED,   // int 0/1 (panels, controls, menu items)
    // panels
    UI_ATTR_TITLE = 20,    // string
    UI_ATTR_WINDOW_ZOOM,   // UiWindowZoom
    UI_ATTR_MOUSE_CURSOR,  // UiCursor
    UI_ATTR_BACKCOLOR,     // 0xRRGGBB
    UI_ATTR_MIN_WIDTH,
    UI_ATTR_MIN_HEIGHT,
    UI_ATTR_SCROLL_BARS,      // UiScrollBars
    UI_ATTR_HSCROLL_OFFSET,   // horizontal scroll position
    UI_ATTR_SCROLL_BAR_SIZE,  // read only: height of the shown horizontal scroll bar, else 0
    UI_ATTR_MENU_BAR,         // read only: menu bar handle or 0
    UI_ATTR_PANEL_PARENT,     // read only: parent panel handle or 0
    UI_ATTR_PANEL_KIND,       // read only: UiPanelKind
    // top-level panels: the corner of the window's frame (title bar and borders) on the screen,
    // where the operator sees the window; a window is put there to the pixel once framed
    UI_ATTR_FRAME_LEFT,
    UI_ATTR_FRAME_TOP,
    // top-level panels, int 0/1 (default 0): the close box is heard also while a long call keeps
    // the window from input, and the panel's callback decides (a program's main window, whose
    // end may be asked at any moment)
    UI_ATTR_CLOSE_WHILE_BUSY,
    // controls
    UI_ATTR_LABEL_TEXT = 40,  // string; caption of buttons, check boxes and text messages
    UI_ATTR_LABEL_VISIBLE,
    UI_ATTR_LABEL_LEFT,  // setting LEFT or TOP fixes the label where it is put
    UI_ATTR_LABEL_TOP,
    UI_ATTR_LABEL_WIDTH,
    UI_ATTR_TEXT_COLOR,             // 0xRRGGBB
    UI_ATTR_TEXT_BGCOLOR,           // 0xRRGGBB
    UI_ATTR_FRAME_COLOR,            // 0xRRGGBB, a one-pixel frame; -1 = none
    UI_ATTR_CMD_BUTTON_COLOR,       // 0xRRGGBB, face of a command button
    UI_ATTR_ZPLANE_POSITION,        // 0 = in front of every other control of the panel
    UI_ATTR_CTRL_MODE,              // UiCtrlMode
    UI_ATTR_TEXT_JUSTIFY,           // UiJustify
    UI_ATTR_CTRL_KIND,              // read only: UiCtrlKind
    UI_ATTR_PRECISION,              // numeric: digits after the point
    UI_ATTR_MIN_VALUE,              // numeric: double
    UI_ATTR_MAX_VALUE,              // numeric: double
    UI_ATTR_INTERVAL,               // timer: seconds, double
    UI_ATTR_ENABLED,                // timer: int 0/1
    UI_ATTR_REPORT_MOUSE,           // int 0/1 (default 1): report click events of this control; a
                                    // custom control that reports its own clicks switches it off
    UI_ATTR_TEXT_ELIDE,             // text message, int 0/1 (default 0): a text too long for the
                                    // control ends in "…" and shows whole in the tool tip
    UI_ATTR_TICKS_WHILE_SUSPENDED,  // timer, int 0/1 (default 0): ticks also while timer
                                    // callbacks are suspended; for a callback that only shows
                                    // a state and starts nothing
    // menu bars
    UI_ATTR_ITEM_NAME = 70,  // string: text of a menu item or title of a menu
    UI_ATTR_MENU_NAME,       // string: same as UI_ATTR_ITEM_NAME, for menus
    UI_ATTR_CHECKED,         // int 0/1
    UI_ATTR_STATUS_TIP,      // string: what the item does, or why it is dimmed; for a
                             // control its tool tip
    // toolbar items (uiToolbarGetItemAttribute)
    UI_ATTR_TB_ITEM_KIND = 80,  // UiToolbarItemKind
    UI_ATTR_TB_ITEM_CTRL,       // control id of the item on the toolbar's panel, 0 for separators
};

enum UiPanelKind {
    UI_PANEL_TOP = 1,  // window of its own (QMainWindow); may carry a menu bar
    UI_PANEL_CHILD,    // child window of another panel (QDialog); used as popup
    UI_PANEL_SHEET,    // page of a tab control
};

enum UiWindowZoom {
    UI_WINDOW_NORMAL = 0,
    UI_WINDOW_MINIMIZE = 1,
    UI_WINDOW_MAXIMIZE = 2,
};

enum UiScrollBars {
    UI_SCROLL_NONE = 0,
    UI_SCROLL_HORIZONTAL = 1,
};

enum UiCtrlMode {
    UI_MODE_NORMAL = 0,     // the operator can change the value
    UI_MODE_INDICATOR = 1,  // shows a value only
};

enum UiJustify {
    UI_JUSTIFY_LEFT = 0,
    UI_JUSTIFY_RIGHT = 1,
    UI_JUSTIFY_CENTER = 2,
};

// Mouse cursors of panels (UI_ATTR_MOUSE_CURSOR) and of the whole program (uiSetMouseCursor).
enum UiCursor {
    UI_CURSOR_DEFAULT = -1,
    UI_CURSOR_ARROW = 0,
    UI_CURSOR_CROSS = 1,  // drawing on a graph
    UI_CURSOR_BUSY = 2,   // hour-glass
    UI_CURSOR_POINTING_HAND = 3,
    UI_CURSOR_IBEAM = 4,
    UI_CURSOR_SIZE_ALL = 5,
    UI_CURSOR_FORBIDDEN = 6,
    UI_CURSOR_OPEN_HAND = 7,
};

enum UiToolbarItemKind {
    UI_TB_SEPARATOR = 1,  // an empty gap
    UI_TB_BUTTON = 2,     // command button with an icon
    UI_TB_RING = 3,       // drop-down list (a ring control on the toolbar's panel)
};

enum UiToolbarBinding {
    UI_TB_BIND_NONE = 0,
    UI_TB_BIND_MENU_ITEM = 1,  // pressing the button runs the menu item's callback
    UI_TB_BIND_CALLBACK = 2,   // the item's control gets its own callback
};

// Position argument of toolbar functions: append / the last item.
enum { UI_TB_END_OF_LIST = 0 };

// Index argument of uiInsertListItem: append.
enum { UI_LIST_END = -1 };

enum UiFileSelectMode {
    UI_FILE_LOAD = 0,
    UI_FILE_SAVE = 1,  // asks before overwriting an existing file
};

// Results of uiFileSelectPopup.
enum UiFileSelectResult {
    UI_FILE_NONE = 0,      // cancelled
    UI_FILE_EXISTING = 1,  // an existing file was chosen
    UI_FILE_NEW = 2,       // a new file name was given (save)
};

// A popup as tests and non-interactive runs answer it (uiSetPopupHook).
enum UiPopupKind { UI_POPUP_MESSAGE = 1, UI_POPUP_CONFIRM = 2, UI_POPUP_FILE_SELECT = 3 };
struct UiPopupRequest {
    int kind = 0;
    std::string title;
    std::string message;
    std::string defaultDirectory;  // file select only
    std::string defaultFileName;
    std::string filter;
    int mode = UI_FILE_LOAD;
};
using UiPopupHook = std::function<int(const UiPopupRequest& request, std::string* path)>;
