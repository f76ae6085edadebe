#pragma once
// The command table: every menu item, toolbar button, popup entry and key of the operator
// program is one row: its id, its language identifier, where it is offered, its shortcut, the
// right it needs and its handler. The right of a row is the one rule that dims the item and its
// button and that the handler asks again when the command runs, so the two cannot disagree.
// Each page keeps its rows beside their handlers (pages/<page>/<page>_commands.cpp); the frame
// keeps its own in app/app_commands.cpp.

#include <span>
#include <vector>

#include "ui/ui_defs.h"

// How a right decides whether a command is offered.
enum class CmdRule {
    Unset,  // basic: the menus leave the item alone; a page: the basic rule holds
    Enabled,
    Dimmed,
    Action,        // offered when the level allows the action
    Level,         // offered from the authority level `level` on
    TeachIn,       // offered for a scanner of range type 4
    TeachInRight,  // the same, and the action is allowed
    Refcont,       // the action, a PSF as active field, short range and reference contours
};

struct CmdRight {
    CmdRule rule = CmdRule::Unset;
    const char* action = nullptr;
    int level = 0;
};

// The right once the program has started: on every page (basic) and where a tab page asks
// otherwise (an item dimmed on one page needs an action on another).
struct CmdRights {
    CmdRight basic{};
    CmdRight measure{};
    CmdRight config{};
    CmdRight protect{};
    CmdRight diagnosis{};
};

// The tab pages; None stands for the basic menu before any page.
enum class CmdPage { None, Measure, Config, Protect, Diagnosis };

// Pages as a set, for the toolbars that carry a button.
enum CmdPageSet : unsigned {
    kOnMeasure = 1u,
    kOnConfig = 2u,
    kOnProtect = 4u,
    kOnDiagnosis = 8u,
    kOnEveryPage = 15u,
};

enum class CmdPlace {
    Menu,     // an item or a menu of the menu bar (its toolbar button, if any, runs the item)
    Toolbar,  // a toolbar button of its own
    Popup,    // a control of a popup panel
    Key,      // a key pressed on the main panel, or a shortcut of the window
};

// What an area definition does to the item: the menus that stay open, the commands dimmed.
enum class CmdDefining { Untouched, Open, Dimmed };

// A toolbar button of the row.
struct CmdTool {
    unsigned pages = 0;              // the toolbars that carry it (CmdPageSet); 0: none
    int order = 0;                   // place on those toolbars
    const char* icon = nullptr;      // relative to the program's directory
    const char* loadName = nullptr;  // named when the button cannot be loaded
    int separatorsBefore = 0;
    int separatorsAfter = 0;
    bool ring = false;                // a ring control instead of a button
    UiCallbackFn callback = nullptr;  // bound to this instead of the row's menu item
    bool hidden = false;              // inserted hidden, shown while it applies
    // Inserted only when this answers true; it runs with the row's owner (cmdOwnerOf), as the
    // handler does.
    bool (*present)(void* owner) = nullptr;
};

// Key rows reached by every key.
inline constexpr int kCmdEveryKey = -1;

struct CommandRow {
    int id;
    // Identifier in section "MENU_MAIN": the menu text; its description is the status tip and
    // the toolbar hint. The mnemonic is the text's mark or the first free letter of it.
    const char* text = nullptr;
    CmdPlace place = CmdPlace::Menu;
    int parent = 0;  // Menu: the menu holding it (0: the bar); Popup: the panel number
    int order = 0;   // Menu: place among its siblings; Popup: control id (0: the panel);
                     // Key: turn among the rows a key reaches
    bool isMenu = false;
    bool separatorAfter = false;
    // Menu item: its key sequence; Key: the window's key sequences, "; " between them.
    const char* shortcut = nullptr;
    int key = 0;  // Key: the key code on the main panel, kCmdEveryKey, or 0 (shortcut only)
    CmdRights rights{};
    CmdDefining defining = CmdDefining::Untouched;
    CmdTool tool{};
    UiCallbackFn handler = nullptr;
};

// Short forms for the rows.
constexpr CmdRight cmdEnabled() {
    return {CmdRule::Enabled};
}
constexpr CmdRight cmdDimmed() {
    return {CmdRule::Dimmed};
}
constexpr CmdRight cmdAction(const char* action) {
    return {CmdRule::Action, action};
}

// ---- the table ---------------------------------------------------------------------------------

// Adds a group of rows (kept by the caller for the run time).
void cmdRegisterRows(std::span<const CommandRow> rows);
// The rows' handlers run with owner as their callback data, until it is unbound again: a page
// binds its rows to itself for its pass, so they cannot run without it. The owner bound before
// comes back when the later one goes.
void cmdBindRows(std::span<const CommandRow> rows, void* owner);
void cmdUnbindRows(std::span<const CommandRow> rows, void* owner);
// The callback data of the row's handler: its owner, null while it has none (the frame's rows).
void* cmdOwnerOf(const CommandRow& row);

template <class>
struct CmdPageOfHandler;
template <class Page>
struct CmdPageOfHandler<int (Page::*)(int, int, int, void*, int, int)> {
    using type = Page;
};
// A bound row's handler: runs the page's member function on the page the rows were bound to,
// which the table hands it as callback data. Without it (a row run past the table) nothing
// happens. A callback bound by name whose data is the page as the frame knows it names that
// interface as As.
template <auto handler, class As = typename CmdPageOfHandler<decltype(handler)>::type>
int cmdOnPage(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2) {
    using Page = typename CmdPageOfHandler<decltype(handler)>::type;
    auto* page = static_cast<Page*>(static_cast<As*>(callbackData));
    return page != nullptr
               ? (page->*handler)(panel, control, event, callbackData, eventData1, eventData2)
               : 0;
}
// Every row, in the order the groups were registered.
const std::vector<const CommandRow*>& cmdRows();
const CommandRow* cmdFind(int id);
// The menu bar's rows, each menu followed by its entries in their order.
std::vector<const CommandRow*> cmdMenuRows();
// The rows of a menu in their order (0: the menus of the bar).
std::vector<const CommandRow*> cmdMenuChildren(int menu);
// The rows whose buttons a page's toolbar carries, in their order.
std::vector<const CommandRow*> cmdToolbarRows(CmdPage page);

CmdPage cmdPageOf(int tabPanel);
// The right of the row on the page (the page's own, else the basic one).
const CmdRight& cmdRightOn(const CommandRow& row, CmdPage page);

// Why a command is not offered; Offered when it is. NotOnPage: dimmed here, offered on another
// page.
enum class CmdState { Offered, Plainly, NoRight, NoScanner, NoTeachIn, NoRefcont, NotOnPage };
CmdState cmdEvaluate(const CmdRight& right);

// ---- building ----------------------------------------------------------------------------------

// Builds the menu bar of the panel from the rows: menus, items, separators, shortcuts and
// mnemonics; 0 or negative.
int cmdBuildMenuBar(int panel);
// The window's key sequences of the key rows.
void cmdAddWindowKeys(int panel);
// Installs the handlers of the popup rows of panel number `panelNumber` on the loaded panel.
void cmdInstallPopup(int panel, int panelNumber);
// Appends the buttons of the page's toolbar with their rights applied (all dimmed while the
// program starts); a toolbar that holds them already gets the rights applied again, its buttons
// kept. onLoadError reports an item that could not be inserted (its result and its name).
void cmdBuildToolbar(int toolbar, CmdPage page, bool starting,
                     void (*onLoadError)(int result, const char* name));
// Whether the toolbar holds exactly the buttons and gaps of the page's toolbar.
bool cmdToolbarHolds(int toolbar, CmdPage page);

// ---- dimming -----------------------------------------------------------------------------------

// The menus once the program has started, for the page.
void cmdApplyPageMenu(CmdPage page);
// While the program starts: only the menus of the bar, dimmed.
void cmdApplyStartMenu();
// While an area is defined.
void cmdApplyDefiningMenu();
void cmdDimToolbarWhileDefining(int toolbar);
// 1 when the menu item, and every menu that holds it, is offered on the page.
int cmdMenuItemOffered(int id, CmdPage page);
bool cmdDimmedWhileDefining(int id);

// ---- running -----------------------------------------------------------------------------------

// One entry of the menu bar: its id, its language identifier, whether it is a menu (title)
// and the menu that holds it (0 for the menus of the bar).
struct HmiMenuEntry {
    int id;
    const char* name;
    bool isMenu;
    int parent;
    int (*callback)(int, int, int, void*, int, int);  // nullptr for menus
};

// The menu bar in its order (separators are not listed), from the rows of the command table.
// Count in *count.
const HmiMenuEntry* hmiMainMenuEntries(int* count);
// The language identifier of a menu id, nullptr when unknown.
const char* hmiMenuName(int id);
