// Menu bars of the panel layer: one QAction per menu item id.

#include "ui/ui_menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include "ui/ui_internal.h"
#include "ui/ui_panel.h"

using namespace vq4ui::detail;

namespace {

MenuEntry* findEntry(int menuBar, int id, MenuBar** bar = nullptr) {
    MenuBar* mb = findMenuBar(menuBar);
    if (bar != nullptr) *bar = mb;
    if (mb == nullptr) return nullptr;
    auto it = mb->entries.find(id);
    return it == mb->entries.end() ? nullptr : &it->second;
}

void runItem(int menuBar, int id) {
    MenuBar* mb = nullptr;
    MenuEntry* e = findEntry(menuBar, id, &mb);
    if (e == nullptr) return;
    callSafely(e->callback, mb->panel, id, UI_EVENT_COMMIT, e->callbackData, menuBar, 0);
}

void eraseEntry(MenuBar& mb, int id) {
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
    bar->bar = mw->menuBar();
    bar->bar->setNativeMenuBar(false);
    const int handle = bar->handle;
    rt().menuBars[handle] = std::move(bar);
    p->menuBar = handle;
    uiSetPanelSize(panel, height, width);
    return handle;
}

int uiDiscardMenuBar(int menuBar) {
    UI_GUARD();
    MenuBar* mb = findMenuBar(menuBar);
    if (mb == nullptr) return UI_ERR_MENU;
    if (Panel* p = findPanel(mb->panel)) {
        p->menuBar = 0;
        if (auto* mw = qobject_cast<QMainWindow*>(p->window.data())) {
            int width = 0;
            int height = 0;
            uiGetPanelAttribute(p->handle, UI_ATTR_WIDTH, &width);
            uiGetPanelAttribute(p->handle, UI_ATTR_HEIGHT, &height);
            QMenuBar* bar = mw->menuBar();
            mw->setMenuBar(nullptr);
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
        MenuEntry* parent = findEntry(menuBar, parentMenu);
        if (parent == nullptr || !parent->isMenu) return UI_ERR_MENU;
        menu = parent->menu->addMenu(toQ(name));
    }
    MenuEntry e;
    e.id = id;
    e.parentMenu = parentMenu;
    e.isMenu = true;
    e.menu = menu;
    e.action = menu->menuAction();
    mb->entries[id] = e;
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
    QObject::connect(action, &QAction::triggered, action, [menuBar, id](bool checked) {
        // The program sets check marks itself; undo Qt's own toggle before the callback runs.
        MenuEntry* e = findEntry(menuBar, id);
        if (e != nullptr && !e->action.isNull() && e->action->isCheckable()) {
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
    return id;
}

int uiNewMenuItemByName(int menuBar, int menu, int id, const char* name, const char* callbackName,
                        void* callbackData) {
    UI_GUARD();
    const UiCallbackFn fn = uiFindCallback(callbackName);
    if (fn == nullptr) return UI_ERR_CALLBACK;
    return uiNewMenuItem(menuBar, menu, id, name, fn, callbackData);
}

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
        QMenu* menu = e->menu.data();
        eraseEntry(*mb, id);
        if (menu != nullptr) {
            if (QWidget* owner = menu->parentWidget()) owner->removeAction(menu->menuAction());
            menu->deleteLater();
        }
    } else {
        QAction* action = e->action.data();
        mb->entries.erase(id);
        if (action != nullptr) {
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
    if (attribute != UI_ATTR_ITEM_NAME && attribute != UI_ATTR_MENU_NAME) return UI_ERR_ATTRIBUTE;
    if (e->isMenu && !e->menu.isNull())
        e->menu->setTitle(toQ(value));
    else
        e->action->setText(toQ(value));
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
    if (attribute != UI_ATTR_ITEM_NAME && attribute != UI_ATTR_MENU_NAME) return UI_ERR_ATTRIBUTE;
    *value = toStd(e->isMenu && !e->menu.isNull() ? e->menu->title() : e->action->text());
    return UI_OK;
}

QAction* uiGetMenuAction(int menuBar, int id) {
    if (guard() != UI_OK) return nullptr;
    MenuEntry* e = findEntry(menuBar, id);
    return e == nullptr ? nullptr : e->action.data();
}
