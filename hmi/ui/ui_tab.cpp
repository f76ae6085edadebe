// Tab controls of the panel layer: a QTabWidget whose pages are panels.

#include "ui/ui_tab.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>

#include "ui/ui_internal.h"
#include "ui/ui_panel.h"
#include "ui/ui_runtime.h"

using namespace vq4ui::detail;

namespace {

// Tabs painted in a colour of their own (the program marks the active page in colour).
class ColorTabBar : public QTabBar {
  public:
    explicit ColorTabBar(QWidget* parent) : QTabBar(parent) {}

  protected:
    // The order of drawing matters: shape first, then the page's own colour, then the label, so
    // the fill covers the style's background and the text stays readable on top. The colour
    // travels as the tab's data; an invalid variant or a negative number leaves the tab in the
    // style's look.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            const QVariant color = tabData(i);
            if (color.isValid() && color.toInt() >= 0) {
                // The fill is inset so that the frame of the tab shape stays visible: a tab of 80
                // by 24 gets a coloured area of 74 by 20.
                const QRect inner = option.rect.adjusted(3, 3, -3, -1);
                painter.fillRect(inner, QColor::fromRgb(static_cast<QRgb>(color.toInt())));
            }
            painter.drawControl(QStyle::CE_TabBarTabLabel, option);
        }
    }
};

class TabWidget : public QTabWidget {
  public:
    // Qt wants the tab bar replaced before the first page is added, so this happens in the
    // constructor.
    TabWidget() { setTabBar(new ColorTabBar(this)); }
};

// Handle of the panel that a page widget belongs to. 0 stands for "no page", which is what a null
// widget gives, for example the current widget of an empty tab control.
int pageOf(const QWidget* page) {
    return page == nullptr ? 0 : ownerOf(page).panel;
}

// Common entry of the tab calls: finds the control and its widget, or gives the error to pass on.
// *tabs is set only on UI_OK, so callers must test the result before using it.
int tabCtrl(int panel, int ctrl, Ctrl** c, TabWidget** tabs) {
    UI_GUARD();
    *c = findCtrl(panel, ctrl);
    if (*c == nullptr) return findPanel(panel) == nullptr ? UI_ERR_PANEL : UI_ERR_CTRL;
    // This check is what makes the cast below valid: uiNewTabCtrl registers its TabWidget under
    // this kind.
    if ((*c)->kind != UI_CTRL_TAB) return UI_ERR_ARGUMENT;
    *tabs = static_cast<TabWidget*>((*c)->widget.data());
    return UI_OK;
}

// Index of a page in this tab control, -1 when it is none of its pages.
int pageIndex(const TabWidget& tabs, int page) {
    Panel* p = findPanel(page);
    // A sheet of another tab control passes this test, but indexOf then answers -1 for its widget,
    // so callers report both cases as UI_ERR_INDEX.
    if (p == nullptr || p->kind != UI_PANEL_SHEET) return -1;
    return tabs.indexOf(p->window.data());
}

}  // namespace

int uiNewTabCtrl(int panel, int ctrlId, int top, int left, int height, int width) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    const int id = pickId(*p, ctrlId);
    if (id < 0) return id;
    auto* tabs = new TabWidget;
    // The width goes in before the height, the reverse of this function's own parameters. A size
    // of zero or less selects 400 by 200.
    const int r = placeNewCtrl(*p, id, UI_CTRL_TAB, tabs, QString(), top, left,
                               width > 0 ? width : 400, height > 0 ? height : 200);
    if (r < 0) return r;
    // The handler keeps the panel and control ids and looks the record up at each change, so it
    // does nothing once the control is gone. With tabs as context object the connection ends
    // together with the widget.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [panel, id, tabs](int index) {
        Ctrl* c = findCtrl(panel, id);
        if (c == nullptr) return;
        const int newPage = pageOf(tabs->widget(index));
        const int oldPage = c->activePage;
        // The record is updated before the callback runs. Going from page 12 to 15 reports 15 and
        // 12; if the callback itself switches on to 17, the nested report correctly gives 15 as
        // the old page.
        c->activePage = newPage;
        dispatchCtrl(panel, id, UI_EVENT_TAB_CHANGED, newPage, oldPage);
    });
    return id;
}

int uiTabAddPage(int panel, int tabCtrlId, const char* label) {
    Ctrl* c = nullptr;
    TabWidget* tabs = nullptr;
    if (const int r = tabCtrl(panel, tabCtrlId, &c, &tabs); r != UI_OK) return r;
    auto* page = new QWidget;
    Panel* sheet = createSheetPanel(panel, tabCtrlId, page);
    {
        // Adding the first page makes it current; that is no change made by the operator.
        const QSignalBlocker block(tabs);
        const int index = tabs->addTab(page, toQ(label));
        tabs->tabBar()->setTabData(index, -1);
    }
    // Kept in step with the tab order, because uiTabGetActivePage uses the tab index to read this
    // list.
    c->pages.push_back(sheet->handle);
    // The signals were blocked while the tab was added, so the change handler did not record the
    // first page; it is done here. Later pages leave the current one as it is.
    if (c->activePage == 0) c->activePage = pageOf(tabs->currentWidget());
    return sheet->handle;
}

int uiTabLoadPage(int panel, int tabCtrlId, const char* file, int panelId, const char* label) {
    UI_GUARD();
    if (file == nullptr) return UI_ERR_ARGUMENT;
    auto it = rt().builders.find({file, panelId});
    if (it == rt().builders.end()) return UI_ERR_NOT_FOUND;
    // Copied out of the registry first, so the iterator is no longer needed when the builder runs.
    const UiPanelBuilder builder = it->second;
    const int page = uiTabAddPage(panel, tabCtrlId, label);
    if (page < 0) return page;
    const int r = builder(page);
    // A failing builder takes its page with it: the partly filled panel is discarded and the
    // caller gets the builder's own negative code instead of a handle.
    if (r < 0) {
        discardPanel(page);
        return r;
    }
    return page;
}

int uiTabGetNumPages(int panel, int tabCtrlId, int* count) {
    if (count == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    TabWidget* tabs = nullptr;
    if (const int r = tabCtrl(panel, tabCtrlId, &c, &tabs); r != UI_OK) return r;
    *count = tabs->count();
    return UI_OK;
}

int uiTabGetPageFromIndex(int panel, int tabCtrlId, int index, int* page) {
    if (page == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    TabWidget* tabs = nullptr;
    if (const int r = tabCtrl(panel, tabCtrlId, &c, &tabs); r != UI_OK) return r;
    if (index < 0 || index >= tabs->count()) return UI_ERR_INDEX;
    *page = pageOf(tabs->widget(index));
    return UI_OK;
}

int uiTabGetActivePage(int panel, int tabCtrlId, int* page) {
    if (page == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    TabWidget* tabs = nullptr;
    if (const int r = tabCtrl(panel, tabCtrlId, &c, &tabs); r != UI_OK) return r;
    // Pages are only ever appended, so the list of their handles follows the tab order; the
    // page's own record is looked up (by its widget's properties) only if it does not.
    const int index = tabs->currentIndex();
    // With no pages the current index is -1, so the other branch runs and gives 0.
    if (tabs->count() == static_cast<int>(c->pages.size()) && index >= 0)
        *page = c->pages[static_cast<size_t>(index)];
    else
        *page = pageOf(tabs->currentWidget());
    return UI_OK;
}

int uiTabSetActivePage(int panel, int tabCtrlId, int page, int notify) {
    Ctrl* c = nullptr;
    TabWidget* tabs = nullptr;
    if (const int r = tabCtrl(panel, tabCtrlId, &c, &tabs); r != UI_OK) return r;
    const int index = pageIndex(*tabs, page);
    if (index < 0) return UI_ERR_INDEX;
    // setCurrentIndex emits currentChanged at once, so the handler from uiNewTabCtrl updates
    // activePage and calls back before this returns. Choosing the page that is already current
    // emits nothing and so gives no callback.
    if (notify != 0) {
        tabs->setCurrentIndex(index);
    } else {
        // Only the tab widget's own signals are blocked; its tab bar still tells it to switch the
        // visible page. The handler does not run, so activePage is set by hand, or the next change
        // would report a wrong old page.
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(index);
        c->activePage = page;
    }
    return UI_OK;
}

int uiTabTakeHeldClick(int panel, int tabCtrlId, int* page) {
    Ctrl* c = nullptr;
    TabWidget* tabs = nullptr;
    if (const int r = tabCtrl(panel, tabCtrlId, &c, &tabs); r != UI_OK) return r;
    // The click is copied and cleared before it is judged, so one that belongs to another tab
    // control, or whose bar no longer exists, is used up as well. The index is checked against the
    // present number of tabs.
    const QPointer<QTabBar> bar = rt().heldTabBar;
    const int index = rt().heldTabIndex;
    rt().heldTabBar.clear();
    rt().heldTabIndex = -1;
    if (bar.isNull() || bar != tabs->tabBar() || index < 0 || index >= tabs->count()) return 0;
    if (page != nullptr) *page = pageOf(tabs->widget(index));
    return 1;
}

int uiTabSetPageLabel(int panel, int tabCtrlId, int page, const char* label) {
    Ctrl* c = nullptr;
    TabWidget* tabs = nullptr;
    if (const int r = tabCtrl(panel, tabCtrlId, &c, &tabs); r != UI_OK) return r;
    const int index = pageIndex(*tabs, page);
    if (index < 0) return UI_ERR_INDEX;
    tabs->setTabText(index, toQ(label));
    return UI_OK;
}

int uiTabSetPageColor(int panel, int tabCtrlId, int page, int color) {
    Ctrl* c = nullptr;
    TabWidget* tabs = nullptr;
    if (const int r = tabCtrl(panel, tabCtrlId, &c, &tabs); r != UI_OK) return r;
    const int index = pageIndex(*tabs, page);
    if (index < 0) return UI_ERR_INDEX;
    // Any negative colour is stored as -1, others keep their low 24 bits: 0x1FF8000 becomes
    // 0xFF8000. A stored value of 0 or more therefore always means a colour to paintEvent.
    tabs->tabBar()->setTabData(index, color < 0 ? -1 : (color & 0xFFFFFF));
    // Setting tab data does not repaint the bar, so the new colour would otherwise show only at
    // the next paint.
    tabs->tabBar()->update();
    return UI_OK;
}

int uiTabGetPageColor(int panel, int tabCtrlId, int page, int* color) {
    if (color == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    TabWidget* tabs = nullptr;
    if (const int r = tabCtrl(panel, tabCtrlId, &c, &tabs); r != UI_OK) return r;
    const int index = pageIndex(*tabs, page);
    if (index < 0) return UI_ERR_INDEX;
    const QVariant data = tabs->tabBar()->tabData(index);
    *color = data.isValid() ? data.toInt() : -1;
    return UI_OK;
}
