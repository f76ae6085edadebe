// Menu bars of the panel layer: one QAction per menu item id.

#include "ui/ui_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QVariant>
#include <algorithm>
#include <set>
#include <vector>

#include "ui/ui_internal.h"
#include "ui/ui_panel.h"
#include "ui/ui_runtime.h"

using namespace vq4ui::detail;

namespace {

// Menu bars live as MenuBar records in the run time's table, found by integer handle, and a record
// maps the program's item ids to entries that pair an id with its Qt action and, for a menu, its
// QMenu. The program's calls look up the bar or the entry and answer with an error code when it is
// missing. A click goes from the action's triggered signal to runItem, which finds the entry again
// and runs its callback. Texts pass through setGivenText, which keeps the given text on the action
// and lets applyMnemonics work out the shown one from it.
MenuEntry* findEntry(int menuBar, int id, MenuBar** bar = nullptr) {
    MenuBar* mb = findMenuBar(menuBar);
    if (bar != nullptr) *bar = mb;
    if (mb == nullptr) return nullptr;
    auto it = mb->entries.find(id);
    return it == mb->entries.end() ? nullptr : &it->second;
}

// Finds the entry again by handle and id instead of holding a pointer, so a callback installed
// after the item was made is the one that runs, and an item discarded in the meantime does
// nothing.
void runItem(int menuBar, int id) {
    MenuBar* mb = nullptr;
    MenuEntry* e = findEntry(menuBar, id, &mb);
    if (e == nullptr) return;
    callSafely(e->callback, mb->panel, id, UI_EVENT_COMMIT, e->callbackData, menuBar, 0);
}

// The text as the program gave it; the shown text may carry a mnemonic mark besides.
constexpr const char* kGivenText = "vq4GivenText";
// Kept as a property of the QMenuBar. A bar that never had it set reads as false, so mnemonics
// start switched off.
constexpr const char* kMnemonics = "vq4Mnemonics";

// An empty text that was stored still counts as given; only an action without the property falls
// back to its shown text.
QString givenText(const QAction* action) {
    const QVariant v = action->property(kGivenText);
    return v.isValid() ? v.toString() : action->text();
}

// Position of the letter a text marks itself ("&File": 1), -1 when it has no mark.
int ownMark(const QString& text) {
    // The bound leaves out a lone "&" at the end, which marks nothing. In "A&&B&C" the pair at 1
    // and 2 is skipped, the "&" at 4 marks the C, and the result is 5.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return i + 1;
        ++i;  // "&&" is a plain ampersand
    }
    return -1;
}

// A menu takes its text through the QMenu title, an item through its action. When Qt has already
// destroyed the objects, nothing happens.
void showText(MenuEntry& e, const QString& text) {
    if (e.isMenu && !e.menu.isNull())
        e.menu->setTitle(text);
    else if (!e.action.isNull())
        e.action->setText(text);
}

// Gives each sibling under parentMenu its own Alt+letter: marks of the texts first, then the
// first free letter or digit in the order the operator sees them.
void applyMnemonics(MenuBar& mb, int parentMenu) {
    if (mb.bar.isNull() || !mb.bar->property(kMnemonics).toBool()) return;
    std::vector<MenuEntry*> siblings;
    for (auto& [id, entry] : mb.entries)
        if (entry.parentMenu == parentMenu && !entry.action.isNull() && id != parentMenu)
            siblings.push_back(&entry);
    // Titles with parent 0 sit on the bar itself, other groups inside their parent's QMenu. If
    // that menu is gone, the texts stay as they are.
    QWidget* container = mb.bar.data();
    if (parentMenu != 0) {
        auto it = mb.entries.find(parentMenu);
        if (it == mb.entries.end() || it->second.menu.isNull()) return;
        container = it->second.menu.data();
    }
    // The entries come out of the table in its own order, which need not be the order on screen,
    // so they are sorted by their place among the container's actions. Separators are in that list
    // too, but do not change the relative order.
    const QList<QAction*> order = container->actions();
    std::sort(siblings.begin(), siblings.end(), [&order](MenuEntry* a, MenuEntry* b) {
        return order.indexOf(a->action.data()) < order.indexOf(b->action.data());
    });
    // Marks the texts bring are reserved before any letter is dealt out, in lower case so that E
    // and e count as one. With "Exit" followed by "&Edit", e is taken first and "Exit" becomes
    // "E&xit".
    std::set<QChar> used;
    for (MenuEntry* e : siblings) {
        const QString text = givenText(e->action.data());
        if (const int mark = ownMark(text); mark >= 0) used.insert(text[mark].toLower());
    }
    for (MenuEntry* e : siblings) {
        const QString text = givenText(e->action.data());
        // A text in the notation of marks keeps it as it stands.
        if (text.contains('&')) {
            showText(*e, text);
            continue;
        }
        QString shown = text;
        // Takes the first letter or digit still free: after "&Open", a sibling "Options" finds o
        // used and is shown as "O&ptions". When all its characters are taken, the text is shown
        // without a mark.
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            if (!c.isLetterOrNumber() || used.count(c) != 0) continue;
            used.insert(c);
            shown.insert(i, '&');
            break;
        }
        showText(*e, shown);
    }
}

// Keeps the given text and shows it, with a mark where the menu bar wants mnemonics.
void setGivenText(MenuBar& mb, MenuEntry& e, const QString& text) {
    // The action carries the given text, so without it there is nowhere to keep one.
    if (e.action.isNull()) return;
    // Must be stored before applyMnemonics runs, because that reads the text back from the action.
    e.action->setProperty(kGivenText, text);
    if (mb.bar.isNull() || !mb.bar->property(kMnemonics).toBool()) {
        showText(e, text);
        return;
    }
    // The whole sibling group is dealt again, since the new text may claim a letter another
    // sibling holds or set one free.
    applyMnemonics(mb, e.parentMenu);
}

// Removes the records of an entry and of everything below it, children first. It touches no Qt
// object; the caller deletes the QMenu. The recursion ends because an entry is only ever created
// under a menu that already exists, so there are no cycles.
void eraseEntry(MenuBar& mb, int id) {
    // The child ids are collected first, as the recursion erases from the table this loop walks
    // over.
    std::vector<int> children;
    for (const auto& [childId, entry] : mb.entries)
        if (entry.parentMenu == id && childId != id) children.push_back(childId);
    for (int child : children) eraseEntry(mb, child);
    mb.entries.erase(id);
}

}  // namespace

int uiNewMenuBar(int panel) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    auto* mw = qobject_cast<QMainWindow*>(p->window.data());
    if (mw == nullptr) return UI_ERR_ARGUMENT;  // only top-level panels carry a menu bar
    if (p->menuBar != 0) return UI_ERR_DUPLICATE;
    // The panel keeps its client size; the window grows by the menu bar.
    int width = 0;
    int height = 0;
    uiGetPanelAttribute(panel, UI_ATTR_WIDTH, &width);
    uiGetPanelAttribute(panel, UI_ATTR_HEIGHT, &height);
    auto bar = std::make_unique<MenuBar>();
    bar->handle = newHandle();
    bar->panel = panel;
    // QMainWindow creates its menu bar on the first request and owns it; the record only refers to
    // it.
    bar->bar = mw->menuBar();
    // Keeps the bar inside the window on platforms that would otherwise move it to a bar of the
    // desktop, so that its height can be counted as part of the window.
    bar->bar->setNativeMenuBar(false);
    const int handle = bar->handle;
    rt().menuBars[handle] = std::move(bar);
    p->menuBar = handle;
    // The size setter takes height before width.
    uiSetPanelSize(panel, height, width);
    return handle;
}

int uiDiscardMenuBar(int menuBar) {
    UI_GUARD();
    MenuBar* mb = findMenuBar(menuBar);
    if (mb == nullptr) return UI_ERR_MENU;
    if (Panel* p = findPanel(mb->panel)) {
        // Cleared so that the panel reports no menu bar and can be given a new one.
        p->menuBar = 0;
        if (auto* mw = qobject_cast<QMainWindow*>(p->window.data())) {
            // The client size is read while the bar still takes its space and is restored once the
            // bar is gone, so the window shrinks and the client area does not.
            int width = 0;
            int height = 0;
            uiGetPanelAttribute(p->handle, UI_ATTR_WIDTH, &width);
            uiGetPanelAttribute(p->handle, UI_ATTR_HEIGHT, &height);
            QMenuBar* bar = mw->menuBar();
            mw->setMenuBar(nullptr);
            // Deleted later, because the call may come from the callback of one of the bar's own
            // items, whose signal is still being delivered.
            bar->deleteLater();
            uiSetPanelSize(p->handle, height, width);
        }
    }
    rt().menuBars.erase(menuBar);
    return UI_OK;
}

int uiGetPanelMenuBar(int panel) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    return p->menuBar;
}

int uiNewMenu(int menuBar, int parentMenu, int id, const char* name) {
    UI_GUARD();
    MenuBar* mb = findMenuBar(menuBar);
    if (mb == nullptr) return UI_ERR_MENU;
    if (id <= 0) return UI_ERR_ARGUMENT;
    if (mb->entries.count(id) != 0) return UI_ERR_DUPLICATE;
    QMenu* menu = nullptr;
    if (parentMenu == 0) {
        // The first title gives the bar its height; the panel keeps its client size.
        int width = 0;
        int height = 0;
        uiGetPanelAttribute(mb->panel, UI_ATTR_WIDTH, &width);
        uiGetPanelAttribute(mb->panel, UI_ATTR_HEIGHT, &height);
        menu = mb->bar->addMenu(toQ(name));
        uiSetPanelSize(mb->panel, height, width);
    } else {
        // The parent must be a menu; the id of a plain item is refused like an unknown one.
        MenuEntry* parent = findEntry(menuBar, parentMenu);
        if (parent == nullptr || !parent->isMenu) return UI_ERR_MENU;
        menu = parent->menu->addMenu(toQ(name));
    }
    MenuEntry e;
    e.id = id;
    e.parentMenu = parentMenu;
    e.isMenu = true;
    e.menu = menu;
    // The title action stands for the menu, so dimming and hiding work on e.action for menus and
    // items alike.
    e.action = menu->menuAction();
    // The entry goes into the table before its text is set, because applyMnemonics finds the
    // siblings there and would otherwise miss the new one.
    mb->entries[id] = e;
    setGivenText(*mb, mb->entries[id], toQ(name));
    return id;
}

int uiNewMenuItem(int menuBar, int menu, int id, const char* name, UiCallbackFn callback,
                  void* callbackData) {
    UI_GUARD();
    MenuBar* mb = findMenuBar(menuBar);
    if (mb == nullptr) return UI_ERR_MENU;
    if (id <= 0) return UI_ERR_ARGUMENT;
    if (mb->entries.count(id) != 0) return UI_ERR_DUPLICATE;
    MenuEntry* parent = findEntry(menuBar, menu);
    if (parent == nullptr || !parent->isMenu) return UI_ERR_MENU;
    QAction* action = parent->menu->addAction(toQ(name));
    // Only the handle and the id are captured, so the lambda holds no pointer into the table. With
    // the action as context, the connection ends when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action, [menuBar, id](bool checked) {
        // The program sets check marks itself; undo Qt's own toggle before the callback runs.
        MenuEntry* e = findEntry(menuBar, id);
        if (e != nullptr && !e->action.isNull() && e->action->isCheckable()) {
            // The signal brings the state after Qt's toggle: a checked item arrives with false and
            // is set back to true. The blocker keeps this step back from being signalled as
            // another change.
            const QSignalBlocker block(e->action.data());
            e->action->setChecked(!checked);
        }
        runItem(menuBar, id);
    });
    MenuEntry e;
    e.id = id;
    e.parentMenu = menu;
    e.action = action;
    e.callback = callback;
    e.callbackData = callbackData;
    mb->entries[id] = e;
    setGivenText(*mb, mb->entries[id], toQ(name));
    return id;
}

int uiNewMenuItemByName(int menuBar, int menu, int id, const char* name, const char* callbackName,
                        void* callbackData) {
    UI_GUARD();
    // The name is resolved now, not at the click, so the callback must be registered beforehand;
    // an unknown name creates no item.
    const UiCallbackFn fn = uiFindCallback(callbackName);
    if (fn == nullptr) return UI_ERR_CALLBACK;
    return uiNewMenuItem(menuBar, menu, id, name, fn, uiCallbackDataOf(callbackName, callbackData));
}

// A separator gets no id and no entry, so it cannot be addressed later and goes away together with
// its menu.
int uiNewMenuSeparator(int menuBar, int menu) {
    UI_GUARD();
    MenuEntry* parent = findEntry(menuBar, menu);
    if (parent == nullptr || !parent->isMenu) return UI_ERR_MENU;
    parent->menu->addSeparator();
    return UI_OK;
}

int uiDiscardMenuItem(int menuBar, int id) {
    UI_GUARD();
    MenuBar* mb = nullptr;
    MenuEntry* e = findEntry(menuBar, id, &mb);
    if (e == nullptr) return UI_ERR_MENU;
    if (e->isMenu) {
        // Fetched before eraseEntry, which destroys the entry that e points to.
        QMenu* menu = e->menu.data();
        eraseEntry(*mb, id);
        if (menu != nullptr) {
            // The title leaves the bar or the parent menu at once, while the QMenu itself is
            // deleted later, since an item's callback may be what discards it.
            if (QWidget* owner = menu->parentWidget()) owner->removeAction(menu->menuAction());
            menu->deleteLater();
        }
    } else {
        QAction* action = e->action.data();
        mb->entries.erase(id);
        if (action != nullptr) {
            // An action can be shown by several widgets at once, for example after it was fetched
            // with uiGetMenuAction, so it is taken out of each of them.
            for (QObject* o : action->associatedObjects())
                if (o->isWidgetType()) static_cast<QWidget*>(o)->removeAction(action);
            action->deleteLater();
        }
    }
    return UI_OK;
}

int uiInstallMenuCallback(int menuBar, int id, UiCallbackFn callback, void* callbackData) {
    UI_GUARD();
    MenuEntry* e = findEntry(menuBar, id);
    if (e == nullptr || e->isMenu) return UI_ERR_MENU;
    e->callback = callback;
    e->callbackData = callbackData;
    return UI_OK;
}

int uiGetMenuCallback(int menuBar, int id, UiCallbackFn* callback, void** callbackData) {
    UI_GUARD();
    MenuEntry* e = findEntry(menuBar, id);
    if (e == nullptr || e->isMenu) return UI_ERR_MENU;
    if (callback != nullptr) *callback = e->callback;
    if (callbackData != nullptr) *callbackData = e->callbackData;
    return UI_OK;
}

int uiSetMenuBarAttribute(int menuBar, int id, int attribute, int value) {
    UI_GUARD();
    MenuEntry* e = findEntry(menuBar, id);
    if (e == nullptr || e->action.isNull()) return UI_ERR_MENU;
    switch (attribute) {
        case UI_ATTR_DIMMED:
            e->action->setEnabled(value == 0);
            return UI_OK;
        case UI_ATTR_CHECKED:
            if (e->isMenu) return UI_ERR_ATTRIBUTE;
            // An item becomes checkable when its check mark is first set, even to 0; from then on
            // the click handler undoes Qt's toggle for it.
            e->action->setCheckable(true);
            e->action->setChecked(value != 0);
            return UI_OK;
        case UI_ATTR_VISIBLE:
            e->action->setVisible(value != 0);
            return UI_OK;
        default:
            return UI_ERR_ATTRIBUTE;
    }
}

int uiSetMenuBarAttribute(int menuBar, int id, int attribute, const char* value) {
    UI_GUARD();
    MenuEntry* e = findEntry(menuBar, id);
    if (e == nullptr || e->action.isNull()) return UI_ERR_MENU;
    if (attribute == UI_ATTR_STATUS_TIP) {
        // Also the item's tool tip: a window without a status bar shows it while the mouse
        // rests on the item, dimmed or not.
        e->action->setStatusTip(toQ(value));
        e->action->setToolTip(toQ(value));
        // QMenu shows no tool tips unless told to. A title on the bar has parent 0, which is no
        // entry's id, so this step is skipped for it.
        if (MenuEntry* holder = findEntry(menuBar, e->parentMenu); holder && !holder->menu.isNull())
            holder->menu->setToolTipsVisible(true);
        return UI_OK;
    }
    if (attribute != UI_ATTR_ITEM_NAME && attribute != UI_ATTR_MENU_NAME) return UI_ERR_ATTRIBUTE;
    // The bar is known to exist here, because its entry was just found in it.
    setGivenText(*findMenuBar(menuBar), *e, toQ(value));
    return UI_OK;
}

int uiGetMenuBarAttribute(int menuBar, int id, int attribute, int* value) {
    UI_GUARD();
    if (value == nullptr) return UI_ERR_ARGUMENT;
    MenuEntry* e = findEntry(menuBar, id);
    if (e == nullptr || e->action.isNull()) return UI_ERR_MENU;
    switch (attribute) {
        case UI_ATTR_DIMMED:
            *value = e->action->isEnabled() ? 0 : 1;
            return UI_OK;
        case UI_ATTR_CHECKED:
            if (e->isMenu) return UI_ERR_ATTRIBUTE;
            *value = e->action->isChecked() ? 1 : 0;
            return UI_OK;
        case UI_ATTR_VISIBLE:
            *value = e->action->isVisible() ? 1 : 0;
            return UI_OK;
        default:
            return UI_ERR_ATTRIBUTE;
    }
}

int uiGetMenuBarAttribute(int menuBar, int id, int attribute, std::string* value) {
    UI_GUARD();
    if (value == nullptr) return UI_ERR_ARGUMENT;
    MenuEntry* e = findEntry(menuBar, id);
    if (e == nullptr || e->action.isNull()) return UI_ERR_MENU;
    if (attribute == UI_ATTR_STATUS_TIP) {
        *value = toStd(e->action->statusTip());
        return UI_OK;
    }
    if (attribute != UI_ATTR_ITEM_NAME && attribute != UI_ATTR_MENU_NAME) return UI_ERR_ATTRIBUTE;
    *value = toStd(givenText(e->action.data()));
    return UI_OK;
}

// The pointer is lent: the action is destroyed once the item or its menu bar is discarded.
QAction* uiGetMenuAction(int menuBar, int id) {
    if (guard() != UI_OK) return nullptr;
    MenuEntry* e = findEntry(menuBar, id);
    return e == nullptr ? nullptr : e->action.data();
}

int uiSetMenuBarMnemonics(int menuBar, int on) {
    UI_GUARD();
    MenuBar* mb = findMenuBar(menuBar);
    if (mb == nullptr || mb->bar.isNull()) return UI_ERR_MENU;
    // Set before the groups are handled, because applyMnemonics does nothing while the property is
    // off.
    mb->bar->setProperty(kMnemonics, on != 0);
    std::set<int> groups;
    for (const auto& [id, entry] : mb->entries) groups.insert(entry.parentMenu);
    for (int group : groups) {
        if (on != 0) {
            applyMnemonics(*mb, group);
            continue;
        }
        // Switching off brings back the given texts: "O&ptions" becomes "Options" again, while a
        // text given as "&File" keeps its own mark.
        for (auto& [id, entry] : mb->entries)
            if (entry.parentMenu == group && !entry.action.isNull())
                showText(entry, givenText(entry.action.data()));
    }
    return UI_OK;
}

int uiSetMenuItemShortcut(int menuBar, int id, const char* keys) {
    UI_GUARD();
    MenuEntry* e = findEntry(menuBar, id);
    if (e == nullptr || e->isMenu || e->action.isNull()) return UI_ERR_MENU;
    const QKeySequence sequence =
        QKeySequence::fromString(toQ(keys != nullptr ? keys : ""), QKeySequence::PortableText);
    // A text that yields no key sequence is refused before anything is set, so the item keeps its
    // former shortcut. A null or empty text passes and clears it.
    if (keys != nullptr && *keys != 0 && sequence.isEmpty()) return UI_ERR_ARGUMENT;
    e->action->setShortcut(sequence);
    // The menu bar's window, not only an open menu, takes the keys.
    e->action->setShortcutContext(Qt::WindowShortcut);
    return UI_OK;
}

int uiGetMenuItemShortcut(int menuBar, int id, std::string* keys) {
    UI_GUARD();
    if (keys == nullptr) return UI_ERR_ARGUMENT;
    MenuEntry* e = findEntry(menuBar, id);
    if (e == nullptr || e->isMenu || e->action.isNull()) return UI_ERR_MENU;
    *keys = toStd(e->action->shortcut().toString(QKeySequence::PortableText));
    return UI_OK;
}
