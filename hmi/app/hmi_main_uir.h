#pragma once
// Panels of "hmi_main.uir": the main panel with its menu bar, the four tab sheets and the
// protected-area selection popup. The panels are built in code (app/panel_builders.cpp) and loaded
// by file name and panel number through the panel layer, as the modules expect.

inline constexpr const char* kHmiMainUir = "hmi_main.uir";

// Panel numbers inside "hmi_main.uir".
enum HmiMainUirPanel {
    PANEL_CONFIG = 1,     // tab sheet: configuration
    PANEL_DIAGNOSIS = 2,  // tab sheet: diagnosis
    PANEL_MEASURE = 3,    // tab sheet: measure
    PANEL_MAIN = 4,       // main panel
    PANEL_PA_SELECT = 5,  // protected-area selection popup
    PANEL_PROTECT = 6,    // tab sheet: protected areas
};

// Controls of the main panel.
enum HmiMainPanelCtrl {
    PANEL_MAIN_CANVAS = 2,  // place of the tab-sheet area; becomes the tab control
    PANEL_MAIN_GRAPH = 3,
    PANEL_MAIN_HINT = 4,
    PANEL_MAIN_MOTION_TABLE = 5,
    PANEL_MAIN_MOTION_STATE = 6,
    PANEL_MAIN_GRAPH_UNIT = 7,
    // pan buttons
    PANEL_MAIN_BUTTON_UP = 10,
    PANEL_MAIN_BUTTON_DOWN = 11,
    PANEL_MAIN_BUTTON_LEFT = 12,
    PANEL_MAIN_BUTTON_RIGHT = 13,
    PANEL_MAIN_BUTTON_ROSE = 14,
    // cursor read-outs and their captions
    PANEL_MAIN_TXT_POINTPOS = 20,
    PANEL_MAIN_TXT_START = 21,
    PANEL_MAIN_TXT_END = 22,
    PANEL_MAIN_X_START = 23,
    PANEL_MAIN_Y_START = 24,
    PANEL_MAIN_ANG_START = 25,
    PANEL_MAIN_RAD_START = 26,
    PANEL_MAIN_X_END = 27,
    PANEL_MAIN_Y_END = 28,
    PANEL_MAIN_ANG_END = 29,
    PANEL_MAIN_RAD_END = 30,
    // status bar, left to right
    PANEL_MAIN_STATUS_CONNECT = 40,
    PANEL_MAIN_STATUS_OPMODE = 41,
    PANEL_MAIN_STATUS_PCMODE = 42,
    PANEL_MAIN_STATUS_SFSTATUS = 43,
    PANEL_MAIN_STATUS_LEVEL = 44,
    PANEL_MAIN_STATUS_LINE = 45,
    // the three rows above the status bar
    PANEL_MAIN_SOURCE_LABEL = 50,
    PANEL_MAIN_SOURCE_VQ = 51,
    PANEL_MAIN_SOURCE_FILE = 52,
    PANEL_MAIN_COUPLES_LABEL = 53,
    PANEL_MAIN_COUPLES = 54,
    PANEL_MAIN_ACTIVE_SF_LABEL = 55,
    PANEL_MAIN_ACTIVE_SF = 56,
    // timers
    PANEL_MAIN_TIMER_STATUS = 60,
    PANEL_MAIN_TIMER_MEASURE = 61,
    // the connection field, also while a box holds the other timers
    PANEL_MAIN_TIMER_CONNECTION = 64,
};

// Size of the motion table: three rows under a title row, four columns and the row labels.
// Each frame wakes the measure timer as it arrives; its own tick only catches a frame that came
// while timer callbacks were suspended, so it runs well below the scanner's 25 scans a second.
inline constexpr double kMeasureTimerInterval = 0.2;
inline constexpr int kMotionColumnWidth = 80;
inline constexpr int kMotionLabelWidth = 120;
inline constexpr int kMotionTableHeight = 124;

// Controls of the protected-area selection popup.
enum HmiPaSelectCtrl {
    PANEL_PA_RING = 2,
    PANEL_PA_OK = 3,
    PANEL_PA_CANCEL = 4,
};

// Menu bar of the main panel: each id carries the name of its language identifier in section
// "MENU_MAIN"; the toolbar buttons are bound to the same ids.
enum HmiMainMenu {
    MENU_MAIN_FILE = 2,
    MENU_MAIN_FILE_OPEN_PA = 3,
    MENU_MAIN_FILE_SAVE_PA = 4,
    MENU_MAIN_FILE_LOAD_CONFIG = 6,
    MENU_MAIN_FILE_SAVE_CONFIG = 7,
    MENU_MAIN_FILE_EXIT = 9,
    MENU_MAIN_VIEW = 10,
    MENU_MAIN_VIEW_ZOOM = 11,
    MENU_MAIN_VIEW_UNZOOM = 12,
    MENU_MAIN_VIEW_ALL = 13,
    MENU_MAIN_VIEW_GRAPH_SAVE = 15,
    MENU_MAIN_OPTIONS = 16,
    MENU_MAIN_OPTIONS_MODE = 17,
    MENU_MAIN_OPTIONS_MODE_MEASURE = 19,
    MENU_MAIN_OPTIONS_MODE_CONFIGURA = 20,
    MENU_MAIN_OPTIONS_MODE_PROTECTED = 21,
    MENU_MAIN_OPTIONS_MODE_DIAGNOSIS = 22,
    MENU_MAIN_OPTIONS_PC_CONFIG = 23,
    MENU_MAIN_OPTIONS_PC_CONFIG_INTE = 25,
    MENU_MAIN_OPTIONS_PC_CONFIG_LANG = 27,
    MENU_MAIN_OPTIONS_PC_CONFIG_GRAP = 29,
    MENU_MAIN_OPTIONS_PC_CONFIG_ROTA = 30,
    MENU_MAIN_OPTIONS_PC_CONFIG_190 = 31,
    MENU_MAIN_OPTIONS_SHOW_PA = 33,
    MENU_MAIN_OPTIONS_PC_CONFIG_MSG = 34,
    MENU_MAIN_CONFIG = 35,
    MENU_MAIN_CONFIG_ASSIST = 36,
    MENU_MAIN_CONFIG_CHANGE = 37,
    MENU_MAIN_CONFIG_LOAD_STD = 38,
    MENU_MAIN_CONFIG_PRINT = 39,
    MENU_MAIN_CONFIG_OPENTRANS = 41,
    MENU_MAIN_CONFIG_FETCH = 42,
    MENU_MAIN_CONFIG_TRANSFER = 43,
    MENU_MAIN_PROTECT = 44,
    MENU_MAIN_PROTECT_SELECT_AREA = 45,
    MENU_MAIN_PROTECT_CHANGED_AREA = 46,
    MENU_MAIN_PROTECT_DEFINE = 49,
    MENU_MAIN_PROTECT_DEFINE_POINTS = 51,
    MENU_MAIN_PROTECT_DEFINE_CIRCLE = 52,
    MENU_MAIN_PROTECT_DEFINE_RECTANG = 53,
    MENU_MAIN_PROTECT_DEFINE_POLYGON = 54,
    MENU_MAIN_PROTECT_DEFINE_TEACHIN = 55,
    MENU_MAIN_PROTECT_CHANGE = 56,
    MENU_MAIN_PROTECT_CHANGE_CHANGE = 58,
    MENU_MAIN_PROTECT_CHANGE_MULTICH = 59,
    MENU_MAIN_PROTECT_CHANGE_CUT = 60,
    MENU_MAIN_PROTECT_CHANGE_CUT_SEG = 61,
    MENU_MAIN_PROTECT_REFCONT = 62,
    MENU_MAIN_PROTECT_REFCONT_SET = 64,
    MENU_MAIN_PROTECT_REFCONT_RESET = 65,
    MENU_MAIN_PROTECT_DELETE = 66,
    MENU_MAIN_PROTECT_PRINTPA = 67,
    MENU_MAIN_PROTECT_TRANSFER = 69,
    MENU_MAIN_DIAGNOSIS = 70,
    MENU_MAIN_DIAGNOSIS_STSINFO = 71,
    MENU_MAIN_DIAGNOSIS_ERROR_LIST = 72,
    MENU_MAIN_DIAGNOSIS_SERVICE_CREA = 73,
    MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL = 74,
    MENU_MAIN_DIAGNOSIS_RESET_VQ = 75,
    MENU_MAIN_SECURITY = 76,
    MENU_MAIN_SECURITY_CHANGE_AUTHOR = 77,
    MENU_MAIN_SECURITY_CHANGE_PW = 78,
    MENU_MAIN_SECURITY_DETERMINE_PW = 79,
    MENU_MAIN_HELP = 80,
    MENU_MAIN_HELP_PDFSHORT = 81,
    MENU_MAIN_HELP_PDFSOFT = 82,
    MENU_MAIN_HELP_PDFHARD = 83,
    MENU_MAIN_HELP_PDFERR = 84,
    MENU_MAIN_HELP_INFO = 86,
};

// Commands outside the menu bar, with ids of their own beside the menu ids: a toolbar button
// bound to no menu item, the entries of the area-selection popup and the keys.
enum HmiCommandId {
    CMD_PROTECT_UNDO_POLYLINE = 1001,
    CMD_PA_SELECT_OK,
    CMD_PA_SELECT_CANCEL,
    CMD_PA_SELECT_CLOSE,
    CMD_KEY_DRAG_PAN,
    CMD_KEY_DIAGNOSIS_VALUES,
    CMD_KEY_DIVIDE_SERVICE_FILE,
    CMD_KEY_ESCAPE,
    CMD_KEY_BACKGROUND,
    CMD_KEY_QUIT,
    CMD_KEY_NEXT_PAGE,
    CMD_KEY_PREVIOUS_PAGE,
};

// The message panel, a panel file of its own.
inline constexpr const char* kHmiMessageUir = "hmi_message.uir";
enum HmiMessagePanel { PANEL_MESSAGE = 1 };
enum HmiMessageCtrl {
    PANEL_MESSAGE_TEXT = 2,
    PANEL_MESSAGE_OK = 3,
};
