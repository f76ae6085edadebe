// Toolbars of the panel layer: a QToolBar on a panel whose items are controls of that panel.

#include "ui/ui_toolbar.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include "ui/ui_internal.h"
#include "ui/ui_menu.h"
#include "ui/ui_runtime.h"

namespace vq4ui::detail {

void discardToolbarsOf(int panel) {
    // The handles are gathered first because uiToolbarDiscard erases from the very map this loop
    // walks through.
    std::vector<int> handles;
    for (const auto& [h, tb] : rt().toolbars)
        if (tb->panel == panel) handles.push_back(h);
    for (int h : handles) uiToolbarDiscard(h);
}

}  // namespace vq4ui::detail

using namespace vq4ui::detail;

namespace {

// Small icons, narrow gaps and no spacing between items: the longest toolbar (23 buttons and a
// ring 160 wide) fits the main window at its smallest width.
constexpr int kSeparatorWidth = 4;
constexpr int kIconSize = 16;
// Width of a new ring until uiToolbarSetItemWidth gives it another.
constexpr int kDefaultRingWidth = 120;

// Turns a position counted from 1 into an index from 0, or -1 when there is no such item. With
// five items, 5 and UI_TB_END_OF_LIST both give 4, while 0 and 6 give -1. On an empty toolbar
// UI_TB_END_OF_LIST gives -1 too.
int itemIndex(const Toolbar& tb, int position) {
    const int count = static_cast<int>(tb.items.size());
    if (position == UI_TB_END_OF_LIST) return count - 1;
    if (position < 1 || position > count) return -1;
    return position - 1;
}

// Common entry of the calls that work on one item. *item points into the toolbar's own list, so it
// must not be kept across an insertion or a discard.
int lookUpItem(int toolbar, int position, Toolbar** tb, ToolbarItem** item) {
    UI_GUARD();
    *tb = findToolbar(toolbar);
    if (*tb == nullptr) return UI_ERR_TOOLBAR;
    const int index = itemIndex(**tb, position);
    if (index < 0) return UI_ERR_INDEX;
    *item = &(*tb)->items[static_cast<size_t>(index)];
    return UI_OK;
}

// The item stores only its action; the toolbar knows which widget was added for it. Null when the
// action or the bar has already been destroyed, so callers have to test the result.
QWidget* itemWidget(const Toolbar& tb, const ToolbarItem& item) {
    if (item.action.isNull() || tb.bar.isNull()) return nullptr;
    return tb.bar->widgetForAction(item.action.data());
}

// No layout manages the bar, which is placed by move(), so it must be resized by hand whenever an
// item is added, shown, hidden or changes its width. The panel then fits its canvas to the new
// size.
void relayoutToolbar(Toolbar& tb) {
    if (tb.bar.isNull()) return;
    tb.bar->adjustSize();
    if (Panel* p = findPanel(tb.panel)) p->fitCanvas();
}

}  // namespace

int uiToolbarNew(int panel, int menuBar, int top, int left) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    // 0 means that no button will be bound to a menu item; any other value must name an existing
    // menu bar.
    if (menuBar != 0 && findMenuBar(menuBar) == nullptr) return UI_ERR_MENU;
    auto tb = std::make_unique<Toolbar>();
    tb->handle = newHandle();
    tb->panel = panel;
    tb->menuBar = menuBar;
    // The canvas is the parent, so Qt deletes the bar with it. That is why the record's bar
    // pointer is tested for null elsewhere.
    auto* bar = new QToolBar(p->canvas.data());
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(kIconSize, kIconSize));
    bar->layout()->setSpacing(0);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->move(left, top);
    bar->hide();
    // A button's tip says what it does or why it is dimmed: it shows where the mouse rests also
    // while another window of the program is the active one (the status information stays in
    // front at the start, while every button with a right is dimmed).
    p->canvas->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
    markPanelWidget(bar, panel);
    tb->bar = bar;
    // Read before the move below, which leaves tb empty.
    const int handle = tb->handle;
    rt().toolbars[handle] = std::move(tb);
    return handle;
}

int uiToolbarDiscard(int toolbar) {
    UI_GUARD();
    Toolbar* tb = findToolbar(toolbar);
    if (tb == nullptr) return UI_ERR_TOOLBAR;
    forgetCtrlLookups();
    // The controls of the items are entered in the panel's own list, so they have to be taken out
    // there. Separators have no control and are skipped.
    if (Panel* p = findPanel(tb->panel))
        for (const ToolbarItem& item : tb->items)
            if (item.ctrl != 0) p->ctrls.erase(item.ctrl);
    // The bar pointer is copied because erasing the record destroys the toolbar object; tb must
    // not be used after that.
    QPointer<QToolBar> bar = tb->bar;
    rt().toolbars.erase(toolbar);
    if (!bar.isNull()) {
        // Later: a toolbar is often rebuilt from the click of one of its own buttons.
        bar->hide();
        bar->deleteLater();
    }
    return UI_OK;
}

int uiToolbarDisplay(int toolbar) {
    UI_GUARD();
    Toolbar* tb = findToolbar(toolbar);
    if (tb == nullptr) return UI_ERR_TOOLBAR;
    // Sized before it is shown, then raised above the other widgets of the canvas.
    relayoutToolbar(*tb);
    tb->bar->show();
    tb->bar->raise();
    return UI_OK;
}

int uiToolbarInsertItem(int toolbar, int position, int kind, int shown, const char* hint,
                        int binding, int menuItem, UiCallbackFn callback, void* callbackData,
                        const char* iconFile) {
    UI_GUARD();
    Toolbar* tb = findToolbar(toolbar);
    if (tb == nullptr) return UI_ERR_TOOLBAR;
    Panel* p = findPanel(tb->panel);
    if (p == nullptr) return UI_ERR_PANEL;
    const int nextPosition = static_cast<int>(tb->items.size()) + 1;
    // Items can only be appended: with three items, 4 and UI_TB_END_OF_LIST are accepted and
    // anything else is UI_ERR_INDEX.
    if (position != UI_TB_END_OF_LIST && position != nextPosition) return UI_ERR_INDEX;

    ToolbarItem item;
    item.kind = kind;
    item.hint = toQ(hint);
    item.shown = shown != 0;

    if (kind == UI_TB_SEPARATOR) {
        // An empty gap, not a drawn line.
        auto* gap = new QWidget;
        // The gap gets no control and no tool tip, but it does take up a position, so the items
        // after it count on from there.
        gap->setFixedWidth(kSeparatorWidth);
        item.action = tb->bar->addWidget(gap);
    } else if (kind == UI_TB_BUTTON || kind == UI_TB_RING) {
        // Check everything before anything is inserted: a failed item leaves no trace.
        UiCallbackFn menuCallback = nullptr;
        void* menuData = nullptr;
        int menuPanel = 0;
        if (binding == UI_TB_BIND_MENU_ITEM) {
            MenuBar* mb = findMenuBar(tb->menuBar);
            if (mb == nullptr ||
                uiGetMenuCallback(tb->menuBar, menuItem, &menuCallback, &menuData) != UI_OK)
                return UI_ERR_MENU;
            menuPanel = mb->panel;
        } else if (binding != UI_TB_BIND_NONE && binding != UI_TB_BIND_CALLBACK) {
            return UI_ERR_ARGUMENT;
        }
        QIcon icon;
        const QString iconPath = toQ(iconFile);
        if (kind == UI_TB_BUTTON && !iconPath.isEmpty()) {
            // The path is decoded as a file name in the system's encoding, not as a display text
            // like the hint.
            const QString path = QFile::decodeName(iconFile);
            QImageReader reader(path);
            // QIcon loads its file only on demand and would not report a bad one here, so the file
            // is tested first: it must be a regular file whose format the image reader recognises.
            if (!QFileInfo(path).isFile() || !reader.canRead()) return UI_ERR_FILE;
            icon = QIcon(path);
            if (icon.isNull()) return UI_ERR_FILE;
        }
        const int id = pickId(*p, 0);
        QWidget* widget = nullptr;
        int ctrlKind = 0;
        if (kind == UI_TB_BUTTON) {
            auto* button = new QToolButton;
            button->setAutoRaise(true);
            button->setIcon(icon);
            button->setIconSize(tb->bar->iconSize());
            // A button without an icon shows its hint as text, so it is not blank.
            if (icon.isNull()) button->setText(item.hint);
            button->setToolTip(item.hint);
            widget = button;
            ctrlKind = UI_CTRL_COMMAND_BUTTON;
        } else {
            auto* ring = new QComboBox;
            ring->setToolTip(item.hint);
            ring->setFixedWidth(kDefaultRingWidth);
            widget = ring;
            ctrlKind = UI_CTRL_RING;
        }
        // The bar takes the widget over and returns the action that stands for it; showing and
        // hiding go through that action.
        item.action = tb->bar->addWidget(widget);
        Ctrl* c = addCtrl(*p, id, ctrlKind, widget);
        c->toolbar = toolbar;
        if (binding == UI_TB_BIND_CALLBACK) {
            c->callback = callback;
            c->callbackData = callbackData;
        } else if (binding == UI_TB_BIND_MENU_ITEM && kind == UI_TB_BUTTON) {
            // Copied to a local so that the click handler holds plain values and not the toolbar
            // record, which may be discarded before the button is deleted.
            const int menuBar = tb->menuBar;
            QObject::connect(static_cast<QToolButton*>(widget), &QToolButton::clicked, widget, [=] {
                callSafely(menuCallback, menuPanel, menuItem, UI_EVENT_COMMIT, menuData, menuBar,
                           0);
            });
        }
        item.ctrl = id;
    } else {
        return UI_ERR_ARGUMENT;
    }
    // In a QToolBar a widget is shown or hidden through its action; calling setVisible on the
    // widget itself would not work reliably.
    item.action->setVisible(item.shown);
    tb->items.push_back(item);
    relayoutToolbar(*tb);
    return nextPosition;
}

int uiToolbarDimItem(int toolbar, int position, int dimmed) {
    Toolbar* tb = nullptr;
    ToolbarItem* item = nullptr;
    if (const int r = lookUpItem(toolbar, position, &tb, &item); r != UI_OK) return r;
    item->dimmed = dimmed != 0;
    // The flag is stored for a separator as well, but its gap is left alone.
    if (QWidget* w = itemWidget(*tb, *item); w != nullptr && item->kind != UI_TB_SEPARATOR)
        w->setEnabled(!item->dimmed);
    return UI_OK;
}

int uiToolbarShowItem(int toolbar, int position, int shown) {
    Toolbar* tb = nullptr;
    ToolbarItem* item = nullptr;
    if (const int r = lookUpItem(toolbar, position, &tb, &item); r != UI_OK) return r;
    item->shown = shown != 0;
    // Hiding the action also frees the item's room, so the bar is laid out again afterwards.
    item->action->setVisible(item->shown);
    relayoutToolbar(*tb);
    return UI_OK;
}

int uiToolbarSetItemWidth(int toolbar, int position, int width) {
    Toolbar* tb = nullptr;
    ToolbarItem* item = nullptr;
    if (const int r = lookUpItem(toolbar, position, &tb, &item); r != UI_OK) return r;
    if (width < 0) return UI_ERR_VALUE;
    // This works on separators too, which makes it the way to widen a single gap.
    if (QWidget* w = itemWidget(*tb, *item)) w->setFixedWidth(width);
    relayoutToolbar(*tb);
    return UI_OK;
}

int uiToolbarGetNumItems(int toolbar, int* count) {
    UI_GUARD();
    if (count == nullptr) return UI_ERR_ARGUMENT;
    Toolbar* tb = findToolbar(toolbar);
    if (tb == nullptr) return UI_ERR_TOOLBAR;
    *count = static_cast<int>(tb->items.size());
    return UI_OK;
}

int uiToolbarGetItemAttribute(int toolbar, int position, int attribute, int* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Toolbar* tb = nullptr;
    ToolbarItem* item = nullptr;
    if (const int r = lookUpItem(toolbar, position, &tb, &item); r != UI_OK) return r;
    // Dimmed and visible come from the item's record, not from the widget: Qt calls a widget
    // invisible also while its toolbar or tab page is hidden.
    switch (attribute) {
        case UI_ATTR_DIMMED:
            *value = item->dimmed ? 1 : 0;
            return UI_OK;
        case UI_ATTR_VISIBLE:
            *value = item->shown ? 1 : 0;
            return UI_OK;
        case UI_ATTR_TB_ITEM_KIND:
            *value = item->kind;
            return UI_OK;
        case UI_ATTR_TB_ITEM_CTRL:
            *value = item->ctrl;
            return UI_OK;
        case UI_ATTR_LEFT:
        case UI_ATTR_WIDTH: {
            QWidget* w = itemWidget(*tb, *item);
            Panel* p = findPanel(tb->panel);
            // Left is measured from the canvas, not from the bar: a button 44 to the right in a
            // bar placed at 10 gives 54.
            if (w == nullptr || p == nullptr) return UI_ERR_ATTRIBUTE;
            *value = attribute == UI_ATTR_WIDTH ? w->width()
                                                : w->mapTo(p->canvas.data(), QPoint(0, 0)).x();
            return UI_OK;
        }
        default:
            return UI_ERR_ATTRIBUTE;
    }
}

int uiToolbarGetItemHint(int toolbar, int position, std::string* hint) {
    if (hint == nullptr) return UI_ERR_ARGUMENT;
    Toolbar* tb = nullptr;
    ToolbarItem* item = nullptr;
    if (const int r = lookUpItem(toolbar, position, &tb, &item); r != UI_OK) return r;
    *hint = toStd(item->hint);
    return UI_OK;
}

int uiToolbarSetItemTip(int toolbar, int position, const char* tip) {
    Toolbar* tb = nullptr;
    ToolbarItem* item = nullptr;
    if (const int r = lookUpItem(toolbar, position, &tb, &item); r != UI_OK) return r;
    if (item->kind == UI_TB_SEPARATOR) return UI_ERR_ARGUMENT;
    QWidget* w = itemWidget(*tb, *item);
    if (w == nullptr) return UI_OK;
    // A null tip restores the hint; an empty text is taken as it is and leaves the item without a
    // tip.
    const QString text = tip != nullptr ? toQ(tip) : item->hint;
    // An unchanged text stops here, so a caller may set the tip again and again without the one on
    // the screen being shown anew.
    if (text == w->toolTip()) return UI_OK;
    w->setToolTip(text);
    // The tip on the screen for this button says what holds now (a reason that came or went
    // while the mouse rests on it).
    if (QToolTip::isVisible() && w->isVisible() && w->underMouse())
        QToolTip::showText(QCursor::pos(), text, w);
    return UI_OK;
}

int uiToolbarGetItemTip(int toolbar, int position, std::string* tip) {
    if (tip == nullptr) return UI_ERR_ARGUMENT;
    Toolbar* tb = nullptr;
    ToolbarItem* item = nullptr;
    if (const int r = lookUpItem(toolbar, position, &tb, &item); r != UI_OK) return r;
    QWidget* w = itemWidget(*tb, *item);
    *tip = toStd(w != nullptr && item->kind != UI_TB_SEPARATOR ? w->toolTip() : item->hint);
    return UI_OK;
}

int uiToolbarGetIndexFromDescription(int toolbar, const char* hint, int* position) {
    UI_GUARD();
    if (position == nullptr || hint == nullptr) return UI_ERR_ARGUMENT;
    Toolbar* tb = findToolbar(toolbar);
    if (tb == nullptr) return UI_ERR_TOOLBAR;
    *position = -1;
    // The comparison is exact, including upper and lower case. With equal hints the first item
    // wins, and separators are passed over even if they were given a hint.
    const QString wanted = toQ(hint);
    for (size_t i = 0; i < tb->items.size(); ++i) {
        const ToolbarItem& item = tb->items[i];
        if (item.kind != UI_TB_SEPARATOR && item.hint == wanted) {
            *position = static_cast<int>(i) + 1;
            break;
        }
    }
    return UI_OK;
}

int uiToolbarGetCtrlFromDescription(int toolbar, const char* hint, int* ctrl) {
    if (ctrl == nullptr) return UI_ERR_ARGUMENT;
    int position = -1;
    // Once this succeeds the toolbar is known to exist, so it can be looked up again below without
    // a null test. The position counts from 1 and is reduced by one for the list.
    const int r = uiToolbarGetIndexFromDescription(toolbar, hint, &position);
    if (r != UI_OK) return r;
    *ctrl = position > 0 ? findToolbar(toolbar)->items[static_cast<size_t>(position - 1)].ctrl : -1;
    return UI_OK;
}

int uiToolbarGetPanel(int toolbar) {
    UI_GUARD();
    Toolbar* tb = findToolbar(toolbar);
    return tb == nullptr ? UI_ERR_TOOLBAR : tb->panel;
}
