// Panels of the panel layer: windows, child windows and tab pages found by integer handle.

#include "ui/ui_panel.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/ui_internal.h"
#include "ui/ui_runtime.h"
#include "windowfit/window_fit.h"

namespace vq4ui::detail {

namespace {

// A child panel. Panels close only through their callbacks: Escape does nothing here.
class PanelDialog : public QDialog {
  public:
    explicit PanelDialog(QWidget* parent) : QDialog(parent) {}
    void reject() override {}
};

// Height the menu bar adds to the client height; 0 for a child or a page, and for a window whose
// bar is missing or hidden. It asks menuWidget because menuBar would create a bar. isVisibleTo
// also answers rightly while the window is still hidden, and the size hint holds before the layout
// has run.
int menuBarHeight(const Panel& p) {
    auto* mw = qobject_cast<QMainWindow*>(p.window.data());
    if (mw == nullptr || mw->menuWidget() == nullptr || !mw->menuWidget()->isVisibleTo(mw))
        return 0;
    return mw->menuWidget()->sizeHint().height();
}

void relayout(Panel& p) {
    if (p.window.isNull()) return;
    // Lays the window out now, also while it is hidden, so that sizes read back at once.
    if (QLayout* l = p.window->layout()) {
        // Drops the cached sizes first; activate does nothing on a layout that believes itself up
        // to date.
        l->invalidate();
        l->activate();
    }
}

// Each long call in progress has its own list of windows, and a window is blocked if any level
// names it. So a dialog opened during an outer call is blocked by a nested one that began after
// it, but not by the outer one.
bool isWindowBlocked(const QWidget* window) {
    for (const auto& level : rt().blocked)
        for (const auto& w : level)
            if (w == window) return true;
    return false;
}

// Screen position of the parent's client area, or (0, 0) when there is no parent, so that child
// positions can be converted both ways.
QPoint parentOrigin(const Panel& p) {
    Panel* parent = findPanel(p.parent);
    if (parent == nullptr || parent->scroll.isNull()) return QPoint(0, 0);
    return parent->scroll->mapToGlobal(QPoint(0, 0));
}

}  // namespace

Panel::Panel(int handle_, int parent_, int kind_) : handle(handle_), parent(parent_), kind(kind_) {}

// The window outlives the panel, as discardPanel hides and deletes it after the panel is gone.
// With the filters removed, the events this causes reach no dead panel.
Panel::~Panel() {
    if (!window.isNull()) window->removeEventFilter(this);
    if (!scroll.isNull()) scroll->removeEventFilter(this);
}

// The client area is the scroll area: without the menu bar, but including a scroll bar. Once the
// scroll area is destroyed, the result is an invalid size of -1 by -1.
QSize Panel::clientSize() const {
    return scroll.isNull() ? QSize() : scroll->size();
}

// The reference point depends on the kind: a page is measured on its parent's canvas, a child from
// its parent's client area, a top-level panel on the screen. A child at screen (150, 120) under a
// parent whose client area starts at (100, 100) is at (50, 20).
QPoint Panel::clientOrigin() const {
    if (scroll.isNull()) return QPoint();
    if (kind == UI_PANEL_SHEET) {
        Panel* parentPanel = findPanel(parent);
        if (parentPanel != nullptr && !parentPanel->canvas.isNull())
            return scroll->mapTo(parentPanel->canvas.data(), QPoint(0, 0));
        return QPoint();
    }
    const QPoint global = scroll->mapToGlobal(QPoint(0, 0));
    return kind == UI_PANEL_CHILD ? global - parentOrigin(*this) : global;
}

void Panel::fitCanvas() {
    if (scroll.isNull() || canvas.isNull()) return;
    // The space the canvas would have with nothing to scroll, so the result does not depend on the
    // canvas's present size.
    const QSize viewport = scroll->maximumViewportSize();
    if (scrollBars == UI_SCROLL_NONE) {
        canvas->resize(viewport);
        return;
    }
    // Horizontal scrolling: the canvas grows to the right edge of its rightmost control.
    int needed = viewport.width();
    // QRect's right edge is the last pixel inside, hence the + 1: a control at 380 with width 40
    // ends at 419 and needs 420, so a viewport of 400 gets a canvas of 420. isHidden leaves out
    // only controls hidden on purpose; isVisible would be false for all of them while the window
    // is not shown.
    for (QObject* child : canvas->children()) {
        if (!child->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(child);
        if (!w->isHidden()) needed = std::max(needed, w->geometry().right() + 1);
    }
    canvas->resize(needed, viewport.height());
}

// The busy cursor only covers the panel's own one, which stays in the cursor field and comes back
// when this runs again after the long call. It must therefore be called whenever the blocked
// windows change, as BusyScope does at both ends.
void Panel::applyCursor() {
    if (window.isNull()) return;
    const bool busy = kind != UI_PANEL_SHEET && isWindowBlocked(window.data());
    bool isDefault = false;
    const QCursor shape = cursorShape(busy ? UI_CURSOR_BUSY : cursor, &isDefault);
    if (isDefault)
        window->unsetCursor();
    else
        window->setCursor(shape);
}

bool Panel::eventFilter(QObject* watched, QEvent* event) {
    // A callback run by dispatchPanel may discard this very panel. For that reason the handle is
    // copied first, and no member is touched after a dispatch.
    const int self = handle;
    if (watched == window.data()) {
        switch (event->type()) {
            case QEvent::Close:
                // The close box asks; the panel's callback decides what happens.
                event->ignore();
                dispatchPanel(self, UI_EVENT_CLOSE, 0, 0);
                // Keeps the event from the window, which stays open until the program hides or
                // discards the panel.
                return true;
            case QEvent::Move:
                // quietGeometry is above 0 while the panel layer moves the window itself, so those
                // moves are not reported to the program.
                if (kind != UI_PANEL_SHEET && quietGeometry == 0 && window->isVisible()) {
                    const QPoint pos = clientOrigin();
                    // A move event can arrive without a change of the client position; only a new
                    // position is passed on.
                    if (pos != lastPos) {
                        lastPos = pos;
                        dispatchPanel(self, UI_EVENT_PANEL_MOVE, pos.x(), pos.y());
                    }
                }
                break;
            case QEvent::WindowActivate:
                if (kind != UI_PANEL_SHEET) {
                    rt().activePanel = self;
                    dispatchPanel(self, UI_EVENT_GOT_FOCUS, 0, 0);
                }
                break;
            case QEvent::WindowDeactivate:
                // The active panel is not cleared here: it stays the last one activated until
                // another takes over or it is discarded.
                if (kind != UI_PANEL_SHEET) dispatchPanel(self, UI_EVENT_LOST_FOCUS, 0, 0);
                break;
            default:
                break;
        }
    } else if (watched == scroll.data() && event->type() == QEvent::Resize) {
        // The canvas follows each resize, also quiet ones and those of a hidden window; only the
        // report to the program is conditional.
        fitCanvas();
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        if (quietGeometry == 0 && !sizeReportPending && !window.isNull() && window->isVisible() &&
            size != lastSize) {
            // Reported once the resize is through: the callback may resize the panel again
            // (a minimum size), which the layout cannot take from inside its own resize.
            sizeReportPending = true;
            // With the panel as context, Qt drops the queued call if the panel is destroyed before
            // its turn.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    sizeReportPending = false;
                    // The size is read afresh, so a burst of resizes gives one report: 400 to 410
                    // to 420 reports 420, and going back to 400 before the loop turns reports
                    // nothing.
                    const QSize now = clientSize();
                    if (window.isNull() || !window->isVisible() || now == lastSize) return;
                    // Stored before the dispatch, because the callback may resize or discard the
                    // panel.
                    lastSize = now;
                    dispatchPanel(handle, UI_EVENT_PANEL_SIZE, now.width(), now.height());
                },
                Qt::QueuedConnection);
        }
    }
    return false;
}

// Gives a window its body, a frameless scroll area holding the canvas, and ties both to the panel.
// The panel is installed as event filter by address, so it must not move afterwards; callers hold
// it in a unique_ptr, which can go into the table without moving the panel itself.
static void setupBody(Panel& p, QWidget* window, QWidget* layoutHost) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // fitCanvas alone sets the canvas size; a resizable widget would be forced back to the
    // viewport's size and could not be scrolled.
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    // A click on the empty area takes the focus away from the control that had it.
    canvas->setFocusPolicy(Qt::ClickFocus);
    scroll->setWidget(canvas);
    if (auto* mw = qobject_cast<QMainWindow*>(window)) {
        mw->setCentralWidget(scroll);
    } else {
        // Without margins and spacing the scroll area fills the window, so the client size equals
        // the window size for children and pages.
        auto* layout = new QVBoxLayout(layoutHost);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(scroll);
    }
    p.window = window;
    p.scroll = scroll;
    p.canvas = canvas;
    markPanelWidget(window, p.handle);
    markPanelWidget(scroll, p.handle);
    markPanelWidget(canvas, p.handle);
    window->installEventFilter(&p);
    scroll->installEventFilter(&p);
}

// Makes a panel out of a page widget that the caller supplies. It does not enter the handle in the
// tab control's page list, although discardPanel takes it out of there.
Panel* createSheetPanel(int parentPanel, int tabCtrl, QWidget* page) {
    const int handle = newHandle();
    auto panel = std::make_unique<Panel>(handle, parentPanel, UI_PANEL_SHEET);
    setupBody(*panel, page, page);
    panel->tabPanel = parentPanel;
    panel->tabCtrl = tabCtrl;
    Panel* raw = panel.get();
    rt().panels[handle] = std::move(panel);
    return raw;
}

// Sizes the window so that the client area gets exactly the wanted size. With a wanted height of
// 300 and a hint of 22 the window becomes 322; if the bar then takes 24, the client area is 298
// and the window grows by 2 to 324. The window must exist.
static void setClientSize(Panel& p, int width, int height) {
    // A counter, not a flag, so that nested geometry changes stay quiet until the outermost one is
    // done.
    ++p.quietGeometry;
    p.window->resize(width, height + menuBarHeight(p));
    relayout(p);
    // The menu bar may take a little more or less than its size hint said.
    const int diff = height - p.scroll->height();
    if (diff != 0) {
        p.window->resize(width, p.window->height() + diff);
        relayout(p);
    }
    p.fitCanvas();
    // Read back, not copied from the arguments, because a minimum size may have made the window
    // larger. A later event with this same size is then not reported.
    p.lastSize = p.clientSize();
    --p.quietGeometry;
}

static void setClientPos(Panel& p, int left, int top) {
    ++p.quietGeometry;
    // Placed by its client area now, not where its frame was once put.
    if (p.kind != UI_PANEL_SHEET) vq4fit::dropPlacement(p.window.data());
    QPoint wanted(left, top);
    if (p.kind == UI_PANEL_CHILD) wanted += parentOrigin(p);
    // Shifts the window by the distance its client area is off, so neither frame nor menu bar
    // height has to be known. Wanted (100, 80) with the client area now at (108, 110) moves the
    // window by (-8, -30).
    const QPoint now = p.scroll->mapToGlobal(QPoint(0, 0));
    p.window->setGeometry(p.window->geometry().translated(wanted - now));
    p.lastPos = p.clientOrigin();
    --p.quietGeometry;
}

int discardPanel(int handle) {
    Runtime& r = rt();
    Panel* p = findPanel(handle);
    if (p == nullptr) return UI_ERR_PANEL;
    // Handles are collected first, because each discard erases from the table this loop reads.
    std::vector<int> children;
    for (const auto& [h, panel] : r.panels)
        if (panel->parent == handle) children.push_back(h);
    for (int child : children) discardPanel(child);
    // Discarding children hides windows and may run other code, so the old pointer is not relied
    // on. If the panel went away meanwhile, the work is done.
    p = findPanel(handle);
    if (p == nullptr) return UI_OK;
    discardToolbarsOf(handle);
    // Only the record goes here; the QMenuBar belongs to the window and is deleted with it.
    if (p->menuBar != 0) r.menuBars.erase(p->menuBar);
    for (auto& [id, ctrl] : p->ctrls)
        if (!ctrl->timer.isNull()) ctrl->timer->stop();
    // Ends a uiRunPopup still waiting on this panel. The loop returns only after the current call
    // has unwound; uiRunPopup then finds no panel and returns 0.
    if (p->popupLoop != nullptr) {
        p->popupDone = true;
        p->popupResult = 0;
        p->popupLoop->exit(0);
    }
    // Looked up now, while the panel still knows which tab control its page belongs to.
    Ctrl* tab = p->kind == UI_PANEL_SHEET ? findCtrl(p->tabPanel, p->tabCtrl) : nullptr;
    forgetCtrlLookups();
    // Taken out of the table before it is destroyed, so no lookup can find a half-destroyed panel.
    std::unique_ptr<Panel> owned = std::move(r.panels[handle]);
    r.panels.erase(handle);
    if (r.activePanel == handle) r.activePanel = 0;
    // The panel's own pointer goes with it, so the window is held separately; the copy turns null
    // if the window is destroyed first.
    QPointer<QWidget> window = owned->window;
    owned.reset();
    if (!window.isNull()) {
        // A page leaves its tab control without a change event: nobody chose another page.
        const QSignalBlocker block(tab != nullptr ? tab->widget.data() : nullptr);
        // Later: the panel may be discarded from inside one of its own widgets' signals.
        window->hide();
        // Without a parent the page leaves its tab widget at once, and a child window is no longer
        // tied to its owner's lifetime while it waits for deletion.
        window->setParent(nullptr);
        window->deleteLater();
    }
    if (tab != nullptr) {
        auto& pages = tab->pages;
        pages.erase(std::remove(pages.begin(), pages.end(), handle), pages.end());
        auto* tabs = qobject_cast<QTabWidget*>(tab->widget.data());
        // The signals were blocked during the removal, so the page now in front is read from the
        // tab widget itself.
        tab->activePage = tabs != nullptr ? ownerOf(tabs->currentWidget()).panel : 0;
    }
    return UI_OK;
}

}  // namespace vq4ui::detail

using namespace vq4ui::detail;

// Creates the panel hidden; uiDisplayPanel shows it. Parent 0 makes a top-level window, any other
// value must be a living panel. Mind the argument order: top before left and height before width,
// while the helpers below take them the other way round.
int uiNewPanel(int parent, const char* title, int top, int left, int height, int width) {
    UI_GUARD();
    Panel* parentPanel = nullptr;
    if (parent != 0) {
        parentPanel = findPanel(parent);
        if (parentPanel == nullptr) return UI_ERR_PANEL;
    }
    if (height <= 0 || width <= 0) return UI_ERR_VALUE;
    const int handle = newHandle();
    auto panel =
        std::make_unique<Panel>(handle, parent, parent == 0 ? UI_PANEL_TOP : UI_PANEL_CHILD);
    QWidget* window = nullptr;
    if (parentPanel == nullptr) {
        window = new QMainWindow;
    } else {
        // Owned by the top-level window around the parent, which may itself be a child or a page,
        // so that the dialog stays in front of it.
        QWidget* owner = parentPanel->window.isNull() ? nullptr : parentPanel->window->window();
        window = new PanelDialog(owner);
    }
    setupBody(*panel, window, window);
    window->setWindowTitle(toQ(title));
    // The reference stays good after the move into the table, since only the owning pointer moves.
    Panel& p = *panel;
    rt().panels[handle] = std::move(panel);
    setClientSize(p, width, height);
    setClientPos(p, left, top);
    return handle;
}

// No file is opened: the file name and the id are the key of a registered builder function, which
// fills a new empty panel.
int uiLoadPanel(int parent, const char* file, int panelId) {
    UI_GUARD();
    if (file == nullptr) return UI_ERR_ARGUMENT;
    auto it = rt().builders.find({file, panelId});
    if (it == rt().builders.end()) return UI_ERR_NOT_FOUND;
    const UiPanelBuilder builder = it->second;
    // A starting size of 300 high and 400 wide, for the builder to change.
    const int handle = uiNewPanel(parent, "", 0, 0, 300, 400);
    if (handle < 0) return handle;
    const int r = builder(handle);
    // A builder that fails leaves no half-built panel behind, and its error code is passed on.
    if (r < 0) {
        discardPanel(handle);
        return r;
    }
    return handle;
}

int uiDiscardPanel(int panel) {
    UI_GUARD();
    return discardPanel(panel);
}

int uiDiscardAllPanels() {
    UI_GUARD();
    Runtime& r = rt();
    // Starts over after each discard, because one discard can erase several panels and would spoil
    // a running iterator. Each turn removes at least the chosen panel, so the loop ends.
    while (!r.panels.empty()) {
        // Top-level panels first: their discard takes their children along.
        int handle = r.panels.begin()->first;
        for (const auto& [h, p] : r.panels)
            if (p->parent == 0) {
                handle = h;
                break;
            }
        discardPanel(handle);
    }
    return UI_OK;
}

int uiDisplayPanel(int panel) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (p->kind == UI_PANEL_SHEET) return UI_OK;  // the tab control shows its pages
    // Showing and raising cause move and resize events that are not the operator's doing, so they
    // are not reported.
    ++p->quietGeometry;
    p->window->show();
    p->window->raise();
    --p->quietGeometry;
    // A stored or default geometry from a larger screen must not hide the frame or the
    // status bar, now and once the window system has framed the window; the panel hears of a
    // new size through its resize like any other.
    vq4fit::keepOnScreen(p->window.data());
    p->lastSize = p->clientSize();
    p->lastPos = p->clientOrigin();
    return UI_OK;
}

namespace {

// Waits for the first paint of a window, then hands the work to the next turn of the loop, so
// that the painted picture has reached the screen before it runs.
class FirstPaintWatch : public QObject {
  public:
    // The window is the watcher's parent, so a window destroyed before it was ever painted takes
    // the watcher and the unrun function with it.
    FirstPaintWatch(QWidget* window, std::function<void()> f) : QObject(window), f_(std::move(f)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && f_) {
            watched->removeEventFilter(this);
            // With the window as context, the function does not run if the window is destroyed
            // before the timer fires.
            QTimer::singleShot(0, watched, std::move(f_));
            // A moved-from function may still look filled; clearing it makes sure that a second
            // paint finds nothing to start.
            f_ = nullptr;
            // Not deleted directly, because this runs inside the watcher's own event filter.
            deleteLater();
        }
        return false;
    }

  private:
    std::function<void()> f_;
};

}  // namespace

int uiFitPanelToScreen(int panel) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (p->kind == UI_PANEL_SHEET) return UI_ERR_ARGUMENT;
    ++p->quietGeometry;
    vq4fit::fitToScreen(p->window.data());
    // Lays out and fits the canvas at once, so that sizes read right after the call are the new
    // ones.
    relayout(*p);
    p->fitCanvas();
    --p->quietGeometry;
    return UI_OK;
}

// On a hidden panel the function waits until the panel is shown and painted; it runs once. An
// empty function is refused.
int uiWhenPanelPainted(int panel, std::function<void()> f) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr || p->window.isNull()) return UI_ERR_PANEL;
    if (!f) return UI_ERR_ARGUMENT;
    new FirstPaintWatch(p->window.data(), std::move(f));
    return UI_OK;
}

int uiHidePanel(int panel) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    // Only hides the window; the panel keeps its handle, controls and settings. For a page the
    // call succeeds without effect, as the tab control decides what is shown.
    if (p->kind != UI_PANEL_SHEET) p->window->hide();
    return UI_OK;
}

int uiInstallPopup(int panel) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (p->kind == UI_PANEL_SHEET) return UI_ERR_ARGUMENT;
    // Set before the window is shown, because Qt applies a change of modality to a visible window
    // only after it is hidden and shown again.
    p->window->setWindowModality(Qt::ApplicationModal);
    uiDisplayPanel(panel);
    p->window->activateWindow();
    // Set directly, as the activation event from the window system comes later, and a caller may
    // ask for the active panel at once.
    rt().activePanel = panel;
    return UI_OK;
}

int uiRemovePopup(int panel) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (p->kind == UI_PANEL_SHEET) return UI_ERR_ARGUMENT;
    p->window->hide();
    p->window->setWindowModality(Qt::NonModal);
    return UI_OK;
}

// Shows the panel as a modal popup and waits in an event loop of its own until uiEndPopup or a
// discard ends it. A panel can run only one such loop at a time. Callbacks keep running meanwhile,
// so callers must expect any panel to have changed on return.
int uiRunPopup(int panel) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (p->popupLoop != nullptr || p->kind == UI_PANEL_SHEET) return UI_ERR_ARGUMENT;
    const int r = uiInstallPopup(panel);
    if (r != UI_OK) return r;
    QEventLoop loop;
    // Points to a local object, so it must be cleared before this function returns; while set, it
    // also marks the panel as running.
    p->popupLoop = &loop;
    p->popupDone = false;
    p->popupResult = 0;
    loop.exec();
    // A callback may have discarded the panel during the loop, so the old pointer must not be used
    // again.
    p = findPanel(panel);
    if (p == nullptr) return 0;  // discarded while it ran
    p->popupLoop = nullptr;
    // Read before uiRemovePopup, whose hiding of the window can run further code. If the loop
    // ended without uiEndPopup, this is still the 0 set above.
    const int result = p->popupResult;
    uiRemovePopup(panel);
    return result;
}

int uiEndPopup(int panel, int code) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (p->popupLoop == nullptr) return UI_ERR_ARGUMENT;
    p->popupDone = true;
    p->popupResult = code;
    // Only asks the loop to end: the caller's code runs on to its end first, and then uiRunPopup
    // hides the panel. A panel shown with uiInstallPopup alone has no loop and is refused above.
    p->popupLoop->exit(code);
    return UI_OK;
}

// Positions the client area, not the frame: on the screen for a top-level panel, from the parent's
// client area for a child. A page's place is set by its tab control.
int uiSetPanelPos(int panel, int top, int left) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (p->kind == UI_PANEL_SHEET) return UI_ERR_ATTRIBUTE;
    setClientPos(*p, left, top);
    return UI_OK;
}

int uiSetPanelSize(int panel, int height, int width) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (p->kind == UI_PANEL_SHEET) return UI_ERR_ATTRIBUTE;
    if (height <= 0 || width <= 0) return UI_ERR_VALUE;
    setClientSize(*p, width, height);
    return UI_OK;
}

int uiSetPanelAttribute(int panel, int attribute, int value) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    // Size and position now, to fill in the value that a single attribute leaves alone. For a
    // panel at left 40, top 60, setting LEFT to 100 becomes a call with top 60 and left 100.
    const QSize size = p->clientSize();
    const QPoint pos = p->clientOrigin();
    switch (attribute) {
        case UI_ATTR_LEFT:
            return uiSetPanelPos(panel, pos.y(), value);
        case UI_ATTR_TOP:
            return uiSetPanelPos(panel, value, pos.x());
        case UI_ATTR_FRAME_LEFT:
        case UI_ATTR_FRAME_TOP: {
            if (p->kind != UI_PANEL_TOP) return UI_ERR_ATTRIBUTE;
            QPoint corner = vq4fit::frameGeometry(p->window.data()).topLeft();
            (attribute == UI_ATTR_FRAME_LEFT ? corner.rx() : corner.ry()) = value;
            // The frame move is the program's own, so it is kept quiet and the new client position
            // is recorded as already known.
            ++p->quietGeometry;
            vq4fit::moveFrame(p->window.data(), corner);
            p->lastPos = p->clientOrigin();
            --p->quietGeometry;
            return UI_OK;
        }
        case UI_ATTR_CLOSE_WHILE_BUSY:
            if (p->kind != UI_PANEL_TOP) return UI_ERR_ATTRIBUTE;
            p->closeWhileBusy = value != 0;
            return UI_OK;
        case UI_ATTR_WIDTH:
            return uiSetPanelSize(panel, size.height(), value);
        case UI_ATTR_HEIGHT:
            return uiSetPanelSize(panel, value, size.width());
        case UI_ATTR_VISIBLE:
            return value != 0 ? uiDisplayPanel(panel) : uiHidePanel(panel);
        case UI_ATTR_DIMMED:
            p->window->setEnabled(value == 0);
            return UI_OK;
        case UI_ATTR_WINDOW_ZOOM: {
            if (p->kind == UI_PANEL_SHEET) return UI_ERR_ATTRIBUTE;
            Qt::WindowStates state = Qt::WindowNoState;
            if (value == UI_WINDOW_MINIMIZE)
                state = Qt::WindowMinimized;
            else if (value == UI_WINDOW_MAXIMIZE)
                state = Qt::WindowMaximized;
            else if (value != UI_WINDOW_NORMAL)
                return UI_ERR_VALUE;
            p->window->setWindowState(state);
            return UI_OK;
        }
        case UI_ATTR_MOUSE_CURSOR:
            // Stored even while the busy cursor is shown; applyCursor shows it once the window is
            // no longer blocked.
            p->cursor = value;
            p->applyCursor();
            return UI_OK;
        case UI_ATTR_BACKCOLOR: {
            p->backColor = value;
            QPalette pal = p->canvas->palette();
            // A value from 0 up is a colour as 0xRRGGBB; a negative one returns to the default
            // palette and stops the canvas from filling its background.
            if (value >= 0) {
                pal.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(value)));
                p->canvas->setAutoFillBackground(true);
            } else {
                pal = QPalette();
                p->canvas->setAutoFillBackground(false);
            }
            p->canvas->setPalette(pal);
            return UI_OK;
        }
        case UI_ATTR_MIN_WIDTH:
        case UI_ATTR_MIN_HEIGHT: {
            if (p->kind == UI_PANEL_SHEET) return UI_ERR_ATTRIBUTE;
            // The attributes speak of the client area, the window's minimum includes the menu bar:
            // a minimum height of 200 with a bar of 22 is set as 222. The bar's height is the one
            // at the time of the call.
            QSize min = p->window->minimumSize();
            if (attribute == UI_ATTR_MIN_WIDTH)
                min.setWidth(std::max(0, value));
            else
                min.setHeight(std::max(0, value) + menuBarHeight(*p));
            p->window->setMinimumSize(min);
            return UI_OK;
        }
        case UI_ATTR_SCROLL_BARS:
            if (value != UI_SCROLL_NONE && value != UI_SCROLL_HORIZONTAL) return UI_ERR_VALUE;
            p->scrollBars = value;
            p->scroll->setHorizontalScrollBarPolicy(
                value == UI_SCROLL_HORIZONTAL ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            // Without a bar nobody could scroll back, so the canvas returns to its left edge
            // before it is fitted.
            if (value == UI_SCROLL_NONE) p->scroll->horizontalScrollBar()->setValue(0);
            p->fitCanvas();
            return UI_OK;
        case UI_ATTR_HSCROLL_OFFSET:
            // The scroll bar limits the value to its range, so an offset too large ends at the
            // right edge.
            p->scroll->horizontalScrollBar()->setValue(value);
            return UI_OK;
        default:
            return UI_ERR_ATTRIBUTE;
    }
}

int uiSetPanelAttribute(int panel, int attribute, const char* value) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (attribute != UI_ATTR_TITLE) return UI_ERR_ATTRIBUTE;
    p->window->setWindowTitle(toQ(value));
    return UI_OK;
}

int uiGetPanelAttribute(int panel, int attribute, int* value) {
    UI_GUARD();
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    switch (attribute) {
        case UI_ATTR_LEFT:
            *value = p->clientOrigin().x();
            return UI_OK;
        case UI_ATTR_TOP:
            *value = p->clientOrigin().y();
            return UI_OK;
        case UI_ATTR_FRAME_LEFT:
        case UI_ATTR_FRAME_TOP: {
            if (p->kind != UI_PANEL_TOP) return UI_ERR_ATTRIBUTE;
            const QPoint corner = vq4fit::frameGeometry(p->window.data()).topLeft();
            *value = attribute == UI_ATTR_FRAME_LEFT ? corner.x() : corner.y();
            return UI_OK;
        }
        case UI_ATTR_WIDTH:
            *value = p->clientSize().width();
            return UI_OK;
        case UI_ATTR_HEIGHT:
            *value = p->clientSize().height();
            return UI_OK;
        case UI_ATTR_VISIBLE:
            *value = p->window->isVisible() ? 1 : 0;
            return UI_OK;
        case UI_ATTR_DIMMED:
            *value = p->window->testAttribute(Qt::WA_Disabled) ? 1 : 0;
            return UI_OK;
        case UI_ATTR_WINDOW_ZOOM: {
            // Minimized is tested first, because a window minimized from the maximized state
            // carries both flags.
            const Qt::WindowStates s = p->window->windowState();
            *value = (s & Qt::WindowMinimized)   ? UI_WINDOW_MINIMIZE
                     : (s & Qt::WindowMaximized) ? UI_WINDOW_MAXIMIZE
                                                 : UI_WINDOW_NORMAL;
            return UI_OK;
        }
        case UI_ATTR_MOUSE_CURSOR:
            *value = p->cursor;
            return UI_OK;
        // Without a colour of its own the panel reports the palette's, with the alpha byte cut
        // off: 0xFFF0F0F0 is returned as 0xF0F0F0.
        case UI_ATTR_BACKCOLOR:
            *value = p->backColor >= 0
                         ? p->backColor
                         : static_cast<int>(p->canvas->palette().color(QPalette::Window).rgb() &
                                            0xFFFFFF);
            return UI_OK;
        case UI_ATTR_MIN_WIDTH:
            *value = p->window->minimumWidth();
            return UI_OK;
        // Takes the menu bar off again, the reverse of setting it. With no minimum set, 0 minus a
        // bar of 22 would be negative, hence the limit at 0.
        case UI_ATTR_MIN_HEIGHT:
            *value = std::max(0, p->window->minimumHeight() - menuBarHeight(*p));
            return UI_OK;
        case UI_ATTR_SCROLL_BARS:
            *value = p->scrollBars;
            return UI_OK;
        case UI_ATTR_HSCROLL_OFFSET:
            *value = p->scroll->horizontalScrollBar()->value();
            return UI_OK;
        // Height the horizontal bar takes from the client area, from its size hint, so it is known
        // before the panel is shown.
        case UI_ATTR_SCROLL_BAR_SIZE:
            *value = p->scrollBars == UI_SCROLL_HORIZONTAL
                         ? p->scroll->horizontalScrollBar()->sizeHint().height()
                         : 0;
            return UI_OK;
        case UI_ATTR_MENU_BAR:
            *value = p->menuBar;
            return UI_OK;
        case UI_ATTR_PANEL_PARENT:
            *value = p->parent;
            return UI_OK;
        case UI_ATTR_PANEL_KIND:
            *value = p->kind;
            return UI_OK;
        case UI_ATTR_CLOSE_WHILE_BUSY:
            *value = p->closeWhileBusy ? 1 : 0;
            return UI_OK;
        default:
            return UI_ERR_ATTRIBUTE;
    }
}

int uiGetPanelAttribute(int panel, int attribute, std::string* value) {
    UI_GUARD();
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (attribute != UI_ATTR_TITLE) return UI_ERR_ATTRIBUTE;
    *value = toStd(p->window->windowTitle());
    return UI_OK;
}

// The run time check is left to the string version called here. On an error the buffer is not
// written, so callers must look at the result first.
int uiGetPanelAttribute(int panel, int attribute, char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return UI_ERR_ARGUMENT;
    std::string text;
    const int r = uiGetPanelAttribute(panel, attribute, &text);
    if (r == UI_OK) copyToBuffer(toQ(text.c_str()), buffer, bufferSize);
    return r;
}

int uiInstallPanelCallback(int panel, UiCallbackFn callback, void* callbackData) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    p->callback = callback;
    p->callbackData = callbackData;
    return UI_OK;
}

int uiInstallPanelCallbackByName(int panel, const char* callbackName, void* callbackData) {
    UI_GUARD();
    const UiCallbackFn fn = uiFindCallback(callbackName);
    // An unknown name leaves the callback installed before in place.
    if (fn == nullptr) return UI_ERR_CALLBACK;
    return uiInstallPanelCallback(panel, fn, uiCallbackDataOf(callbackName, callbackData));
}

QWidget* uiGetPanelWidget(int panel) {
    if (guard() != UI_OK) return nullptr;
    Panel* p = findPanel(panel);
    return p == nullptr ? nullptr : p->window.data();
}

int uiPanelFromWidget(const QWidget* widget) {
    if (guard() != UI_OK || widget == nullptr) return 0;
    const int panel = ownerOf(widget).panel;
    // A discarded panel's widgets live on until the event loop deletes them, so the handle found
    // on the widget is checked against the table before it is returned.
    return findPanel(panel) != nullptr ? panel : 0;
}
