#pragma once
// Internal state of the panel layer: the tables behind the integer handles. GUI thread only.

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui_defs.h"

class QAction;
class QEventLoop;
class QMenu;
class QMenuBar;
class QSocketNotifier;
class QToolBar;

namespace vq4ui::detail {

// Returns UI_OK when called on the GUI thread of a live run time, else the error code.
int guard();

#define UI_GUARD()                                                                  \
    do {                                                                            \
        if (const int guardResult = ::vq4ui::detail::guard(); guardResult != UI_OK) \
            return guardResult;                                                     \
    } while (0)

struct ListItem {
    QString label;
    int intValue = 0;
    QString strValue;
    bool isString = false;
};

struct Ctrl {
    int id = 0;
    int kind = 0;
    QPointer<QWidget> widget;
    QPointer<QLabel> label;  // label of entry controls, on the panel canvas
    QPointer<QTimer> timer;  // timer controls
    std::chrono::steady_clock::time_point timerStarted;  // its period's last start
    UiCallbackFn callback = nullptr;
    void* callbackData = nullptr;
    int textColor = -1;
    int bgColor = -1;
    int frameColor = -1;
    int buttonColor = -1;
    int justify = UI_JUSTIFY_LEFT;
    int mode = UI_MODE_NORMAL;
    bool labelPinned = false;  // label placed explicitly; it no longer follows the control
    bool reportMouse = true;
    bool inTimerCallback = false;
    bool ticksWhileSuspended = false;  // timer: not held by uiSuspendTimerCallbacks
    bool lineModified = false;         // string/text box changed since the last commit
    bool labelVisible = true;
    int activePage = 0;  // tab control: page last reported
    std::vector<ListItem> items;
    std::vector<int> pages;  // tab control: page panels in tab order
    std::map<int, int> pageColors;
    int toolbar = 0;  // toolbar item: its toolbar
};

class Panel : public QObject {
  public:
    Panel(int handle, int parent, int kind);
    ~Panel() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Size of the client area and its origin in the coordinates of uiSet/GetPanelAttribute.
    QSize clientSize() const;
    QPoint clientOrigin() const;
    void fitCanvas();
    void applyCursor();

    int handle;
    int parent;
    int kind;
    QPointer<QWidget> window;  // QMainWindow, QDialog or the page widget of a sheet
    QPointer<QScrollArea> scroll;
    QPointer<QWidget> canvas;  // controls live here
    std::map<int, std::unique_ptr<Ctrl>> ctrls;
    int nextAutoId = 10001;
    UiCallbackFn callback = nullptr;
    void* callbackData = nullptr;
    int menuBar = 0;
    int cursor = UI_CURSOR_DEFAULT;
    int backColor = -1;
    int scrollBars = UI_SCROLL_NONE;
    int quietGeometry = 0;  // > 0 while the layer itself moves/resizes the window
    bool sizeReportPending = false;
    bool closeWhileBusy = false;  // UI_ATTR_CLOSE_WHILE_BUSY
    QSize lastSize;
    QPoint lastPos;
    // popup loop (uiRunPopup)
    QEventLoop* popupLoop = nullptr;
    bool popupDone = false;
    int popupResult = 0;
    // sheet: the panel and tab control that hold it
    int tabPanel = 0;
    int tabCtrl = 0;
};

struct MenuEntry {
    int id = 0;
    int parentMenu = 0;  // 0: on the bar
    bool isMenu = false;
    QPointer<QAction> action;  // item action, or the menu's title action
    QPointer<QMenu> menu;      // menus only
    UiCallbackFn callback = nullptr;
    void* callbackData = nullptr;
};

struct MenuBar {
    int handle = 0;
    int panel = 0;
    QPointer<QMenuBar> bar;
    std::map<int, MenuEntry> entries;
};

struct ToolbarItem {
    int kind = 0;
    QString hint;
    bool shown = true;
    bool dimmed = false;
    QPointer<QAction> action;  // the toolbar's action holding the item widget
    int ctrl = 0;              // control on the toolbar's panel (0 for separators)
};

struct Toolbar {
    int handle = 0;
    int panel = 0;
    int menuBar = 0;
    QPointer<QToolBar> bar;
    std::vector<ToolbarItem> items;
};

// A control found by findCtrl, kept for the next time it is asked for.
struct CtrlLookup {
    int panel = 0;
    int ctrl = 0;
    Ctrl* found = nullptr;
};

struct Runtime {
    QPointer<QApplication> app;
    QPointer<QObject> invoker;  // target of posted calls, lives on the GUI thread
    std::map<int, std::unique_ptr<Panel>> panels;
    std::map<int, std::unique_ptr<MenuBar>> menuBars;
    std::map<int, std::unique_ptr<Toolbar>> toolbars;
    std::map<std::string, UiCallbackEntry> callbacks;  // name: function and default data
    std::map<std::pair<std::string, int>, UiPanelBuilder> builders;
    int nextHandle = 1;
    std::atomic<int> timerSuspend{0};
    int beeps = 0;
    UiCallbackFn mainCallback = nullptr;
    void* mainCallbackData = nullptr;
    std::vector<std::pair<int, bool>> runStack;  // uiRunUserInterface: (code, quit requested)
    std::vector<QEventLoop*> runLoops;
    int activePanel = 0;
    int programCursor = UI_CURSOR_DEFAULT;
    bool programCursorPushed = false;
    UiPopupHook popupHook;
    // long calls: windows that take no input, per nesting level
    std::vector<std::vector<QPointer<QWidget>>> blocked;
    // the last tab the operator clicked while its window took no input (uiTabTakeHeldClick)
    QPointer<QTabBar> heldTabBar;
    int heldTabIndex = -1;
    int longCallDepth = 0;
    // The target of posted calls for other threads, which may post while the run time closes:
    // guarded by postMutex.
    std::mutex postMutex;
    QObject* postTarget = nullptr;
    // The application object keeps referring to its arguments.
    int argc = 0;
    std::vector<std::string> argStore;
    std::vector<char*> argv;
    // The one-instance lock while the application lives: the listening socket and its name.
    int instanceFd = -1;
    QSocketNotifier* instanceNotifier = nullptr;
    std::string instanceName;
    bool instanceEnding = false;
    // The controls found last. The same few are asked for at every frame (its timer, the
    // graph, the tab control) and the tables' nodes lie far apart in memory: a walk down both
    // trees costs a microsecond when a frame's wake-up finds the caches cold. A panel or a
    // control that goes empties it (forgetCtrlLookups), so it never hands out one that went.
    std::array<CtrlLookup, 16> lookups{};
};

Runtime& rt();

Panel* findPanel(int handle);
Ctrl* findCtrl(int panel, int ctrl);
// Whoever removes a panel or a control calls this first: findCtrl keeps the controls it found.
void forgetCtrlLookups();
MenuBar* findMenuBar(int handle);
Toolbar* findToolbar(int handle);
int newHandle();

// Runs a callback, keeping exceptions out of Qt's event handling.
int callSafely(UiCallbackFn fn, int panel, int control, int event, void* data, int d1, int d2);
int dispatchCtrl(int panel, int ctrl, int event, int d1, int d2);
int dispatchPanel(int panel, int event, int d1, int d2);

// Which panel/control a widget belongs to (walking up its parents).
struct Owner {
    int panel = 0;
    int ctrl = 0;
};
Owner ownerOf(const QWidget* widget);
void markPanelWidget(QWidget* widget, int panel);
void markCtrlWidget(QWidget* widget, int panel, int ctrl);

// Creates a control entry for a widget already placed on the canvas (or inside a toolbar).
Ctrl* addCtrl(Panel& panel, int id, int kind, QWidget* widget);
// The id to use: the wanted one (UI_ERR_DUPLICATE when taken) or, for wanted <= 0, a free one.
int pickId(Panel& panel, int wanted);
// Puts a new control widget on the canvas with its label and returns its id.
int placeNewCtrl(Panel& panel, int id, int kind, QWidget* widget, const QString& label, int top,
                 int left, int width, int height);
// Creates the panel for a sheet page widget (tab pages).
Panel* createSheetPanel(int parentPanel, int tabCtrl, QWidget* page);
int discardPanel(int handle);
void discardToolbarsOf(int panel);
void applyCtrlStyle(Ctrl& ctrl);
void placeLabel(Panel& panel, Ctrl& ctrl);

QCursor cursorShape(int cursor, bool* isDefault);
bool isBlockedTarget(QObject* receiver, QEvent* event);
bool isGuiThread();

QString toQ(const char* text);
std::string toStd(const QString& text);
void copyToBuffer(const QString& text, char* buffer, int bufferSize);

}  // namespace vq4ui::detail

// Defined by the panel module (ui_panel.h); the run time discards every panel when it closes.
int uiDiscardAllPanels();
