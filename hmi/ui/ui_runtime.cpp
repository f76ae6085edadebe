// Run time of the panel layer: the application object with its event dispatch, the handle tables,
// the event loops, the callback table, timer suspension, beep, cursor and cross-thread calls.

#include "ui/ui_runtime.h"

#include <QAction>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSessionManager>
#include <QShortcut>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

#include "ui/ui_internal.h"

namespace vq4ui::detail {

// The one Runtime that every function here works on. It is built on the first call and lives until
// the process ends, so it outlasts the application object and can serve a second uiInitRunTime
// after uiCloseRunTime.
Runtime& rt() {
    static Runtime runtime;
    return runtime;
}

bool isGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Common entry check of the calls that touch Qt or the tables. The application is tested first, so
// a call before uiInitRunTime reports the missing run time and not a wrong thread.
int guard() {
    if (rt().app.isNull()) return UI_ERR_RUNTIME;
    if (!isGuiThread()) return UI_ERR_THREAD;
    return UI_OK;
}

int newHandle() {
    return rt().nextHandle++;
}

// The map keeps ownership; the pointer returned is only borrowed. A callback may discard the
// panel, so look the handle up again after running one instead of keeping the pointer.
Panel* findPanel(int handle) {
    auto& panels = rt().panels;
    auto it = panels.find(handle);
    return it == panels.end() ? nullptr : it->second.get();
}

// The slots hold bare Ctrl pointers that findCtrl returns without asking the panel again. They
// must therefore be emptied whenever a control goes away, or a later lookup could return a
// destroyed one.
void forgetCtrlLookups() {
    rt().lookups.fill({});
}

Ctrl* findCtrl(int panel, int ctrl) {
    auto& lookups = rt().lookups;
    // Each pair of handles maps to one slot: panel 3, control 5 gives 3 * 31 + 5 = 98, then the
    // remainder by the table size. The arithmetic is unsigned so that a negative handle cannot
    // give a negative index.
    CtrlLookup& kept =
        lookups[(static_cast<unsigned>(panel) * 31u + static_cast<unsigned>(ctrl)) %
                lookups.size()];
    // Both handles are compared because different pairs share a slot: (3, 36) and (4, 5) both give
    // 129.
    if (kept.found != nullptr && kept.panel == panel && kept.ctrl == ctrl) return kept.found;
    Panel* p = findPanel(panel);
    if (p == nullptr) return nullptr;
    auto it = p->ctrls.find(ctrl);
    if (it == p->ctrls.end()) return nullptr;
    // Only a hit is stored, replacing whatever pair held the slot. A miss is not remembered, so a
    // control created later under the same handle is found.
    kept = {panel, ctrl, it->second.get()};
    return kept.found;
}

MenuBar* findMenuBar(int handle) {
    auto& bars = rt().menuBars;
    auto it = bars.find(handle);
    return it == bars.end() ? nullptr : it->second.get();
}

Toolbar* findToolbar(int handle) {
    auto& bars = rt().toolbars;
    auto it = bars.find(handle);
    return it == bars.end() ? nullptr : it->second.get();
}

// Runs a program callback and returns its result. A missing callback and one that threw both give
// 0, which the key and mouse dispatch read as "not swallowed", so the event goes on to Qt.
int callSafely(UiCallbackFn fn, int panel, int control, int event, void* data, int d1, int d2) {
    if (fn == nullptr) return 0;
    // An exception must not unwind through Qt's event handling: report it and go on.
    try {
        return fn(panel, control, event, data, d1, d2);
    } catch (const std::exception& e) {
        std::fprintf(stderr,
                     "vq4 panel layer: callback (panel %d, control %d, event %d) threw: %s\n",
                     panel, control, event, e.what());
    } catch (...) {
        std::fprintf(stderr,
                     "vq4 panel layer: callback (panel %d, control %d, event %d) threw an "
                     "unknown exception\n",
                     panel, control, event);
    }
    return 0;
}

// The function and its data are read before the call and the Ctrl is not touched afterwards, so
// the callback may discard its own control.
int dispatchCtrl(int panel, int ctrl, int event, int d1, int d2) {
    Ctrl* c = findCtrl(panel, ctrl);
    if (c == nullptr || c->callback == nullptr) return 0;
    return callSafely(c->callback, panel, ctrl, event, c->callbackData, d1, d2);
}

// Control 0 in the callback's arguments stands for the panel itself; ownerOf uses the same
// convention.
int dispatchPanel(int panel, int event, int d1, int d2) {
    Panel* p = findPanel(panel);
    if (p == nullptr || p->callback == nullptr) return 0;
    return callSafely(p->callback, panel, 0, event, p->callbackData, d1, d2);
}

static const char* const kPanelProperty = "vq4uiPanel";
static const char* const kCtrlProperty = "vq4uiCtrl";

void markPanelWidget(QWidget* widget, int panel) {
    widget->setProperty(kPanelProperty, panel);
}

// Sets both marks, so ownerOf finds panel and control on the same widget without walking further
// up.
void markCtrlWidget(QWidget* widget, int panel, int ctrl) {
    widget->setProperty(kPanelProperty, panel);
    widget->setProperty(kCtrlProperty, ctrl);
}

// Walks up from the widget to the nearest mark, so a click on an unmarked inner part of a compound
// control still finds that control, and a widget on a nested panel finds the inner panel. An
// unmarked chain gives a default Owner.
Owner ownerOf(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // The control mark is tested first: a control's widget carries the panel mark too, and
        // testing that first would report every control as bare panel background.
        const QVariant ctrl = w->property(kCtrlProperty);
        if (ctrl.isValid()) return Owner{w->property(kPanelProperty).toInt(), ctrl.toInt()};
        const QVariant panel = w->property(kPanelProperty);
        if (panel.isValid()) return Owner{panel.toInt(), 0};
    }
    return Owner{};
}

// Looks at this widget alone, unlike ownerOf, which also accepts a mark on a parent.
static bool isOwnCtrlWidget(const QWidget* widget) {
    return widget->property(kCtrlProperty).isValid();
}

// An unknown value takes the same path as the default cursor: isDefault becomes true and the arrow
// returned is just a placeholder that uiSetMouseCursor does not push.
QCursor cursorShape(int cursor, bool* isDefault) {
    *isDefault = false;
    switch (cursor) {
        case UI_CURSOR_ARROW:
            return QCursor(Qt::ArrowCursor);
        case UI_CURSOR_CROSS:
            return QCursor(Qt::CrossCursor);
        case UI_CURSOR_BUSY:
            return QCursor(Qt::WaitCursor);
        case UI_CURSOR_POINTING_HAND:
            return QCursor(Qt::PointingHandCursor);
        case UI_CURSOR_IBEAM:
            return QCursor(Qt::IBeamCursor);
        case UI_CURSOR_SIZE_ALL:
            return QCursor(Qt::SizeAllCursor);
        case UI_CURSOR_FORBIDDEN:
            return QCursor(Qt::ForbiddenCursor);
        case UI_CURSOR_OPEN_HAND:
            return QCursor(Qt::OpenHandCursor);
        default:
            *isDefault = true;
            return QCursor(Qt::ArrowCursor);
    }
}

// Input that a window blocked by a long call must not get. Dropped, not queued: a click made
// while the scanner was busy must not start a command afterwards.
static bool isInputEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
        case QEvent::NativeGesture:
        // Closing a window counts as operator input too, so a blocked window refuses its close
        // box; isBlockedTarget makes the exception for panels with closeWhileBusy.
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// Finds the window an event belongs to even when the receiver is no widget: a shortcut goes by its
// parent, an action by the first widget it is attached to. The result is nullptr when neither
// leads to a widget.
static QWidget* windowOfReceiver(QObject* receiver) {
    if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver)->window();
    if (auto* shortcut = qobject_cast<QShortcut*>(receiver)) {
        auto* owner = qobject_cast<QWidget*>(shortcut->parent());
        return owner != nullptr ? owner->window() : nullptr;
    }
    if (auto* action = qobject_cast<QAction*>(receiver)) {
        for (QObject* o : action->associatedObjects())
            if (o->isWidgetType()) return static_cast<QWidget*>(o)->window();
    }
    return nullptr;
}

// A click on a tab of a window that takes no input is not lost: the tab is kept until the
// program asks for it (uiTabTakeHeldClick), when it can act on it.
void holdTabClick(QObject* receiver, QEvent* event) {
    // Only the press counts, so the release that follows does not record the click again. This
    // test also makes the cast to QMouseEvent below valid.
    if (event->type() != QEvent::MouseButtonPress) return;
    auto* bar = qobject_cast<QTabBar*>(receiver);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (bar == nullptr || mouse->button() != Qt::LeftButton) return;
    const int index = bar->tabAt(mouse->position().toPoint());
    // tabAt gives -1 beside the tabs. A disabled tab is not held either, since a click on it would
    // have had no effect in an open window.
    if (index < 0 || !bar->isTabEnabled(index)) return;
    // There is room for one click: a later one on any tab bar replaces the earlier.
    rt().heldTabBar = bar;
    rt().heldTabIndex = index;
}

// The window of a panel whose close box is heard also while a call keeps it from input
// (UI_ATTR_CLOSE_WHILE_BUSY).
static bool closesWhileBusy(const QObject* receiver) {
    // Compares with the panel's window itself, so a close event sent to a child widget does not
    // match.
    for (const auto& [handle, panel] : rt().panels)
        if (panel->closeWhileBusy && panel->window.data() == receiver) return true;
    return false;
}

// Decides whether notify drops the event. The cheap test of the type comes first, because this
// runs for every event on the GUI thread while any window is blocked.
bool isBlockedTarget(QObject* receiver, QEvent* event) {
    if (!isInputEvent(event->type())) return false;
    if (event->type() == QEvent::Close && closesWhileBusy(receiver)) return false;
    QWidget* window = windowOfReceiver(receiver);
    if (window == nullptr)
        // A shortcut we cannot place could fire a menu command of a blocked window.
        return event->type() == QEvent::Shortcut;
    // Each nested blocking adds a level, and a window named in any of them stays blocked, so the
    // end of an inner level does not free the windows of an outer one.
    for (const auto& level : rt().blocked)
        for (const auto& w : level)
            if (w == window) return true;
    return false;
}

// Key code as the callbacks see it: characters as typed, other keys as UiKey.
static int keyCodeOf(const QKeyEvent* ke) {
    // Named keys are sorted out before the text is looked at, because some of them, such as Escape
    // and Return, also deliver a control character as text. A result of 0 means the key is not
    // reported.
    const int key = ke->key();
    switch (key) {
        case Qt::Key_Escape:
            return UI_KEY_ESC;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return UI_KEY_ENTER;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return UI_KEY_TAB;
        case Qt::Key_Backspace:
            return UI_KEY_BACKSPACE;
        case Qt::Key_Delete:
            return UI_KEY_DELETE;
        case Qt::Key_Insert:
            return UI_KEY_INSERT;
        case Qt::Key_Home:
            return UI_KEY_HOME;
        case Qt::Key_End:
            return UI_KEY_END;
        case Qt::Key_PageUp:
            return UI_KEY_PAGE_UP;
        case Qt::Key_PageDown:
            return UI_KEY_PAGE_DOWN;
        case Qt::Key_Up:
            return UI_KEY_UP;
        case Qt::Key_Down:
            return UI_KEY_DOWN;
        case Qt::Key_Left:
            return UI_KEY_LEFT;
        case Qt::Key_Right:
            return UI_KEY_RIGHT;
        // A modifier or lock key pressed alone is no key press for the callbacks; modifiers travel
        // with the next real key through modifiersOf.
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return 0;
        default:
            break;
    }
    // Relies on UI_KEY_F1 and the codes after it being consecutive, as Qt's are: F5 gives
    // UI_KEY_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return UI_KEY_F1 + (key - Qt::Key_F1);
    // The text already reflects keyboard layout, Shift and Caps Lock, so it is preferred over the
    // key number. Control characters are turned down here: Ctrl+A usually arrives as 0x01 and is
    // handled by the letter case below.
    const QString text = ke->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F)
        return text.at(0).unicode();
    // Qt numbers letters by their capitals, so Ctrl+A (65) becomes 65 + 32 = 97, 'a', while
    // Ctrl+Shift+A stays 65, 'A'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return (ke->modifiers() & Qt::ShiftModifier) ? key : key + ('a' - 'A');
    // Other printable keys without usable text, such as a digit with Ctrl, are reported by their
    // ASCII code.
    if (key >= 0x20 && key < 0x7F) return key;
    return 0;
}

static int modifiersOf(Qt::KeyboardModifiers m) {
    int r = 0;
    if (m & Qt::ShiftModifier) r |= UI_KEY_MOD_SHIFT;
    if (m & Qt::ControlModifier) r |= UI_KEY_MOD_CTRL;
    if (m & Qt::AltModifier) r |= UI_KEY_MOD_ALT;
    return r;
}

// Key press: the focused control's callback first, then its panel's, then the panels holding a
// tab page. Returns true when a callback swallowed the key.
static bool dispatchKey(QWidget* target, QKeyEvent* ke) {
    const int code = keyCodeOf(ke);
    if (code == 0) return false;
    const int mods = modifiersOf(ke->modifiers());
    const Owner owner = ownerOf(target);
    // Panel 0 means no marked widget was found: the key belongs to a window outside the panel
    // layer and goes to Qt untouched.
    if (owner.panel == 0) return false;
    if (owner.ctrl != 0 &&
        dispatchCtrl(owner.panel, owner.ctrl, UI_EVENT_KEYPRESS, code, mods) != 0)
        return true;
    int panel = owner.panel;
    while (panel != 0) {
        // Looked up anew in each round, because the callback before it may have discarded this
        // panel; the walk then ends.
        Panel* p = findPanel(panel);
        if (p == nullptr) break;
        // Read before the callback runs, since that may delete p. Only a sheet passes the key on
        // to its parent; any other kind ends the chain with 0.
        const int next = p->kind == UI_PANEL_SHEET ? p->parent : 0;
        if (dispatchPanel(panel, UI_EVENT_KEYPRESS, code, mods) != 0) return true;
        panel = next;
    }
    return false;
}

// Reports left and right presses and double clicks. True means a callback swallowed the press, so
// the widget never sees it; other buttons always go on to Qt.
static bool dispatchMouse(QWidget* target, QMouseEvent* me) {
    int event = 0;
    const bool dbl = me->type() == QEvent::MouseButtonDblClick;
    if (me->button() == Qt::LeftButton)
        event = dbl ? UI_EVENT_LEFT_DOUBLE_CLICK : UI_EVENT_LEFT_CLICK;
    else if (me->button() == Qt::RightButton)
        event = dbl ? UI_EVENT_RIGHT_DOUBLE_CLICK : UI_EVENT_RIGHT_CLICK;
    else
        return false;
    const Owner owner = ownerOf(target);
    Panel* p = findPanel(owner.panel);
    if (p == nullptr || p->canvas.isNull()) return false;
    // Positions are given in the coordinates of the panel's canvas, for controls as well. Going
    // through the global position makes this independent of which inner widget was hit.
    const QPoint pos = p->canvas->mapFromGlobal(me->globalPosition().toPoint());
    if (owner.ctrl != 0) {
        Ctrl* c = findCtrl(owner.panel, owner.ctrl);
        // A control reports clicks only when reportMouse is set. Otherwise the press goes to the
        // widget as usual and the panel callback does not get it either.
        if (c == nullptr || !c->reportMouse) return false;
        return dispatchCtrl(owner.panel, owner.ctrl, event, pos.x(), pos.y()) != 0;
    }
    // Clicks on the panel's own background only, not on its menu bar or frame.
    if (target != p->canvas.data()) return false;
    return dispatchPanel(owner.panel, event, pos.x(), pos.y()) != 0;
}

static void dispatchFocus(QWidget* target, bool in) {
    const Owner owner = ownerOf(target);
    if (owner.panel == 0) return;
    // Only a gain of focus changes the active panel. On a loss the old value stays, so the panel
    // remains active when the focus leaves the program.
    if (in) rt().activePanel = owner.panel;
    // Inner widgets of a compound control make the panel active but send no focus events of their
    // own; only the widget marked as the control does.
    if (owner.ctrl == 0 || !isOwnCtrlWidget(target)) return;
    dispatchCtrl(owner.panel, owner.ctrl, in ? UI_EVENT_GOT_FOCUS : UI_EVENT_LOST_FOCUS, 0, 0);
    if (!in) {
        // A text box commits what the operator typed when it loses the focus.
        Ctrl* c = findCtrl(owner.panel, owner.ctrl);
        // Looked up again because the lost-focus callback may have discarded the control. Without
        // a change by the operator there is no commit.
        if (c != nullptr && c->kind == UI_CTRL_TEXT_BOX && c->lineModified) {
            // Cleared before the callback: if that moves the focus or opens a popup, the same text
            // is not committed a second time.
            c->lineModified = false;
            dispatchCtrl(owner.panel, owner.ctrl, UI_EVENT_COMMIT, 0, 0);
        }
    }
}

// Application object whose notify sees events before their receivers do. It first drops input for
// blocked windows, then offers keys, clicks and focus changes to the panel callbacks, and hands on
// to Qt what none of them swallowed.
class UiApplication : public QApplication {
  public:
    UiApplication(int& argc, char** argv) : QApplication(argc, argv), guiThread_(thread()) {}

    bool notify(QObject* receiver, QEvent* event) override {
        // Events of objects on other threads are not ours to look at (and our tables belong
        // to the GUI thread).
        if (QThread::currentThread() != guiThread_) return QApplication::notify(receiver, event);
        if (!rt().blocked.empty() && isBlockedTarget(receiver, event)) {
            // An event starts out accepted, and Qt would take an accepted close as consent and
            // hide the window. Ignoring it keeps the window open.
            if (event->type() == QEvent::Close) event->ignore();
            holdTabClick(receiver, event);
            return true;
        }
        const QEvent::Type type = event->type();
        // Only these reach the panels' callbacks, which may delete the receiver; a guard for
        // every event of every widget (paints, updates) would cost more than the rest here.
        if (receiver->isWidgetType() &&
            (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
             type == QEvent::MouseButtonDblClick || type == QEvent::FocusIn ||
             type == QEvent::FocusOut)) {
            // Becomes null by itself when the callback deletes the widget, which a plain pointer
            // could not show.
            QPointer<QObject> alive(receiver);
            auto* widget = static_cast<QWidget*>(receiver);
            switch (type) {
                case QEvent::KeyPress:
                    // A swallowed key ends here, so the widget neither types it nor passes it on
                    // to its parents.
                    if (dispatchKey(widget, static_cast<QKeyEvent*>(event))) return true;
                    break;
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonDblClick:
                    if (dispatchMouse(widget, static_cast<QMouseEvent*>(event))) return true;
                    break;
                case QEvent::FocusIn:
                    // Focus callbacks cannot swallow the event; the widget still gets it below, or
                    // its caret and frame would not follow the focus.
                    dispatchFocus(widget, true);
                    break;
                case QEvent::FocusOut:
                    dispatchFocus(widget, false);
                    break;
                default:
                    break;
            }
            // The receiver is gone, so there is nothing left to deliver to; passing the event on
            // would use a deleted object.
            if (alive.isNull()) return true;
        }
        return QApplication::notify(receiver, event);
    }

  private:
    QThread* const guiThread_;
};

// Texts of the system are single bytes of code page 1252 (language files, library texts); the
// five bytes 1252 leaves unassigned keep their C1 code points.
static const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes from 0x80 to 0x9F go through the table, for example 0x85 takes entry 5, 0x2026; every
// other byte equals its code point. A null pointer gives a null QString.
QString toQ(const char* text) {
    if (text == nullptr) return QString();
    QString out;
    // Read as unsigned because plain char may be signed, and bytes from 0x80 up would then fail
    // the range test.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p >= 0x80 && *p < 0xA0)
            out.append(QChar(kCp1252High[*p - 0x80]));
        else
            out.append(QChar(static_cast<char16_t>(*p)));
    }
    return out;
}

// Reverse of toQ, one byte per UTF-16 unit. What code page 1252 lacks becomes '?', and a character
// outside the basic plane, being two units, becomes two of them.
std::string toStd(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // The range 0x80 to 0x9F is left to the table search: 0x0081 is found as entry 1 and
        // returns to byte 0x81, while 0x0080 is not in the table and becomes '?'.
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (kCp1252High[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.push_back(mapped);
    }
    return out;
}

// The result is always terminated, and longer text is cut: "Panel" in a buffer of 4 becomes "Pan".
// With a null buffer or a size of 0 or less nothing is written.
void copyToBuffer(const QString& text, char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return;
    const std::string bytes = toStd(text);
    const size_t n = std::min(bytes.size(), static_cast<size_t>(bufferSize - 1));
    std::copy_n(bytes.data(), n, buffer);
    buffer[n] = 0;
}

}  // namespace vq4ui::detail

using namespace vq4ui::detail;

int uiInitRunTime(int argc, char** argv) {
    // Qt allows one application object per process, so a second call, or one made beside another
    // Qt application, is refused before anything changes.
    if (QCoreApplication::instance() != nullptr) return UI_ERR_RUNTIME;
    Runtime& r = rt();
    r.argStore.clear();
    for (int i = 0; i < argc && argv != nullptr; ++i)
        r.argStore.emplace_back(argv[i] != nullptr ? argv[i] : "");
    // Qt expects at least the program name in argv, so an empty list gets one.
    if (r.argStore.empty()) r.argStore.emplace_back("vq4_hmi");
    r.argv.clear();
    // Done in a second pass once the store is complete: a growing vector may move its strings and
    // leave pointers taken earlier dangling.
    for (auto& s : r.argStore) r.argv.push_back(s.data());
    r.argv.push_back(nullptr);
    r.argc = static_cast<int>(r.argStore.size());

    // QApplication keeps a reference to argc and uses argv for as long as it lives, which is why
    // both sit in the Runtime and not on this stack.
    auto* app = new UiApplication(r.argc, r.argv.data());
    // Panels end through uiQuitUserInterface, never because the last window was hidden.
    app->setQuitOnLastWindowClosed(false);
    r.app = app;
    // Lives on the GUI thread, so calls queued to it run there. As a child of the application it
    // is deleted with it.
    auto* invoker = new QObject(app);
    r.invoker = invoker;
    {
        std::lock_guard<std::mutex> lock(r.postMutex);
        r.postTarget = invoker;
    }
    // The desktop session asks here before it ends; a non-zero answer from the main callback
    // cancels the logout.
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager& manager) {
        if (uiDeliverEndTask() != 0) manager.cancel();
    });
    return UI_OK;
}

int uiCloseRunTime() {
    UI_GUARD();
    Runtime& r = rt();
    // Panels go first, while the application object still exists, since widgets must not outlive
    // it.
    uiDiscardAllPanels();
    if (r.programCursorPushed) QGuiApplication::restoreOverrideCursor();
    {
        // From here on uiPostToGui and uiCallOnGui find no target and return UI_ERR_RUNTIME.
        // uiPostToGui queues under the same lock, so it cannot add a call after this.
        std::lock_guard<std::mutex> lock(r.postMutex);
        r.postTarget = nullptr;
    }
    // Carries out the pending deleteLater calls now, while the objects can still be destroyed
    // under a living application.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication* app = r.app.data();
    r.menuBars.clear();
    r.toolbars.clear();
    r.callbacks.clear();
    r.builders.clear();
    r.timerSuspend.store(0);
    r.beeps = 0;
    r.mainCallback = nullptr;
    r.mainCallbackData = nullptr;
    r.runStack.clear();
    r.activePanel = 0;
    r.programCursor = UI_CURSOR_DEFAULT;
    r.programCursorPushed = false;
    r.popupHook = nullptr;
    r.blocked.clear();
    // Cleared before the delete, so code that runs during the destruction and calls back into this
    // layer is turned away by guard.
    r.app = nullptr;
    delete app;
    return UI_OK;
}

QApplication* uiApplication() {
    return rt().app.data();
}

bool uiIsGuiThread() {
    return !rt().app.isNull() && isGuiThread();
}

int uiRunUserInterface() {
    UI_GUARD();
    Runtime& r = rt();
    QEventLoop loop;
    r.runLoops.push_back(&loop);
    // The entry holds the exit code and whether quit was asked. It is pushed together with the
    // loop, so both vectors share one index and uiQuitUserInterface finds the innermost loop at
    // their ends.
    r.runStack.emplace_back(0, false);
    const size_t level = r.runStack.size();
    // Ends through uiQuitUserInterface, or when the whole application is asked to end.
    if (!r.runStack[level - 1].second) loop.exec();
    int code = 0;
    // Entries are addressed by level, not by the end of the stack. If the stack was emptied while
    // the loop ran, there is no code to read and the result is 0.
    if (r.runStack.size() >= level) {
        code = r.runStack[level - 1].first;
        r.runStack.resize(level - 1);
        r.runLoops.resize(level - 1);
    }
    return code;
}

int uiQuitUserInterface(int code) {
    UI_GUARD();
    Runtime& r = rt();
    if (r.runStack.empty()) return UI_ERR_ARGUMENT;
    // The code travels through this entry; the result of the loop's own exec is not used.
    r.runStack.back() = {code, true};
    // An inner popup or long-call loop returns first; then this run loop ends.
    r.runLoops.back()->exit(code);
    return UI_OK;
}

int uiProcessSystemEvents() {
    UI_GUARD();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Delivers what was posted while the events above were being handled.
    QCoreApplication::sendPostedEvents();
    return UI_OK;
}

int uiProcessDrawEvents() {
    UI_GUARD();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return UI_OK;
}

int uiDelay(double seconds) {
    UI_GUARD();
    // Zero or a negative time returns at once, without even handling paint events.
    if (seconds <= 0.0) return UI_OK;
    QEventLoop loop;
    // Rounds to whole milliseconds: 0.0126 s gives 12.6 + 0.5 = 13.1, so 13. The timer must be set
    // before exec, which returns only when it fires.
    QTimer::singleShot(static_cast<int>(seconds * 1000.0 + 0.5), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return UI_OK;
}

int uiInstallMainCallback(UiCallbackFn callback, void* callbackData) {
    UI_GUARD();
    rt().mainCallback = callback;
    rt().mainCallbackData = callbackData;
    return UI_OK;
}

int uiDeliverEndTask() {
    UI_GUARD();
    // Without a main callback callSafely gives 0, which lets the session end.
    return callSafely(rt().mainCallback, 0, 0, UI_EVENT_END_TASK, rt().mainCallbackData, 0, 0);
}

int uiRegisterCallback(const char* name, UiCallbackFn function, void* data) {
    UI_GUARD();
    if (name == nullptr || *name == 0 || function == nullptr) return UI_ERR_ARGUMENT;
    // A name registered again replaces the earlier entry. The name field stays null because the
    // table's key already carries it.
    rt().callbacks[name] = UiCallbackEntry{nullptr, function, data};
    return UI_OK;
}

int uiRegisterCallbacks(const UiCallbackEntry* entries, int count) {
    UI_GUARD();
    if (entries == nullptr || count < 0) return UI_ERR_ARGUMENT;
    for (int i = 0; i < count; ++i) {
        // Stops at the first entry that is refused; those before it stay registered.
        const int r = uiRegisterCallback(entries[i].name, entries[i].function, entries[i].data);
        if (r != UI_OK) return r;
    }
    return UI_OK;
}

UiCallbackFn uiFindCallback(const char* name) {
    // A wrong thread or a missing run time looks the same to the caller as an unknown name:
    // nullptr.
    if (guard() != UI_OK || name == nullptr) return nullptr;
    auto it = rt().callbacks.find(name);
    return it == rt().callbacks.end() ? nullptr : it->second.function;
}

void* uiCallbackDataOf(const char* name, void* callbackData) {
    // Data given by the caller wins over the registered data and is returned before the table is
    // touched.
    if (callbackData != nullptr || guard() != UI_OK || name == nullptr) return callbackData;
    auto it = rt().callbacks.find(name);
    return it == rt().callbacks.end() ? nullptr : it->second.data;
}

int uiRegisterPanelBuilder(const char* file, int panelId, UiPanelBuilder builder) {
    UI_GUARD();
    if (file == nullptr || builder == nullptr) return UI_ERR_ARGUMENT;
    // A second builder for the same file and panel id replaces the first.
    rt().builders[{file, panelId}] = builder;
    return UI_OK;
}

int uiSuspendTimerCallbacks() {
    UI_GUARD();
    // Suspensions are counted, so nested users each need their own resume before the timers tick
    // again.
    rt().timerSuspend.fetch_add(1);
    return UI_OK;
}

int uiResumeTimerCallbacks() {
    UI_GUARD();
    int current = rt().timerSuspend.load();
    // A plain subtraction could go below 0 when resumes outnumber suspends. On a failed exchange
    // current is reloaded, so the test for above 0 is repeated with the new value; at 0 nothing
    // changes.
    while (current > 0 && !rt().timerSuspend.compare_exchange_weak(current, current - 1)) {
    }
    return UI_OK;
}

int uiGetTimerSuspendCount() {
    return rt().timerSuspend.load();
}

int uiBeep() {
    UI_GUARD();
    ++rt().beeps;
    QApplication::beep();
    return UI_OK;
}

int uiGetBeepCount() {
    return rt().beeps;
}

int uiSetMouseCursor(int cursor) {
    UI_GUARD();
    Runtime& r = rt();
    // Qt keeps override cursors on a stack. Without taking off the previous one, each call would
    // leave another behind and the default would never come back.
    if (r.programCursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        r.programCursorPushed = false;
    }
    bool isDefault = false;
    const QCursor shape = cursorShape(cursor, &isDefault);
    // An unknown value is recorded as the default, so uiGetMouseCursor tells what is really in
    // force.
    r.programCursor = isDefault ? UI_CURSOR_DEFAULT : cursor;
    if (!isDefault) {
        QGuiApplication::setOverrideCursor(shape);
        r.programCursorPushed = true;
    }
    return UI_OK;
}

int uiGetMouseCursor() {
    return rt().programCursor;
}

int uiSetActivePanel(int panel) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    rt().activePanel = panel;
    // A sheet has no window of its own to raise, and a hidden window is not brought up by becoming
    // active.
    if (p->kind != UI_PANEL_SHEET && !p->window.isNull() && p->window->isVisible()) {
        p->window->raise();
        p->window->activateWindow();
    }
    // Keys go where the focus is: into the panel, unless a control of it has the focus already.
    if (!p->canvas.isNull()) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || ownerOf(focus).panel != panel)
            p->canvas->setFocus(Qt::OtherFocusReason);
    }
    // Set again because raising the window and moving the focus can run focus callbacks, and these
    // may have made another panel active in between.
    rt().activePanel = panel;
    return UI_OK;
}

int uiGetActivePanel() {
    if (guard() != UI_OK) return 0;
    const int active = rt().activePanel;
    // The stored handle may belong to a panel discarded since; it then counts as none.
    return findPanel(active) != nullptr ? active : 0;
}

int uiPostToGui(std::function<void()> function) {
    if (!function) return UI_ERR_ARGUMENT;
    Runtime& r = rt();
    // Held until the call is queued, so uiCloseRunTime cannot withdraw the target between the test
    // and its use.
    std::lock_guard<std::mutex> lock(r.postMutex);
    if (r.postTarget == nullptr) return UI_ERR_RUNTIME;
    QMetaObject::invokeMethod(
        r.postTarget,
        [fn = std::move(function)] {
            // The caller has long gone on, so nobody is left to receive an exception. It is
            // reported here and kept from unwinding through Qt's event loop.
            try {
                fn();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vq4 panel layer: posted call threw: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "vq4 panel layer: posted call threw an unknown exception\n");
            }
        },
        Qt::QueuedConnection);
    // Means queued, not run: the function may still be waiting when this returns.
    return UI_OK;
}

int uiCallOnGui(const std::function<void()>& function) {
    if (!function) return UI_ERR_ARGUMENT;
    // A blocking queued call to one's own thread would wait for itself for ever, so the function
    // runs directly and its exceptions pass straight to the caller.
    if (uiIsGuiThread()) {
        function();
        return UI_OK;
    }
    QObject* target = nullptr;
    {
        Runtime& r = rt();
        std::lock_guard<std::mutex> lock(r.postMutex);
        // Only copied under the lock. Holding it during the wait would deadlock as soon as the
        // function on the GUI thread called uiPostToGui.
        target = r.postTarget;
    }
    if (target == nullptr) return UI_ERR_RUNTIME;
    std::exception_ptr error;
    // Stays false when the call was dropped without running, which the return below turns into
    // UI_ERR_RUNTIME.
    bool ran = false;
    QMetaObject::invokeMethod(
        target,
        [&] {
            ran = true;
            try {
                function();
            } catch (...) {
                // Caught on the GUI thread and carried over, then thrown again in the waiting
                // thread once the blocking call has returned.
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error) std::rethrow_exception(error);
    return ran ? UI_OK : UI_ERR_RUNTIME;
}
