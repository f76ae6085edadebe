// The command table: registration, look-up, the menu bar, toolbars and keys built from the rows,
// the dimming per page and the right asked again when a command runs.

#include "app/command_table.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <map>
#include <string>

#include "app/frame_pages.h"
#include "app/hmi_panel_util.h"
#include "app/program_parts.h"
#include "app/program_session.h"
#include "library/library.h"
#include "ui/ui.h"

namespace {

// The rows, registered once through the installed program parts; they do not change after.
struct Table {
    // Addresses of rows in the groups' own arrays, not copies. A group therefore has to live as
    // long as the table, and the address is also the row's key in owners.
    std::vector<const CommandRow*> rows;
    bool filled = false;
    std::vector<HmiMenuEntry> menuEntries;  // the menu bar's, made at the first ask
    // The owners bound to a row, the latest last.
    std::map<const CommandRow*, std::vector<void*>> owners;
};

Table& table() {
    static Table t;
    return t;
}

const std::vector<const CommandRow*>& rows() {
    Table& t = table();
    if (!t.filled) {
        // Set before the parts register: a look-up made during registration then gets the rows
        // added so far instead of starting the registration again without end. cmdRegisterRows
        // goes through table(), not rows(), and so does not set this off itself.
        t.filled = true;
        hmiProgramParts().registerCommands();
    }
    return t.rows;
}

bool allowed(const char* action) {
    return hmiLibrary().authority.checkAction(action) == 1;
}

// The reference-contour commands: only for a PSF of a short-range scanner that offers them.
bool refcontAllowed(const char* action) {
    // The tests run left to right and stop at the first that fails. Field indexes 0, 2 and 4 pass,
    // 1 and 3 do not, and -1 fails too because -1 % 2 is -1. The distance limit is exclusive:
    // 32499 passes, 32500 does not.
    return allowed(action) && framePages().protect->activeFieldIndex() % 2 == 0 &&
           session().diag_max_psf_distance < 32500 && hmiLibrary().link.refcontAvailable() == 1;
}

// Teach-in needs a connected scanner of range type 4.
CmdState teachInOffered() {
    if (hmiLibrary().link.isConnect() != 1) return CmdState::NoScanner;
    return hmiLibrary().link.vqType() == 4 ? CmdState::Offered : CmdState::NoTeachIn;
}

// The identifier of the reason in "MENU_MAIN", for the status tip of a dimmed item.
const char* reasonId(CmdState why) {
    switch (why) {
        case CmdState::NoRight:
            return "MENU_DIMMED_RIGHT";
        case CmdState::NoScanner:
            return "MENU_DIMMED_NO_SCANNER";
        case CmdState::NoTeachIn:
            return "MENU_DIMMED_TEACHIN";
        case CmdState::NoRefcont:
            return "MENU_DIMMED_REFCONT";
        case CmdState::NotOnPage:
            return "MENU_DIMMED_PAGE";
        case CmdState::Offered:
        case CmdState::Plainly:
            break;
    }
    return nullptr;
}

std::string menuText(const char* id, bool description = false) {
    const char* text = description ? hmiLibrary().texts.descriptionFromID("MENU_MAIN", id)
                                   : hmiLibrary().texts.textFromID("MENU_MAIN", id);
    return text != nullptr ? text : "";
}

// The pages whose own right offers the row: the right is set there and does not dim it.
std::vector<CmdPage> offeringPages(const CommandRow& row) {
    const std::pair<CmdPage, const CmdRight*> own[] = {{CmdPage::Measure, &row.rights.measure},
                                                       {CmdPage::Config, &row.rights.config},
                                                       {CmdPage::Protect, &row.rights.protect},
                                                       {CmdPage::Diagnosis, &row.rights.diagnosis}};
    std::vector<CmdPage> pages;
    // The rules alone count here, not whether the right is held now: basic Dimmed with Action on
    // the configuration page gives {Config} at every level. The basic rule is not looked at, so a
    // row offered through it alone gives an empty list.
    for (const auto& [page, right] : own)
        if (right->rule != CmdRule::Unset && right->rule != CmdRule::Dimmed) pages.push_back(page);
    return pages;
}

// The pages that offer the row, by the names of the mode menu's items ("Diagnosis page").
std::string pageNames(const CommandRow& row) {
    std::string names;
    for (CmdPage page : offeringPages(row)) {
        const char* id = page == CmdPage::Measure   ? "MENU_MAIN_OPTIONS_MODE_MEASURE"
                         : page == CmdPage::Config  ? "MENU_MAIN_OPTIONS_MODE_CONFIGURA"
                         : page == CmdPage::Protect ? "MENU_MAIN_OPTIONS_MODE_PROTECTED"
                                                    : "MENU_MAIN_OPTIONS_MODE_DIAGNOSIS";
        // Appended in reading order: a literal put before a temporary string makes the
        // library shift the whole text to insert it.
        if (!names.empty()) names.append(" ").append(menuText("MENU_DIMMED_PAGE_OR")).append(" ");
        names += menuText(id, true);
    }
    return names;
}

// The item's description, and for a dimmed item the reason after it.
std::string statusTip(const CommandRow& row, CmdState why) {
    std::string tip = row.text != nullptr ? menuText(row.text, true) : "";
    const char* id = reasonId(why);
    std::string reason = id != nullptr ? menuText(id) : "";
    if (why == CmdState::NotOnPage) {
        const size_t at = reason.find("%1");
        if (at != std::string::npos) reason.replace(at, 2, pageNames(row));
    }
    if (!reason.empty()) tip += (tip.empty() ? "" : ": ") + reason;
    return tip;
}

// Sets just the items in the map; the others keep the dimming and tip they have. Every state but
// Offered dims, and the tip is written for offered items too, so that an old reason does not stay
// behind.
void applyStates(const std::map<int, CmdState>& states) {
    const int bar = uiGetPanelMenuBar(session().panelMain);
    if (bar <= 0) return;
    for (const auto& [item, why] : states) {
        const CommandRow* row = cmdFind(item);
        uiSetMenuBarAttribute(bar, item, UI_ATTR_DIMMED, why == CmdState::Offered ? 0 : 1);
        uiSetMenuBarAttribute(bar, item, UI_ATTR_STATUS_TIP,
                              row != nullptr ? statusTip(*row, why).c_str() : "");
    }
}

bool inMenu(const CommandRow& row) {
    return row.place == CmdPlace::Menu;
}

// The row's state on a page once the program has started, with the reason when it is dimmed.
CmdState stateOn(const CommandRow& row, CmdPage page) {
    // Example: basic Dimmed and config Enabled. On Measure the basic rule gives Plainly,
    // offeringPages gives {Config}, and the state becomes NotOnPage; on Config it is Offered.
    // Other reasons, such as NoRight, pass through unchanged.
    const CmdState state = cmdEvaluate(cmdRightOn(row, page));
    // Dimmed here but offered elsewhere: the page is the reason.
    if (state == CmdState::Plainly && !offeringPages(row).empty()) return CmdState::NotOnPage;
    return state;
}

// Menu states of a page once the program has started; items the rules leave alone are absent.
std::map<int, CmdState> pageStates(CmdPage page) {
    std::map<int, CmdState> states;
    for (const CommandRow* row : rows()) {
        if (!inMenu(*row)) continue;
        // cmdRightOn falls back to the basic right, so Unset here means that neither the page nor
        // the basic right has a rule. cmdEvaluate would call such an item Offered and applyStates
        // would undim it, so it has to be left out.
        if (cmdRightOn(*row, page).rule == CmdRule::Unset) continue;
        states[row->id] = stateOn(*row, page);
    }
    return states;
}

// The hint is also how a button is recognised again: toolbarHints and cmdDimToolbarWhileDefining
// compare it with what insertButton stored, so all of them must take it from here. The identifier
// stands in for a missing description, so a toolbar row needs a text that is not null.
std::string hintOf(const char* text) {
    const char* description = hmiLibrary().texts.descriptionFromID("MENU_MAIN", text);
    return description != nullptr ? description : text;
}

void insertSeparators(int tb, int count) {
    for (int i = 0; i < count; ++i)
        uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, UI_TB_SEPARATOR, 1, "", UI_TB_BIND_NONE, 0,
                            nullptr, nullptr, "");
}

// The button says what its menu item says, the reason included.
void applyButtonState(int tb, int position, const CommandRow& row, CmdPage page, bool starting) {
    const CmdState state = starting ? CmdState::Plainly : stateOn(row, page);
    uiToolbarDimItem(tb, position, state == CmdState::Offered ? 0 : 1);
    uiToolbarSetItemTip(tb, position, statusTip(row, state).c_str());
}

void insertButton(int tb, const CommandRow& row, CmdPage page, bool starting,
                  void (*onLoadError)(int result, const char* name)) {
    const CmdTool& tool = row.tool;
    const std::string hint = hintOf(row.text);
    int binding = UI_TB_BIND_MENU_ITEM;
    int menuItem = row.id;
    UiCallbackFn callback = nullptr;
    // A menu row's button normally runs the menu item. A callback of the tool's own takes its
    // place, and a row outside the menu has no item to bind to, so without such a callback it uses
    // its handler.
    if (tool.callback != nullptr || !inMenu(row)) {
        binding = UI_TB_BIND_CALLBACK;
        menuItem = 0;
        callback = tool.callback != nullptr ? tool.callback : row.handler;
    }
    const int kind = tool.ring ? UI_TB_RING : UI_TB_BUTTON;
    const std::string icon = tool.icon != nullptr && *tool.icon ? hmiResolvePath(tool.icon) : "";
    // Read once, at insertion: rows that need an owner have to be bound before their toolbar is
    // built.
    void* const owner = callback != nullptr ? cmdOwnerOf(row) : nullptr;
    const int result =
        uiToolbarInsertItem(tb, UI_TB_END_OF_LIST, kind, tool.hidden ? 0 : 1, hint.c_str(), binding,
                            menuItem, callback, owner, icon.c_str());
    if (result < 0) {
        if (onLoadError != nullptr) onLoadError(result, tool.loadName);
        return;
    }
    // UI_TB_END_OF_LIST here means the item just inserted, so width and state have to be set
    // before the separators after it or the next button are appended.
    if (tool.ring) uiToolbarSetItemWidth(tb, UI_TB_END_OF_LIST, 160);
    applyButtonState(tb, UI_TB_END_OF_LIST, row, page, starting);
}

// The items a page's toolbar holds, by their hints in order ("" for a gap), as
// cmdBuildToolbar appends them.
std::vector<std::string> toolbarHints(CmdPage page) {
    std::vector<std::string> hints;
    for (const CommandRow* row : cmdToolbarRows(page)) {
        // The same test as in both passes of cmdBuildToolbar; if one differed, the comparison
        // would fail or positions would slip onto other items.
        if (row->tool.present != nullptr && !row->tool.present(cmdOwnerOf(*row))) continue;
        // One gap before and two after give "", the hint, "", "". The counts must not be negative:
        // as size_t a -1 would ask for a huge number of entries.
        hints.insert(hints.end(), static_cast<size_t>(row->tool.separatorsBefore), "");
        hints.push_back(hintOf(row->text));
        hints.insert(hints.end(), static_cast<size_t>(row->tool.separatorsAfter), "");
    }
    return hints;
}

std::vector<std::string> itemHints(int tb) {
    int count = 0;
    if (uiToolbarGetNumItems(tb, &count) != UI_OK) return {};
    std::vector<std::string> hints;
    for (int position = 1; position <= count; ++position) {
        std::string hint;
        uiToolbarGetItemHint(tb, position, &hint);
        hints.push_back(hint);
    }
    return hints;
}

unsigned pageBit(CmdPage page) {
    switch (page) {
        case CmdPage::Measure:
            return kOnMeasure;
        case CmdPage::Config:
            return kOnConfig;
        case CmdPage::Protect:
            return kOnProtect;
        case CmdPage::Diagnosis:
            return kOnDiagnosis;
        case CmdPage::None:
            break;
    }
    return 0;
}

int buildMenu(int bar, int menu) {
    // Depth first: a menu is made before its entries, because they name its id as the menu they go
    // into. The first negative result ends all levels and reaches the caller of cmdBuildMenuBar;
    // what was built until then stays.
    for (const CommandRow* row : cmdMenuChildren(menu)) {
        const int r = row->isMenu ? uiNewMenu(bar, menu, row->id, row->text)
                                  : uiNewMenuItem(bar, menu, row->id, row->text, row->handler,
                                                  cmdOwnerOf(*row));
        if (r < 0) return r;
        if (row->separatorAfter) uiNewMenuSeparator(bar, menu);
        if (row->isMenu) {
            if (const int sub = buildMenu(bar, row->id); sub < 0) return sub;
        }
    }
    return 0;
}

void appendMenu(std::vector<const CommandRow*>& out, int menu) {
    for (const CommandRow* row : cmdMenuChildren(menu)) {
        out.push_back(row);
        if (row->isMenu) appendMenu(out, row->id);
    }
}

}  // namespace

void cmdRegisterRows(std::span<const CommandRow> group) {
    Table& t = table();
    for (const CommandRow& row : group) t.rows.push_back(&row);
}

void cmdBindRows(std::span<const CommandRow> group, void* owner) {
    Table& t = table();
    for (const CommandRow& row : group) t.owners[&row].push_back(owner);
}

void cmdUnbindRows(std::span<const CommandRow> group, void* owner) {
    Table& t = table();
    for (const CommandRow& row : group) {
        const auto it = t.owners.find(&row);
        if (it == t.owners.end()) continue;
        std::vector<void*>& bound = it->second;
        // Searched from the back so that the latest binding goes. With {A, B, A} and A, at is the
        // last element, at.base() would point past it, and std::next(at).base() points at it; {A,
        // B} is left and B is the owner. An owner that is not bound changes nothing.
        if (const auto at = std::find(bound.rbegin(), bound.rend(), owner); at != bound.rend())
            bound.erase(std::next(at).base());
        // cmdOwnerOf calls back() without a test for emptiness, so an empty list must not stay in
        // the map. The reference bound dangles after this erase.
        if (bound.empty()) t.owners.erase(it);
    }
}

void* cmdOwnerOf(const CommandRow& row) {
    const Table& t = table();
    const auto it = t.owners.find(&row);
    return it == t.owners.end() ? nullptr : it->second.back();
}

const std::vector<const CommandRow*>& cmdRows() {
    return rows();
}

const CommandRow* cmdFind(int id) {
    for (const CommandRow* row : rows())
        if (row->id == id) return row;
    return nullptr;
}

std::vector<const CommandRow*> cmdMenuChildren(int menu) {
    std::vector<const CommandRow*> children;
    // The id test keeps a row out of its own children. A menu row with id 0 and the default parent
    // 0 would otherwise make buildMenu and appendMenu call themselves without end.
    for (const CommandRow* row : rows())
        if (inMenu(*row) && row->parent == menu && row->id != menu) children.push_back(row);
    std::stable_sort(children.begin(), children.end(),
                     [](const CommandRow* a, const CommandRow* b) { return a->order < b->order; });
    return children;
}

std::vector<const CommandRow*> cmdMenuRows() {
    std::vector<const CommandRow*> out;
    appendMenu(out, 0);
    return out;
}

std::vector<const CommandRow*> cmdToolbarRows(CmdPage page) {
    std::vector<const CommandRow*> out;
    for (const CommandRow* row : rows())
        if ((row->tool.pages & pageBit(page)) != 0) out.push_back(row);
    std::stable_sort(out.begin(), out.end(), [](const CommandRow* a, const CommandRow* b) {
        return a->tool.order < b->tool.order;
    });
    return out;
}

CmdPage cmdPageOf(int tabPanel) {
    // Tested first, or a page handle that is still 0 would match a tab panel of 0.
    if (tabPanel == 0) return CmdPage::None;
    const ProgramSession& s = session();
    if (tabPanel == s.handleMeasure) return CmdPage::Measure;
    if (tabPanel == s.handleConfig) return CmdPage::Config;
    if (tabPanel == s.handleProtect) return CmdPage::Protect;
    if (tabPanel == s.handleDiagnosis) return CmdPage::Diagnosis;
    return CmdPage::None;
}

const CmdRight& cmdRightOn(const CommandRow& row, CmdPage page) {
    const CmdRight* own = nullptr;
    switch (page) {
        case CmdPage::Measure:
            own = &row.rights.measure;
            break;
        case CmdPage::Config:
            own = &row.rights.config;
            break;
        case CmdPage::Protect:
            own = &row.rights.protect;
            break;
        case CmdPage::Diagnosis:
            own = &row.rights.diagnosis;
            break;
        case CmdPage::None:
            break;
    }
    // A page's rule replaces the basic one whole, action and level included; nothing is merged.
    // The reference points into the row and is good as long as the row is.
    return own != nullptr && own->rule != CmdRule::Unset ? *own : row.rights.basic;
}

CmdState cmdEvaluate(const CmdRight& r) {
    const auto right = [&] { return allowed(r.action) ? CmdState::Offered : CmdState::NoRight; };
    switch (r.rule) {
        case CmdRule::Unset:
        case CmdRule::Enabled:
            return CmdState::Offered;
        case CmdRule::Dimmed:
            return CmdState::Plainly;
        case CmdRule::Action:
            return right();
        case CmdRule::Level:
            return hmiLibrary().authority.currentLevel() >= r.level ? CmdState::Offered
                                                                    : CmdState::NoRight;
        case CmdRule::TeachIn:
            return hmiLibrary().link.vqType() == 4 ? CmdState::Offered : teachInOffered();
        case CmdRule::TeachInRight:
            // The scanner comes before the right: with both missing, the tip names the scanner.
            if (hmiLibrary().link.vqType() != 4) return teachInOffered();
            return right();
        case CmdRule::Refcont:
            // Asked apart from refcontAllowed, which tests the action as well but cannot tell
            // which of its conditions failed. This way a missing right reads NoRight and the rest
            // NoRefcont.
            if (!allowed(r.action)) return CmdState::NoRight;
            return refcontAllowed(r.action) ? CmdState::Offered : CmdState::NoRefcont;
    }
    return CmdState::Plainly;
}

int cmdBuildMenuBar(int panel) {
    const int bar = uiNewMenuBar(panel);
    if (bar < 0) return bar;
    uiSetMenuBarMnemonics(bar, 1);
    if (const int r = buildMenu(bar, 0); r < 0) return r;
    for (const CommandRow* row : rows())
        if (inMenu(*row) && row->shortcut != nullptr)
            uiSetMenuItemShortcut(bar, row->id, row->shortcut);
    return 0;
}

void cmdAddWindowKeys(int panel) {
    QWidget* window = uiGetPanelWidget(panel);
    if (window == nullptr) return;
    for (const CommandRow* row : rows()) {
        if (row->place != CmdPlace::Key || row->shortcut == nullptr) continue;
        for (const QKeySequence& keys :
             QKeySequence::listFromString(QString::fromLatin1(row->shortcut))) {
            // The window owns the shortcut and deletes it with itself. A second call for the same
            // window would add the same keys again, and Qt reports such doubles as ambiguous
            // instead of activated, so a window gets one call.
            auto* shortcut = new QShortcut(keys, window);
            shortcut->setContext(Qt::WindowShortcut);
            const CommandRow* r = row;
            void* const owner = cmdOwnerOf(*row);
            // The handler gets the event of a committed control, with the owner as it was when the
            // keys were added; a later bind does not reach it.
            QObject::connect(shortcut, &QShortcut::activated, window, [r, panel, owner] {
                r->handler(panel, r->id, UI_EVENT_COMMIT, owner, 0, 0);
            });
        }
    }
}

void cmdInstallPopup(int panel, int panelNumber) {
    for (const CommandRow* row : rows()) {
        if (row->place != CmdPlace::Popup || row->parent != panelNumber) continue;
        if (row->order == 0)
            uiInstallPanelCallback(panel, row->handler, cmdOwnerOf(*row));
        else
            uiInstallCtrlCallback(panel, row->order, row->handler, cmdOwnerOf(*row));
    }
}

bool cmdToolbarHolds(int tb, CmdPage page) {
    const std::vector<std::string> hints = itemHints(tb);
    // An empty toolbar never counts as held, so a new or unreadable one goes to the appending
    // branch of cmdBuildToolbar.
    return !hints.empty() && hints == toolbarHints(page);
}

void cmdBuildToolbar(int tb, CmdPage page, bool starting,
                     void (*onLoadError)(int result, const char* name)) {
    if (cmdToolbarHolds(tb, page)) {
        // Brought up to date where it stands: the button under a resting mouse keeps its tip.
        int position = 1;
        for (const CommandRow* row : cmdToolbarRows(page)) {
            if (row->tool.present != nullptr && !row->tool.present(cmdOwnerOf(*row))) continue;
            // position walks over the gaps as they were inserted. With one gap before and one
            // after the first button, that button is at 2 and position moves on to 2 + 1 + 1 = 4,
            // the place of a second button without a gap before it.
            position += row->tool.separatorsBefore;
            applyButtonState(tb, position, *row, page, starting);
            int shown = 0;
            uiToolbarGetItemAttribute(tb, position, UI_ATTR_VISIBLE, &shown);
            if (row->tool.hidden && shown != 0) uiToolbarShowItem(tb, position, 0);
            position += 1 + row->tool.separatorsAfter;
        }
        return;
    }
    // Nothing is cleared first: on a toolbar with other contents the buttons go after them, so the
    // caller has to empty it beforehand.
    for (const CommandRow* row : cmdToolbarRows(page)) {
        if (row->tool.present != nullptr && !row->tool.present(cmdOwnerOf(*row))) continue;
        insertSeparators(tb, row->tool.separatorsBefore);
        insertButton(tb, *row, page, starting, onLoadError);
        insertSeparators(tb, row->tool.separatorsAfter);
    }
}

void cmdApplyPageMenu(CmdPage page) {
    applyStates(pageStates(page));
}

void cmdApplyStartMenu() {
    std::map<int, CmdState> states;
    for (const CommandRow* row : cmdMenuChildren(0)) states[row->id] = CmdState::Plainly;
    applyStates(states);
}

void cmdApplyDefiningMenu() {
    std::map<int, CmdState> states;
    for (const CommandRow* row : rows()) {
        if (!inMenu(*row)) continue;
        // Open clears the dimming without asking a right. cmdApplyPageMenu later passes over rows
        // whose rule is Unset, so it does not undo either setting for them.
        if (row->defining == CmdDefining::Open) states[row->id] = CmdState::Offered;
        if (row->defining == CmdDefining::Dimmed) states[row->id] = CmdState::Plainly;
    }
    applyStates(states);
}

void cmdDimToolbarWhileDefining(int tb) {
    if (tb <= 0) return;
    for (const CommandRow* row : rows()) {
        if (row->defining != CmdDefining::Dimmed || row->tool.pages == 0) continue;
        int position = -1;
        // Found by hint, since gaps, absent buttons and other pages move the positions. A row
        // whose button is not on this toolbar is passed over.
        if (uiToolbarGetIndexFromDescription(tb, hintOf(row->text).c_str(), &position) == UI_OK &&
            position > 0) {
            uiToolbarDimItem(tb, position, 1);
            uiToolbarSetItemTip(tb, position, statusTip(*row, CmdState::Plainly).c_str());
        }
    }
}

int cmdMenuItemOffered(int id, CmdPage page) {
    // The item and every menu that holds it must be open.
    for (const CommandRow* row = cmdFind(id); row != nullptr && inMenu(*row);) {
        const CmdRight& right = cmdRightOn(*row, page);
        // Unset passes, as in pageStates, where such an item is left alone. One refusing menu is
        // enough for 0, even when the item itself is offered.
        if (right.rule != CmdRule::Unset && cmdEvaluate(right) != CmdState::Offered) return 0;
        if (row->parent == 0) break;
        row = cmdFind(row->parent);
    }
    // Also reached at once for an id that has no row or a row outside the menu.
    return 1;
}

bool cmdDimmedWhileDefining(int id) {
    const CommandRow* row = cmdFind(id);
    return row != nullptr && row->defining == CmdDefining::Dimmed;
}

const HmiMenuEntry* hmiMainMenuEntries(int* count) {
    std::vector<HmiMenuEntry>& entries = table().menuEntries;
    // Filled once and kept, so the returned pointer stays good between calls, and rows registered
    // after the filling do not appear. While there are no menu rows the list stays empty and
    // data() may be null, so callers have to go by the count.
    if (entries.empty())
        for (const CommandRow* row : cmdMenuRows())
            entries.push_back({row->id, row->text, row->isMenu, row->parent,
                               row->isMenu ? nullptr : row->handler});
    if (count != nullptr) *count = static_cast<int>(entries.size());
    return entries.data();
}

const char* hmiMenuName(int id) {
    const CommandRow* row = cmdFind(id);
    return row != nullptr ? row->text : nullptr;
}
