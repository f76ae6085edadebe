// Controls of the panel layer: creation, callbacks, values, attributes and timers.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "ui/ui_internal.h"
#include "ui/ui_panel.h"
#include "ui/ui_runtime.h"

namespace vq4ui::detail {

namespace {

// Kinds whose widget has no caption of its own, so placeNewCtrl gives them a QLabel on the canvas.
// Text messages, command buttons and check boxes fall to false because makeWidget passes the label
// text to the widget itself.
bool hasSeparateLabel(int kind) {
    switch (kind) {
        case UI_CTRL_STRING:
        case UI_CTRL_NUMERIC:
        case UI_CTRL_TEXT_BOX:
        case UI_CTRL_RING:
        case UI_CTRL_LIST_BOX:
        case UI_CTRL_TABLE:
        case UI_CTRL_DECORATION:
        case UI_CTRL_CUSTOM:
        case UI_CTRL_TAB:
            return true;
        default:
            return false;
    }
}

// Used by placeNewCtrl for a width or height that was not given as a positive number. The two are
// replaced independently: a string control asked for with width 200 and height 0 becomes 200 by
// 22.
QSize defaultSize(int kind) {
    switch (kind) {
        case UI_CTRL_STRING:
            return {120, 22};
        case UI_CTRL_NUMERIC:
            return {80, 22};
        case UI_CTRL_TEXT_BOX:
            return {200, 80};
        case UI_CTRL_COMMAND_BUTTON:
            return {80, 26};
        case UI_CTRL_RING:
            return {120, 24};
        case UI_CTRL_LIST_BOX:
            return {150, 100};
        case UI_CTRL_TABLE:
            return {300, 100};
        case UI_CTRL_DECORATION:
            return {100, 60};
        default:
            return {100, 22};
    }
}

// Turns a 0xRRGGBB number into the "#rrggbb" form style sheets take, for example 0xFF8000 into
// "#ff8000". Callers check for the negative "no colour" mark first, since it would come out as a
// real colour here.
QString colorName(int rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb) | 0xFF000000u).name();
}

// Fifteen significant digits are few enough to hide binary rounding: 0.1 + 0.2 shows as "0.3".
// Whole values get no trailing zeros, so 1.0 shows as "1".
QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

// Strict parse: surrounding blanks are dropped, but the rest must be one whole number. " 42 "
// gives 42, while "2.5" and an empty text fail and leave *out untouched, so callers can keep a
// default in it.
bool textToInt(const QString& text, int* out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok) *out = v;
    return ok;
}

bool textToDouble(const QString& text, double* out) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok) *out = v;
    return ok;
}

// A text message: a label that, in its eliding mode (UI_ATTR_TEXT_ELIDE), shows a text too long
// for its width cut at the right with "…" and the whole text as its tool tip. Fields whose width
// the panel's layout fixes (the status line) use it; the others show their text as it is.
class TextMessage : public QLabel {
  public:
    // The class has no Q_OBJECT, so its meta object still says "QLabel". applyCtrlStyle's class
    // selector therefore matches it, and the code tells it from a plain label by dynamic_cast, not
    // by qobject_cast.
    explicit TextMessage(const QString& text) : QLabel(text), full_(text) {}
    void setFullText(const QString& text) {
        // The status pass sets its texts twice a second, mostly to what they are.
        if (text == full_) return;
        full_ = text;
        refit();
    }
    // The text as it was set, even while a shortened one is displayed; text() would return the cut
    // form with the "…".
    const QString& fullText() const { return full_; }
    void setEliding(bool on) {
        eliding_ = on;
        refit();
    }
    bool eliding() const { return eliding_; }

  protected:
    // A new width changes how much of the text fits, so the cut is worked out again from full_ and
    // not from what is shown. Widening the control thus brings the hidden part back.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        if (eliding_) refit();
    }

  private:
    // Works out the displayed text and the tool tip from full_ and the mode. Both are compared
    // with the present ones first, so that a call without effect causes no new layout or repaint.
    void refit() {
        QString shown = full_;
        if (eliding_) {
            // QLabel by default indents its text by half an "x" when it has a frame, which takes
            // room from the text. The 2 pixels are spare: without frame and margin, a contents
            // width of 100 leaves 98 for the text.
            const int indent = frameWidth() > 0 ? fontMetrics().horizontalAdvance('x') / 2 : 0;
            const int room = contentsRect().width() - 2 * margin() - indent - 2;
            shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(room, 0));
        }
        if (shown != text()) QLabel::setText(shown);
        const QString tip = shown == full_ ? QString() : full_;
        if (tip != toolTip()) setToolTip(tip);
    }

    QString full_;
    bool eliding_ = false;
};

// The place where a control's value is shown as text, for the text kinds.
QString textOf(const Ctrl& c) {
    // The TextMessage test has to come before the QLabel one: a TextMessage is a QLabel too, and
    // the plain label branch would return the shortened text. A widget of another kind, or none,
    // gives an empty string.
    QWidget* w = c.widget.data();
    if (auto* m = dynamic_cast<TextMessage*>(w)) return m->fullText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) return t->toPlainText();
    return QString();
}

// Returns false when the widget is none of the text kinds. Signals are blocked because
// QPlainTextEdit reports textChanged for program changes as well, which wireSignals would pass on
// as an operator's edit.
bool setTextOf(Ctrl& c, const QString& text) {
    QWidget* w = c.widget.data();
    const QSignalBlocker block(w);
    if (auto* m = dynamic_cast<TextMessage*>(w)) {
        m->setFullText(text);
        return true;
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
        return true;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        // Setting the text leaves the cursor at its end, which would scroll a long text so that
        // its beginning is out of sight.
        e->setCursorPosition(0);
        // The new text is the program's, so an edit the operator had not finished is forgotten.
        // Otherwise leaving the field later would raise a commit for a text nobody typed.
        c.lineModified = false;
        return true;
    }
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        t->setPlainText(text);
        c.lineModified = false;
        return true;
    }
    return false;
}

// The row the widget itself has selected; -1 for a list without a selection and for controls that
// are neither ring nor list box. chosenItem and uiGetCtrlIndex build on this value.
int currentIndex(const Ctrl& c) {
    if (auto* combo = qobject_cast<QComboBox*>(c.widget.data())) return combo->currentIndex();
    if (auto* list = qobject_cast<QListWidget*>(c.widget.data())) return list->currentRow();
    return -1;
}

// The blocker matters above all for the list box: currentRowChanged fires for program changes too,
// while a ring's activated signal comes from the operator. The index is not checked here; callers
// take it from the items or check it first.
void selectIndex(Ctrl& c, int index) {
    const QSignalBlocker block(c.widget.data());
    if (auto* combo = qobject_cast<QComboBox*>(c.widget.data()))
        combo->setCurrentIndex(index);
    else if (auto* list = qobject_cast<QListWidget*>(c.widget.data()))
        list->setCurrentRow(index);
}

bool isList(const Ctrl& c) {
    return c.kind == UI_CTRL_RING || c.kind == UI_CTRL_LIST_BOX;
}

// Signals of the operator's actions become callback events; the setters block these signals so
// that values set by the program raise no event.
void wireSignals(int panel, int id, int kind, QWidget* w) {
    // The handlers keep the panel and control numbers, not a Ctrl pointer. A callback may discard
    // its own control, and the next step then looks it up anew instead of using a freed object.
    auto send = [panel, id](int event) { dispatchCtrl(panel, id, event, 0, 0); };
    // Choosing a value both changes and commits it.
    auto valueAndCommit = [send] {
        send(UI_EVENT_VAL_CHANGED);
        send(UI_EVENT_COMMIT);
    };
    switch (kind) {
        case UI_CTRL_COMMAND_BUTTON:
            // The widget is passed as the context object as well, so Qt drops the connection when
            // the widget is destroyed. A button has no value, so a click raises the commit alone.
            QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, w,
                             [send] { send(UI_EVENT_COMMIT); });
            break;
        case UI_CTRL_CHECKBOX:
            // clicked, unlike toggled, is not emitted by setChecked, so it stands for the
            // operator's action.
            QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, w,
                             [send] {
                                 send(UI_EVENT_VAL_CHANGED);
                                 send(UI_EVENT_COMMIT);
                             });
            break;
        case UI_CTRL_STRING: {
            auto* e = static_cast<QLineEdit*>(w);
            // textEdited reports typing but not setText. The mark set here is what lets
            // editingFinished tell a real edit from a mere visit to the field.
            QObject::connect(e, &QLineEdit::textEdited, e, [panel, id, send] {
                if (Ctrl* c = findCtrl(panel, id)) c->lineModified = true;
                send(UI_EVENT_VAL_CHANGED);
            });
            // Qt emits editingFinished on Enter and again when the field loses the focus. With the
            // mark, typing "12", pressing Enter and then tabbing away gives one commit, not two.
            QObject::connect(e, &QLineEdit::editingFinished, e, [panel, id, send] {
                Ctrl* c = findCtrl(panel, id);
                if (c != nullptr && c->lineModified) {
                    // Cleared before the event goes out: the callback may open a dialog that takes
                    // the focus, which emits editingFinished again, or it may discard the control
                    // and leave c dangling.
                    c->lineModified = false;
                    send(UI_EVENT_COMMIT);
                }
            });
            break;
        }
        case UI_CTRL_TEXT_BOX: {
            auto* t = static_cast<QPlainTextEdit*>(w);
            // textChanged fires for program changes as well, so code that sets this text has to
            // block the signals, as setTextOf does. Only the change event is raised here; the edit
            // mark stays set.
            QObject::connect(t, &QPlainTextEdit::textChanged, t, [panel, id, send] {
                if (Ctrl* c = findCtrl(panel, id)) c->lineModified = true;
                send(UI_EVENT_VAL_CHANGED);
            });
            break;
        }
        case UI_CTRL_NUMERIC:
            // Every change of value counts as a commit. This works because makeWidget turns
            // keyboard tracking off: typing 125 raises the events once, when the entry is
            // finished, and not for 1, 12 and 125.
            QObject::connect(static_cast<QDoubleSpinBox*>(w), &QDoubleSpinBox::valueChanged, w,
                             valueAndCommit);
            break;
        case UI_CTRL_RING:
            // activated fires for each choice the operator makes, including the entry already
            // selected, so a callback can get a commit with an unchanged value.
            QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated, w, valueAndCommit);
            break;
        case UI_CTRL_LIST_BOX:
            QObject::connect(static_cast<QListWidget*>(w), &QListWidget::currentRowChanged, w,
                             valueAndCommit);
            break;
        case UI_CTRL_TABLE:
            // cellChanged also fires when the program changes a cell's text or alignment, which is
            // why setCell blocks the table's signals.
            QObject::connect(static_cast<QTableWidget*>(w), &QTableWidget::cellChanged, w,
                             valueAndCommit);
            break;
        default:
            break;
    }
}

// Builds the bare widget, without parent, size or number; placeNewCtrl adds those. Kinds not made
// here, such as timers and custom controls, give null, which uiNewCtrl reports as a bad argument.
QWidget* makeWidget(int kind, const QString& label) {
    switch (kind) {
        case UI_CTRL_TEXT_MSG:
            return new TextMessage(label);
        case UI_CTRL_STRING:
            return new QLineEdit;
        case UI_CTRL_NUMERIC: {
            auto* spin = new QDoubleSpinBox;
            // Qt starts a spin box with two decimals and a range of 0 to 99.99 and silently clamps
            // values outside it. The wide range lets values through until a minimum or maximum
            // attribute is set.
            spin->setDecimals(0);
            spin->setRange(-1e9, 1e9);
            spin->setKeyboardTracking(false);
            return spin;
        }
        case UI_CTRL_TEXT_BOX:
            return new QPlainTextEdit;
        case UI_CTRL_COMMAND_BUTTON: {
            auto* b = new QPushButton(label);
            b->setAutoDefault(false);  // Enter on a panel does not press buttons
            return b;
        }
        case UI_CTRL_CHECKBOX:
            return new QCheckBox(label);
        case UI_CTRL_RING:
            return new QComboBox;
        case UI_CTRL_LIST_BOX:
            return new QListWidget;
        case UI_CTRL_TABLE: {
            auto* t = new QTableWidget;
            t->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
            return t;
        }
        case UI_CTRL_DECORATION: {
            auto* f = new QFrame;
            f->setFrameShape(QFrame::Box);
            return f;
        }
        default:
            return nullptr;
    }
}

// Moves a control to a place in the stacking order, where 0 is the front and a number past the end
// means the back. The order is read from the canvas's children, changed in a vector and then put
// into effect by raising.
int restack(Panel& p, Ctrl& c, int position) {
    // Controls of the canvas, front first (Qt stacks later children on top).
    std::vector<QWidget*> order;
    const QObjectList children = p.canvas->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // The canvas has children that are not widgets, such as the QTimer objects uiNewTimer
        // hangs on it; the cast below would be wrong for them.
        if (!(*it)->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(*it);
        if (ownerOf(w).ctrl != 0 && w->parentWidget() == p.canvas.data()) order.push_back(w);
    }
    auto self = std::find(order.begin(), order.end(), c.widget.data());
    // A control inside a toolbar is no direct child of the canvas, so it has no place in this
    // order and the attribute is refused.
    if (self == order.end()) return UI_ERR_ATTRIBUTE;
    order.erase(self);
    position = std::clamp(position, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + position, c.widget.data());
    // Each raise puts its widget on top of all the others, so going from back to front rebuilds
    // the order. With A, B, C from the front and C sent to 0, the vector is C, A, B; raising B, A,
    // C leaves C in front.
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->raise();
    return UI_OK;
}

// Counts the controls in front of this one, by the same filter as restack, so a position read here
// can be given back there. Returns -1 when the widget is no direct child of the canvas.
int zPosition(Panel& p, const Ctrl& c) {
    int position = 0;
    const QObjectList children = p.canvas->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!(*it)->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(*it);
        if (w == c.widget.data()) return position;
        if (ownerOf(w).ctrl != 0 && w->parentWidget() == p.canvas.data()) ++position;
    }
    return -1;
}

// Puts c.mode into effect on the widget. Text and number fields become read-only rather than
// disabled, so their text keeps its normal look.
void applyMode(Ctrl& c) {
    const bool indicator = c.mode == UI_MODE_INDICATOR;
    QWidget* w = c.widget.data();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(indicator);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        t->setReadOnly(indicator);
    else if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) {
        s->setReadOnly(indicator);
        s->setButtonSymbols(indicator ? QAbstractSpinBox::NoButtons
                                      : QAbstractSpinBox::UpDownArrows);
    } else if (auto* tab = qobject_cast<QTableWidget*>(w)) {
        // The editing triggers for the normal mode repeat those makeWidget gives a new table; keep
        // the two in step, or switching to indicator and back changes how cells are edited.
        tab->setEditTriggers(indicator ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::DoubleClicked |
                                             QAbstractItemView::EditKeyPressed);
    } else if (w != nullptr) {
        // Buttons, check boxes, rings and lists: shown as they are but not operable.
        w->setAttribute(Qt::WA_TransparentForMouseEvents, indicator);
        // Ignoring the mouse is not enough: a control that can still get the focus could be worked
        // from the keyboard.
        w->setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
    }
}

// Left is the fallback for any other value. Qt's setAlignment replaces both directions at once, so
// the vertical centring has to be given again each time. Other kinds of widget are left as they
// are.
void applyJustify(Ctrl& c) {
    Qt::Alignment a = Qt::AlignLeft;
    if (c.justify == UI_JUSTIFY_RIGHT)
        a = Qt::AlignRight;
    else if (c.justify == UI_JUSTIFY_CENTER)
        a = Qt::AlignHCenter;
    if (auto* l = qobject_cast<QLabel*>(c.widget.data()))
        l->setAlignment(a | Qt::AlignVCenter);
    else if (auto* e = qobject_cast<QLineEdit*>(c.widget.data()))
        e->setAlignment(a | Qt::AlignVCenter);
    else if (auto* s = qobject_cast<QDoubleSpinBox*>(c.widget.data()))
        s->setAlignment(a | Qt::AlignVCenter);
}

// The control's place in canvas coordinates. For a control on the canvas that is its own position;
// one inside a toolbar is positioned relative to the toolbar and has to be mapped up to the
// canvas.
QPoint ctrlPos(Panel& p, const Ctrl& c) {
    if (c.widget->parentWidget() == p.canvas.data()) return c.widget->pos();
    return c.widget->mapTo(p.canvas.data(), QPoint(0, 0));
}

}  // namespace

// Builds the control's whole style sheet from its colours, where a negative colour means "not set"
// and adds no rule. A button with red text and button colour 0x00FF00 gets "QPushButton { color:
// #ff0000; background-color: #00ff00; border: 1px solid #808080; padding: 2px; }". With no colour
// set the sheet is emptied and the normal look returns.
void applyCtrlStyle(Ctrl& c) {
    if (c.widget.isNull()) return;
    QStringList parts;
    if (c.textColor >= 0) parts << QStringLiteral("color: %1;").arg(colorName(c.textColor));
    // On a command button its own button colour wins over the text background; the latter applies
    // while the button colour is unset.
    const int bg =
        c.kind == UI_CTRL_COMMAND_BUTTON && c.buttonColor >= 0 ? c.buttonColor : c.bgColor;
    if (bg >= 0) parts << QStringLiteral("background-color: %1;").arg(colorName(bg));
    // A push button drawn by the native style may ignore a background colour unless it has a
    // border too, so a coloured button without a frame colour gets a grey one.
    if (c.frameColor >= 0)
        parts << QStringLiteral("border: 1px solid %1;").arg(colorName(c.frameColor));
    else if (bg >= 0 && c.kind == UI_CTRL_COMMAND_BUTTON)
        parts << QStringLiteral("border: 1px solid #808080; padding: 2px;");
    // Selector by class, so that a table's or ring's inner widgets keep their own look.
    const QString sheet = parts.isEmpty()
                              ? QString()
                              : QStringLiteral("%1 { %2 }")
                                    .arg(QString::fromLatin1(c.widget->metaObject()->className()),
                                         parts.join(QLatin1Char(' ')));
    // Each sheet set restyles, lays out and repaints the control, even an unchanged one.
    if (sheet != c.widget->styleSheet()) c.widget->setStyleSheet(sheet);
}

// Brings the separate label in line with its control: visible, enabled, sized to its text and
// placed above it. Call it after a change to the control's visibility, enabled state or position,
// since it reads them from the widget.
void placeLabel(Panel& p, Ctrl& c) {
    if (c.label.isNull() || c.widget.isNull()) return;
    // isHidden looks at the control's own setting. isVisible would also be false while the panel
    // is not on the screen, and the label would then be switched off for good.
    const bool shown = c.labelVisible && !c.widget->isHidden() && !c.label->text().isEmpty();
    c.label->setVisible(shown);
    c.label->setEnabled(c.widget->isEnabled());
    // Once a label position was set by attribute the label stays there. It still follows the
    // control's visibility and enabled state, which are handled above.
    if (c.labelPinned) return;
    c.label->adjustSize();
    const QPoint pos = ctrlPos(p, c);
    // Left edges in line, with one pixel between: for a control at (40, 100) and a label 15 high,
    // the label goes to (40, 84).
    c.label->move(pos.x(), pos.y() - c.label->height() - 1);
}

// Enters the control in its panel, which owns the Ctrl; the returned pointer is good until the
// entry is removed. The number has to come from pickId, because an entry already there would be
// replaced. Timers pass no widget and so skip the marking and the signals.
Ctrl* addCtrl(Panel& panel, int id, int kind, QWidget* widget) {
    auto ctrl = std::make_unique<Ctrl>();
    ctrl->id = id;
    ctrl->kind = kind;
    ctrl->widget = widget;
    if (widget != nullptr) {
        markCtrlWidget(widget, panel.handle, id);
        wireSignals(panel.handle, id, kind, widget);
    }
    Ctrl* raw = ctrl.get();
    panel.ctrls[id] = std::move(ctrl);
    return raw;
}

// A positive number is taken as it stands or refused when in use; zero or less asks for a free
// one. With nextAutoId at 5 and numbers 5 and 6 taken, it returns 7 and goes on from 8. Errors are
// negative, which is what callers test for.
int pickId(Panel& p, int wanted) {
    if (wanted > 0) return p.ctrls.count(wanted) != 0 ? UI_ERR_DUPLICATE : wanted;
    while (p.ctrls.count(p.nextAutoId) != 0) ++p.nextAutoId;
    return p.nextAutoId++;
}

// The common end of uiNewCtrl and uiRegisterCtrl. Parenting the widget to the canvas hands its
// ownership to Qt, so from here on no caller deletes it.
int placeNewCtrl(Panel& p, int id, int kind, QWidget* widget, const QString& label, int top,
                 int left, int width, int height) {
    widget->setParent(p.canvas.data());
    const QSize def = defaultSize(kind);
    if (kind == UI_CTRL_TEXT_MSG || kind == UI_CTRL_CHECKBOX) {
        // Done after the widget got its parent, since the font it inherits from there decides how
        // much room the text needs.
        widget->adjustSize();
        if (width <= 0) width = widget->width();
        if (height <= 0) height = widget->height();
    }
    widget->setGeometry(left, top, width > 0 ? width : def.width(),
                        height > 0 ? height : def.height());
    Ctrl* c = addCtrl(p, id, kind, widget);
    if (hasSeparateLabel(kind)) {
        auto* l = new QLabel(label, p.canvas.data());
        c->label = l;
        placeLabel(p, *c);
    }
    widget->show();
    p.fitCanvas();
    return id;
}

}  // namespace vq4ui::detail

using namespace vq4ui::detail;

int uiNewCtrl(int panel, int kind, int ctrlId, const char* label, int top, int left, int width,
              int height) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    // The number is settled before the widget is made, so a duplicate leaves no widget behind to
    // clean up.
    const int id = pickId(*p, ctrlId);
    if (id < 0) return id;
    QWidget* w = makeWidget(kind, toQ(label));
    if (w == nullptr) return UI_ERR_ARGUMENT;
    return placeNewCtrl(*p, id, kind, w, toQ(label), top, left, width, height);
}

// Puts a widget made elsewhere on a panel as a custom control. On success it belongs to the
// canvas; on an error return it was not touched and remains the caller's. Without a positive width
// or height the widget keeps its present one. Its signals are not wired, so its maker has to raise
// events.
int uiRegisterCtrl(int panel, int ctrlId, QWidget* widget, int top, int left, int width,
                   int height) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (widget == nullptr) return UI_ERR_ARGUMENT;
    const int id = pickId(*p, ctrlId);
    if (id < 0) return id;
    return placeNewCtrl(*p, id, UI_CTRL_CUSTOM, widget, QString(), top, left,
                        width > 0 ? width : widget->width(),
                        height > 0 ? height : widget->height());
}

// Puts the backdrop in front of the widgets it does not overlap and directly behind those it does.
// From back to front, X, backdrop, Y, Z with only Y overlapping becomes X, Z, backdrop, Y.
// Geometry is read at the time of the call, so controls moved later need another one.
int uiStackBackdropCtrl(int panel, int ctrl) {
    UI_GUARD();
    Ctrl* c = findCtrl(panel, ctrl);
    if (c == nullptr || c->widget.isNull()) return UI_ERR_CTRL;
    QWidget* backdrop = c->widget.data();
    QWidget* canvas = backdrop->parentWidget();
    if (canvas == nullptr) return UI_ERR_CTRL;
    // Qt checks every control stacked over a widget it repaints; under the backdrop, those that
    // do not overlap it cost nothing and look the same.
    const QRect area = backdrop->geometry();
    std::vector<QWidget*> over;
    const QObjectList children = canvas->children();
    for (QObject* o : children) {
        if (o == backdrop || !o->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() && w->geometry().intersects(area)) over.push_back(w);
    }
    backdrop->raise();
    // Collected from back to front and raised in that order, the overlapping widgets keep their
    // order among themselves.
    for (QWidget* w : over) w->raise();
    return UI_OK;
}

int uiDiscardCtrl(int panel, int ctrl) {
    UI_GUARD();
    Ctrl* c = findCtrl(panel, ctrl);
    if (c == nullptr) return UI_ERR_CTRL;
    if (c->toolbar != 0) return UI_ERR_ARGUMENT;  // toolbar items go with their toolbar
    if (c->kind == UI_CTRL_TAB) {
        // A copy, because discarding a page can change the control's own list while the loop runs.
        const std::vector<int> pages = c->pages;
        for (int page : pages) discardPanel(page);
    }
    Panel* p = findPanel(panel);
    // Both are looked up again, as discarding the pages may already have removed this control or
    // its whole panel, and c would then point to freed memory.
    if (p == nullptr || findCtrl(panel, ctrl) == nullptr)
        return UI_OK;  // went with its pages' panel
    forgetCtrlLookups();
    // The control is taken out of the panel first and lives on in a local until the function ends,
    // so its widgets can still be reached while the panel no longer knows it.
    std::unique_ptr<Ctrl> owned = std::move(p->ctrls[ctrl]);
    p->ctrls.erase(ctrl);
    if (!owned->timer.isNull()) {
        // Stopped at once: deleteLater waits for the event loop, and a tick could arrive before
        // the timer is gone.
        owned->timer->stop();
        owned->timer->deleteLater();
    }
    if (!owned->label.isNull()) owned->label->deleteLater();
    if (!owned->widget.isNull()) {
        // The call may come from this very widget's callback, in the middle of its signal, so it
        // must not be deleted here. Hiding makes it vanish at once and the event loop deletes it
        // afterwards.
        owned->widget->hide();
        owned->widget->deleteLater();
    }
    return UI_OK;
}

// Replaces the control's callback and data. The data pointer is stored as it is and not owned, so
// what it points to has to outlive the control or the next installation.
int uiInstallCtrlCallback(int panel, int ctrl, UiCallbackFn callback, void* callbackData) {
    UI_GUARD();
    Ctrl* c = findCtrl(panel, ctrl);
    if (c == nullptr) return findPanel(panel) == nullptr ? UI_ERR_PANEL : UI_ERR_CTRL;
    c->callback = callback;
    c->callbackData = callbackData;
    return UI_OK;
}

// The data go through uiCallbackDataOf, so that data registered together with the name can take
// the place of the caller's pointer. An unknown name leaves the present callback in place.
int uiInstallCtrlCallbackByName(int panel, int ctrl, const char* callbackName, void* callbackData) {
    UI_GUARD();
    const UiCallbackFn fn = uiFindCallback(callbackName);
    if (fn == nullptr) return UI_ERR_CALLBACK;
    return uiInstallCtrlCallback(panel, ctrl, fn, uiCallbackDataOf(callbackName, callbackData));
}

// Raises an event from the program as if the control had sent it. The callback runs within this
// call, and the caller gets the dispatcher's result.
int uiCallCtrlCallback(int panel, int ctrl, int event, int eventData1, int eventData2) {
    UI_GUARD();
    if (findCtrl(panel, ctrl) == nullptr)
        return findPanel(panel) == nullptr ? UI_ERR_PANEL : UI_ERR_CTRL;
    return dispatchCtrl(panel, ctrl, event, eventData1, eventData2);
}

// ---- values ------------------------------------------------------------------------------------

static int lookUp(int panel, int ctrl, Ctrl** out) {
    // Start of most functions below. It tells a missing panel from a missing control and writes
    // *out on success only. Callers that got a control may use findPanel's result unchecked, since
    // the control was found on that panel.
    UI_GUARD();
    Ctrl* c = findCtrl(panel, ctrl);
    if (c == nullptr) return findPanel(panel) == nullptr ? UI_ERR_PANEL : UI_ERR_CTRL;
    *out = c;
    return UI_OK;
}

// Common to the number setters, and to text given to a number field or check box. For a text kind,
// integral picks the plain whole-number form. No event is raised, whichever kind it is.
static int setNumber(int panel, int ctrl, double value, bool integral) {
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    switch (c->kind) {
        case UI_CTRL_TEXT_MSG:
        case UI_CTRL_STRING:
        case UI_CTRL_TEXT_BOX:
            setTextOf(
                *c, integral ? QString::number(static_cast<long long>(value)) : numberText(value));
            return UI_OK;
        case UI_CTRL_NUMERIC: {
            auto* s = static_cast<QDoubleSpinBox*>(c->widget.data());
            const QSignalBlocker block(s);
            s->setValue(value);
            return UI_OK;
        }
        case UI_CTRL_CHECKBOX: {
            auto* b = static_cast<QCheckBox*>(c->widget.data());
            const QSignalBlocker block(b);
            b->setChecked(value != 0.0);
            return UI_OK;
        }
        case UI_CTRL_RING:
        case UI_CTRL_LIST_BOX:
            // Rings and list boxes are set by entry value, not by index, and the first match wins.
            // The comparison is made in double, so 2.5 does not pick the entry 2; without a match
            // the selection stays and UI_ERR_VALUE is returned.
            for (size_t i = 0; i < c->items.size(); ++i) {
                if (!c->items[i].isString && c->items[i].intValue == value) {
                    selectIndex(*c, static_cast<int>(i));
                    return UI_OK;
                }
            }
            return UI_ERR_VALUE;
        default:
            return UI_ERR_ARGUMENT;
    }
}

int uiSetCtrlVal(int panel, int ctrl, int value) {
    return setNumber(panel, ctrl, value, true);
}

int uiSetCtrlVal(int panel, int ctrl, unsigned int value) {
    return setNumber(panel, ctrl, static_cast<double>(value), true);
}

int uiSetCtrlVal(int panel, int ctrl, double value) {
    return setNumber(panel, ctrl, value, false);
}

// Text for a number field or check box is parsed first: "0" clears a check box, and "on" is
// refused with UI_ERR_VALUE. In a ring or list box the text is compared with the string values,
// not with the labels, and entries with a number value are passed over.
int uiSetCtrlVal(int panel, int ctrl, const char* value) {
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    const QString text = toQ(value);
    switch (c->kind) {
        case UI_CTRL_TEXT_MSG:
        case UI_CTRL_STRING:
        case UI_CTRL_TEXT_BOX:
            setTextOf(*c, text);
            return UI_OK;
        case UI_CTRL_NUMERIC:
        case UI_CTRL_CHECKBOX: {
            double v = 0;
            if (!textToDouble(text, &v)) return UI_ERR_VALUE;
            return setNumber(panel, ctrl, v, false);
        }
        case UI_CTRL_RING:
        case UI_CTRL_LIST_BOX:
            for (size_t i = 0; i < c->items.size(); ++i) {
                if (c->items[i].isString && c->items[i].strValue == text) {
                    selectIndex(*c, static_cast<int>(i));
                    return UI_OK;
                }
            }
            return UI_ERR_VALUE;
        default:
            return UI_ERR_ARGUMENT;
    }
}

int uiSetCtrlVal(int panel, int ctrl, const std::string& value) {
    return uiSetCtrlVal(panel, ctrl, value.c_str());
}

// The selection comes from the widget, the value from c.items, so both have to hold the same
// entries in the same order. insertItem, uiDeleteListItem and uiClearListCtrl change them
// together. An empty list gives UI_ERR_INDEX.
static int chosenItem(Ctrl& c, const ListItem** item) {
    const int index = currentIndex(c);
    if (index < 0 || index >= static_cast<int>(c.items.size())) return UI_ERR_INDEX;
    *item = &c.items[static_cast<size_t>(index)];
    return UI_OK;
}

// On an error *value is not changed. A check box reads as 1 or 0, and a ring or list box gives the
// value of its chosen entry, parsed when that is a string.
int uiGetCtrlVal(int panel, int ctrl, double* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    switch (c->kind) {
        case UI_CTRL_TEXT_MSG:
        case UI_CTRL_STRING:
        case UI_CTRL_TEXT_BOX:
            return textToDouble(textOf(*c), value) ? UI_OK : UI_ERR_VALUE;
        case UI_CTRL_NUMERIC:
            *value = static_cast<QDoubleSpinBox*>(c->widget.data())->value();
            return UI_OK;
        case UI_CTRL_CHECKBOX:
            *value = static_cast<QCheckBox*>(c->widget.data())->isChecked() ? 1.0 : 0.0;
            return UI_OK;
        case UI_CTRL_RING:
        case UI_CTRL_LIST_BOX: {
            const ListItem* item = nullptr;
            if (const int r = chosenItem(*c, &item); r != UI_OK) return r;
            if (!item->isString) {
                *value = item->intValue;
                return UI_OK;
            }
            return textToDouble(item->strValue, value) ? UI_OK : UI_ERR_VALUE;
        }
        default:
            return UI_ERR_ARGUMENT;
    }
}

int uiGetCtrlVal(int panel, int ctrl, int* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    // Text is parsed as an integer here and not rounded from a double: "2.5" gives UI_ERR_VALUE,
    // though the double overload reads it. Falling through to the code below would change that.
    if (c->kind == UI_CTRL_TEXT_MSG || c->kind == UI_CTRL_STRING || c->kind == UI_CTRL_TEXT_BOX)
        return textToInt(textOf(*c), value) ? UI_OK : UI_ERR_VALUE;
    if (isList(*c)) {
        const ListItem* item = nullptr;
        if (const int r = chosenItem(*c, &item); r != UI_OK) return r;
        if (!item->isString) {
            *value = item->intValue;
            return UI_OK;
        }
        return textToInt(item->strValue, value) ? UI_OK : UI_ERR_VALUE;
    }
    double d = 0;
    const int r = uiGetCtrlVal(panel, ctrl, &d);
    // Number fields and check boxes are read as double and rounded, halves away from zero: 2.5
    // gives 3 and -2.5 gives -3.
    if (r == UI_OK) *value = static_cast<int>(std::lround(d));
    return r;
}

// A number field gives its text as displayed, with its decimals but without prefix or suffix. A
// ring or list box gives the value of the chosen entry, not its label.
int uiGetCtrlVal(int panel, int ctrl, std::string* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    switch (c->kind) {
        case UI_CTRL_TEXT_MSG:
        case UI_CTRL_STRING:
        case UI_CTRL_TEXT_BOX:
            *value = toStd(textOf(*c));
            return UI_OK;
        case UI_CTRL_NUMERIC:
            *value = toStd(static_cast<QDoubleSpinBox*>(c->widget.data())->cleanText());
            return UI_OK;
        case UI_CTRL_CHECKBOX:
            *value = static_cast<QCheckBox*>(c->widget.data())->isChecked() ? "1" : "0";
            return UI_OK;
        case UI_CTRL_RING:
        case UI_CTRL_LIST_BOX: {
            const ListItem* item = nullptr;
            if (const int r = chosenItem(*c, &item); r != UI_OK) return r;
            *value = item->isString ? toStd(item->strValue) : std::to_string(item->intValue);
            return UI_OK;
        }
        default:
            return UI_ERR_ARGUMENT;
    }
}

// The string overload does the work; the buffer is written on success only, so after an error it
// still holds what the caller put there.
int uiGetCtrlVal(int panel, int ctrl, char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return UI_ERR_ARGUMENT;
    std::string text;
    const int r = uiGetCtrlVal(panel, ctrl, &text);
    if (r == UI_OK) copyToBuffer(toQ(text.c_str()), buffer, bufferSize);
    return r;
}

// ---- attributes --------------------------------------------------------------------------------

// Starts (or restarts) a timer control and notes when its period began, which uiPutOffTimer
// goes by.
static void startTimer(Ctrl& c) {
    c.timer->start();
    c.timerStarted = std::chrono::steady_clock::now();
}

// Changes one of the four numbers of a control's rectangle; an attribute that is none of the first
// three is taken as the height. Negative sizes become 0.
static int setGeometryPart(Panel& p, Ctrl& c, int attribute, int value) {
    if (c.widget.isNull()) return UI_ERR_ATTRIBUTE;
    QWidget* w = c.widget.data();
    if (w->parentWidget() != p.canvas.data()) {
        // Inside a toolbar: only its size can be set, the toolbar places it.
        if (attribute == UI_ATTR_WIDTH)
            w->setFixedWidth(std::max(0, value));
        else if (attribute == UI_ATTR_HEIGHT)
            w->setFixedHeight(std::max(0, value));
        else
            return UI_ERR_ATTRIBUTE;
        // The toolbar keeps its old size until asked, so it would cut off a widened item or leave
        // a gap.
        if (auto* tb = qobject_cast<QToolBar*>(w->parentWidget())) tb->adjustSize();
        return UI_OK;
    }
    QRect g = w->geometry();
    switch (attribute) {
        case UI_ATTR_LEFT:
            // moveLeft and moveTop shift the whole rectangle; setLeft would keep the right edge
            // and change the width instead.
            g.moveLeft(value);
            break;
        case UI_ATTR_TOP:
            g.moveTop(value);
            break;
        case UI_ATTR_WIDTH:
            g.setWidth(std::max(0, value));
            break;
        default:
            g.setHeight(std::max(0, value));
            break;
    }
    w->setGeometry(g);
    placeLabel(p, c);
    p.fitCanvas();
    return UI_OK;
}

// True when the colour changed. The style sheet follows the colours alone, and the status
// pass sets the same colours again several times a second: building the sheet's text each
// time only to find it unchanged costs more than the rest of the pass.
static bool setColour(int& slot, int value) {
    const int before = slot;
    // A negative value means "no colour of its own" and is kept as -1, so black (0) remains a
    // colour that can be set. The mask drops a possible alpha byte, which would otherwise make
    // equal colours look different.
    slot = value < 0 ? -1 : (value & 0xFFFFFF);
    return slot != before;
}

int uiSetCtrlAttribute(int panel, int ctrl, int attribute, int value) {
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    Panel& p = *findPanel(panel);
    // Timers are dealt with first and completely: they have no widget, and the code after this
    // block uses it without a check.
    if (c->kind == UI_CTRL_TIMER) {
        if (attribute == UI_ATTR_ENABLED) {
            if (value != 0)
                startTimer(*c);
            else
                c->timer->stop();
            return UI_OK;
        }
        if (attribute == UI_ATTR_INTERVAL)
            return uiSetCtrlAttribute(panel, ctrl, attribute, static_cast<double>(value));
        if (attribute == UI_ATTR_TICKS_WHILE_SUSPENDED) {
            c->ticksWhileSuspended = value != 0;
            return UI_OK;
        }
        return UI_ERR_ATTRIBUTE;
    }
    QWidget* w = c->widget.data();
    switch (attribute) {
        case UI_ATTR_LEFT:
        case UI_ATTR_TOP:
        case UI_ATTR_WIDTH:
        case UI_ATTR_HEIGHT:
            return setGeometryPart(p, *c, attribute, value);
        case UI_ATTR_VISIBLE:
            if (c->toolbar != 0) {
                // A hidden toolbar item takes no room: hide its slot in the toolbar.
                if (Toolbar* tb = findToolbar(c->toolbar))
                    for (auto& item : tb->items)
                        if (item.ctrl == ctrl && !item.action.isNull()) {
                            // uiGetCtrlAttribute reports this flag for toolbar items, so it has to
                            // change together with the action.
                            item.shown = value != 0;
                            item.action->setVisible(value != 0);
                            tb->bar->adjustSize();
                        }
                return UI_OK;
            }
            // The order counts: placeLabel reads the control's new visibility, and the canvas is
            // fitted once both are settled.
            w->setVisible(value != 0);
            placeLabel(p, *c);
            p.fitCanvas();
            return UI_OK;
        case UI_ATTR_DIMMED:
            w->setEnabled(value == 0);
            placeLabel(p, *c);
            return UI_OK;
        case UI_ATTR_LABEL_VISIBLE:
            c->labelVisible = value != 0;
            placeLabel(p, *c);
            return UI_OK;
        case UI_ATTR_LABEL_LEFT:
        case UI_ATTR_LABEL_TOP:
            if (c->label.isNull()) return UI_ERR_ATTRIBUTE;
            // From now on placeLabel leaves the label where it is, so it no longer follows when
            // the control is moved.
            c->labelPinned = true;
            if (attribute == UI_ATTR_LABEL_LEFT)
                c->label->move(value, c->label->y());
            else
                c->label->move(c->label->x(), value);
            return UI_OK;
        case UI_ATTR_LABEL_WIDTH:
            if (c->label.isNull()) return UI_ERR_ATTRIBUTE;
            c->label->resize(std::max(0, value), c->label->height());
            return UI_OK;
        case UI_ATTR_TEXT_COLOR:
            if (setColour(c->textColor, value)) applyCtrlStyle(*c);
            return UI_OK;
        case UI_ATTR_TEXT_BGCOLOR:
            if (setColour(c->bgColor, value)) applyCtrlStyle(*c);
            return UI_OK;
        case UI_ATTR_FRAME_COLOR:
            if (setColour(c->frameColor, value)) applyCtrlStyle(*c);
            return UI_OK;
        case UI_ATTR_CMD_BUTTON_COLOR:
            if (c->kind != UI_CTRL_COMMAND_BUTTON) return UI_ERR_ATTRIBUTE;
            if (setColour(c->buttonColor, value)) applyCtrlStyle(*c);
            return UI_OK;
        case UI_ATTR_ZPLANE_POSITION:
            return restack(p, *c, value);
        case UI_ATTR_CTRL_MODE:
            if (value != UI_MODE_NORMAL && value != UI_MODE_INDICATOR) return UI_ERR_VALUE;
            c->mode = value;
            applyMode(*c);
            return UI_OK;
        case UI_ATTR_TEXT_JUSTIFY:
            if (value < UI_JUSTIFY_LEFT || value > UI_JUSTIFY_CENTER) return UI_ERR_VALUE;
            c->justify = value;
            applyJustify(*c);
            return UI_OK;
        case UI_ATTR_PRECISION:
            if (c->kind != UI_CTRL_NUMERIC || value < 0 || value > 15) return UI_ERR_ATTRIBUTE;
            // QDoubleSpinBox rounds a value to the decimals it has when the value is set. Set the
            // precision first: 2.75 given to a new field with 0 decimals is stored as 3, and
            // raising the precision afterwards does not bring the fraction back.
            static_cast<QDoubleSpinBox*>(w)->setDecimals(value);
            return UI_OK;
        case UI_ATTR_MIN_VALUE:
        case UI_ATTR_MAX_VALUE:
            // The int and double overloads hand attributes to each other. Limits and intervals
            // belong to the double one, the rest to this one; an attribute passed on by both would
            // recurse without end.
            return uiSetCtrlAttribute(panel, ctrl, attribute, static_cast<double>(value));
        case UI_ATTR_REPORT_MOUSE:
            c->reportMouse = value != 0;
            return UI_OK;
        case UI_ATTR_TEXT_ELIDE:
            if (auto* m = dynamic_cast<TextMessage*>(w)) {
                m->setEliding(value != 0);
                return UI_OK;
            }
            return UI_ERR_ATTRIBUTE;
        default:
            return UI_ERR_ATTRIBUTE;
    }
}

// Clearing the top bit keeps a colour with an alpha byte from turning negative, which setColour
// would take as "no colour": 0xFF112233 becomes 0x7F112233, and setColour stores 0x112233.
int uiSetCtrlAttribute(int panel, int ctrl, int attribute, unsigned int value) {
    // Colours often come as unsigned 0xRRGGBB words.
    return uiSetCtrlAttribute(panel, ctrl, attribute, static_cast<int>(value & 0x7FFFFFFFu));
}

int uiSetCtrlAttribute(int panel, int ctrl, int attribute, double value) {
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    switch (attribute) {
        case UI_ATTR_INTERVAL:
            if (c->kind != UI_CTRL_TIMER) return UI_ERR_ATTRIBUTE;
            // Seconds. Written as a negation so that NaN is refused too. The upper limit is
            // 2,000,000,000 ms, which still fits the int Qt takes.
            if (!(value > 0.0) || value > 2.0e6) return UI_ERR_VALUE;
            // 0.25 becomes 250 ms. An interval that rounds to 0, such as 0.0004, is raised to 1
            // ms, since a QTimer with 0 fires on every pass of the event loop.
            c->timer->setInterval(std::max(1, static_cast<int>(std::lround(value * 1000.0))));
            // Changing the interval of a running QTimer starts its period anew, so the time
            // uiPutOffTimer measures from has to follow.
            c->timerStarted = std::chrono::steady_clock::now();
            return UI_OK;
        case UI_ATTR_MIN_VALUE:
        case UI_ATTR_MAX_VALUE: {
            if (c->kind != UI_CTRL_NUMERIC) return UI_ERR_ATTRIBUTE;
            auto* s = static_cast<QDoubleSpinBox*>(c->widget.data());
            // A limit that excludes the present value makes Qt clamp it and emit valueChanged,
            // which would reach the callback as if the operator had done it.
            const QSignalBlocker block(s);
            if (attribute == UI_ATTR_MIN_VALUE)
                s->setMinimum(value);
            else
                s->setMaximum(value);
            return UI_OK;
        }
        default:
            return uiSetCtrlAttribute(panel, ctrl, attribute, static_cast<int>(std::lround(value)));
    }
}

int uiSetCtrlAttribute(int panel, int ctrl, int attribute, const char* value) {
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    const QString text = toQ(value);
    if (attribute == UI_ATTR_STATUS_TIP) {
        c->widget->setToolTip(text);
        return UI_OK;
    }
    if (attribute != UI_ATTR_LABEL_TEXT) return UI_ERR_ATTRIBUTE;
    Panel& p = *findPanel(panel);
    // Where the label text goes depends on what displays it: a button or check box on the panel
    // shows it itself, a text message takes it as its text, and the others use the separate label.
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget.data());
        b != nullptr && c->toolbar == 0) {
        b->setText(text);
        return UI_OK;
    }
    if (c->kind == UI_CTRL_TEXT_MSG) {
        setTextOf(*c, text);
        return UI_OK;
    }
    if (c->label.isNull()) {
        if (c->kind == UI_CTRL_TIMER || c->toolbar != 0) return UI_ERR_ATTRIBUTE;
        // Kinds that start without a label, or controls added by other code, get one when a text
        // is first set. Timers and toolbar items have no place on the canvas for it.
        c->label = new QLabel(p.canvas.data());
    }
    c->label->setText(text);
    placeLabel(p, *c);
    return UI_OK;
}

int uiGetCtrlAttribute(int panel, int ctrl, int attribute, int* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    Panel& p = *findPanel(panel);
    // Answered before the timer branch, because it is the one attribute that timers and widgets
    // share here.
    if (attribute == UI_ATTR_CTRL_KIND) {
        *value = c->kind;
        return UI_OK;
    }
    if (c->kind == UI_CTRL_TIMER) {
        if (attribute == UI_ATTR_ENABLED) {
            *value = c->timer->isActive() ? 1 : 0;
            return UI_OK;
        }
        if (attribute == UI_ATTR_TICKS_WHILE_SUSPENDED) {
            *value = c->ticksWhileSuspended ? 1 : 0;
            return UI_OK;
        }
        return UI_ERR_ATTRIBUTE;
    }
    QWidget* w = c->widget.data();
    // Taken through ctrlPos, so a toolbar item reports its place on the canvas although its
    // position cannot be set.
    const QPoint pos = ctrlPos(p, *c);
    switch (attribute) {
        case UI_ATTR_LEFT:
            *value = pos.x();
            return UI_OK;
        case UI_ATTR_TOP:
            *value = pos.y();
            return UI_OK;
        case UI_ATTR_WIDTH:
            *value = w->width();
            return UI_OK;
        case UI_ATTR_HEIGHT:
            *value = w->height();
            return UI_OK;
        case UI_ATTR_VISIBLE:
            if (c->toolbar != 0) {
                *value = 1;
                if (Toolbar* tb = findToolbar(c->toolbar))
                    for (const auto& item : tb->items)
                        if (item.ctrl == ctrl) *value = item.shown ? 1 : 0;
                return UI_OK;
            }
            *value = w->isHidden() ? 0 : 1;
            return UI_OK;
        case UI_ATTR_DIMMED:
            *value = w->testAttribute(Qt::WA_Disabled) ? 1 : 0;
            return UI_OK;
        case UI_ATTR_LABEL_VISIBLE:
            *value = c->labelVisible ? 1 : 0;
            return UI_OK;
        case UI_ATTR_LABEL_LEFT:
        case UI_ATTR_LABEL_TOP:
        case UI_ATTR_LABEL_WIDTH:
            if (c->label.isNull()) return UI_ERR_ATTRIBUTE;
            *value = attribute == UI_ATTR_LABEL_LEFT  ? c->label->x()
                     : attribute == UI_ATTR_LABEL_TOP ? c->label->y()
                                                      : c->label->width();
            return UI_OK;
        case UI_ATTR_TEXT_COLOR:
            *value =
                c->textColor >= 0
                    ? c->textColor
                    : static_cast<int>(w->palette().color(w->foregroundRole()).rgb() & 0xFFFFFF);
            return UI_OK;
        case UI_ATTR_TEXT_BGCOLOR:
            *value =
                c->bgColor >= 0
                    ? c->bgColor
                    : static_cast<int>(w->palette().color(w->backgroundRole()).rgb() & 0xFFFFFF);
            return UI_OK;
        case UI_ATTR_FRAME_COLOR:
            *value = c->frameColor;
            return UI_OK;
        case UI_ATTR_CMD_BUTTON_COLOR:
            if (c->kind != UI_CTRL_COMMAND_BUTTON) return UI_ERR_ATTRIBUTE;
            *value = c->buttonColor >= 0
                         ? c->buttonColor
                         : static_cast<int>(w->palette().color(QPalette::Button).rgb() & 0xFFFFFF);
            return UI_OK;
        case UI_ATTR_ZPLANE_POSITION:
            *value = zPosition(p, *c);
            return *value >= 0 ? UI_OK : UI_ERR_ATTRIBUTE;
        case UI_ATTR_CTRL_MODE:
            *value = c->mode;
            return UI_OK;
        case UI_ATTR_TEXT_JUSTIFY:
            *value = c->justify;
            return UI_OK;
        case UI_ATTR_PRECISION:
            if (c->kind != UI_CTRL_NUMERIC) return UI_ERR_ATTRIBUTE;
            *value = static_cast<QDoubleSpinBox*>(w)->decimals();
            return UI_OK;
        case UI_ATTR_REPORT_MOUSE:
            *value = c->reportMouse ? 1 : 0;
            return UI_OK;
        case UI_ATTR_TEXT_ELIDE:
            if (auto* m = dynamic_cast<TextMessage*>(w)) {
                *value = m->eliding() ? 1 : 0;
                return UI_OK;
            }
            return UI_ERR_ATTRIBUTE;
        default:
            return UI_ERR_ATTRIBUTE;
    }
}

int uiGetCtrlAttribute(int panel, int ctrl, int attribute, double* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    switch (attribute) {
        case UI_ATTR_INTERVAL:
            if (c->kind != UI_CTRL_TIMER) return UI_ERR_ATTRIBUTE;
            *value = c->timer->interval() / 1000.0;
            return UI_OK;
        case UI_ATTR_MIN_VALUE:
        case UI_ATTR_MAX_VALUE: {
            if (c->kind != UI_CTRL_NUMERIC) return UI_ERR_ATTRIBUTE;
            auto* s = static_cast<QDoubleSpinBox*>(c->widget.data());
            *value = attribute == UI_ATTR_MIN_VALUE ? s->minimum() : s->maximum();
            return UI_OK;
        }
        default: {
            // Attributes without a fractional form are read as int and widened; *value is written
            // on success only.
            int i = 0;
            const int r = uiGetCtrlAttribute(panel, ctrl, attribute, &i);
            if (r == UI_OK) *value = i;
            return r;
        }
    }
}

int uiGetCtrlAttribute(int panel, int ctrl, int attribute, std::string* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    if (attribute == UI_ATTR_STATUS_TIP) {
        *value = toStd(c->widget->toolTip());
        return UI_OK;
    }
    if (attribute != UI_ATTR_LABEL_TEXT) return UI_ERR_ATTRIBUTE;
    // Mirrors the text setter's choice of place. A text message returns its full text even when
    // shown shortened, and a control without a label gives an empty string and UI_OK.
    if (auto* b = qobject_cast<QAbstractButton*>(c->widget.data()); b != nullptr && c->toolbar == 0)
        *value = toStd(b->text());
    else if (c->kind == UI_CTRL_TEXT_MSG)
        *value = toStd(textOf(*c));
    else if (!c->label.isNull())
        *value = toStd(c->label->text());
    else
        value->clear();
    return UI_OK;
}

// Measures the text in the control's present font without changing the control, so the result
// holds until the font changes.
int uiGetTextDisplayWidth(int panel, int ctrl, const char* text, int* width) {
    if (width == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    *width = c->widget->fontMetrics().horizontalAdvance(toQ(text));
    return UI_OK;
}

int uiSetActiveCtrl(int panel, int ctrl) {
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    // The focus is set even when activating the panel failed; the caller learns of the failure
    // through the result.
    const int r = uiSetActivePanel(panel);
    // After the panel: making it active would give its canvas the focus.
    c->widget->setFocus(Qt::OtherFocusReason);
    return r;
}

int uiGetCtrlAttribute(int panel, int ctrl, int attribute, char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return UI_ERR_ARGUMENT;
    std::string text;
    const int r = uiGetCtrlAttribute(panel, ctrl, attribute, &text);
    if (r == UI_OK) copyToBuffer(toQ(text.c_str()), buffer, bufferSize);
    return r;
}

// ---- ring and list controls --------------------------------------------------------------------

static int listCtrl(int panel, int ctrl, Ctrl** out) {
    // Like lookUp, but refuses controls that are neither ring nor list box, so users can treat the
    // widget as one of the two.
    if (const int r = lookUp(panel, ctrl, out); r != UI_OK) return r;
    return isList(**out) ? UI_OK : UI_ERR_ARGUMENT;
}

// Adds the entry to c->items and to the widget at the same index, which keeps the two in step. The
// label in value is overwritten; the overloads below fill in just the value.
static int insertItem(int panel, int ctrl, int index, const char* label, const ListItem& value) {
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    const int count = static_cast<int>(c->items.size());
    // Replaced before the range check, which would otherwise judge the marker itself. An index
    // equal to the count is allowed and appends.
    if (index == UI_LIST_END) index = count;
    if (index < 0 || index > count) return UI_ERR_INDEX;
    ListItem item = value;
    item.label = toQ(label);
    c->items.insert(c->items.begin() + index, item);
    // Inserting can move the current row, and the first entry selects itself; neither is a choice
    // of the operator and must raise no event.
    const QSignalBlocker block(c->widget.data());
    if (auto* combo = qobject_cast<QComboBox*>(c->widget.data())) {
        combo->insertItem(index, item.label);
    } else {
        auto* list = static_cast<QListWidget*>(c->widget.data());
        list->insertItem(index, item.label);
        if (list->currentRow() < 0)
            list->setCurrentRow(0);  // a list always has a current entry, like a ring
    }
    return UI_OK;
}

int uiInsertListItem(int panel, int ctrl, int index, const char* label, int value) {
    ListItem item;
    item.intValue = value;
    return insertItem(panel, ctrl, index, label, item);
}

int uiInsertListItem(int panel, int ctrl, int index, const char* label, const char* value) {
    ListItem item;
    item.isString = true;
    item.strValue = toQ(value);
    return insertItem(panel, ctrl, index, label, item);
}

int uiDeleteListItem(int panel, int ctrl, int index, int count) {
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    const int size = static_cast<int>(c->items.size());
    if (index < 0 || index >= size) return UI_ERR_INDEX;
    // A negative count, or one reaching past the end, means "to the end": with 5 entries and index
    // 3, both -1 and 10 remove 2.
    if (count < 0 || index + count > size) count = size - index;
    c->items.erase(c->items.begin() + index, c->items.begin() + index + count);
    const QSignalBlocker block(c->widget.data());
    // The entries behind move up after each removal, so the same index is removed each time.
    // takeItem hands the list item over to the caller, hence the delete.
    for (int i = 0; i < count; ++i) {
        if (auto* combo = qobject_cast<QComboBox*>(c->widget.data()))
            combo->removeItem(index);
        else
            delete static_cast<QListWidget*>(c->widget.data())->takeItem(index);
    }
    return UI_OK;
}

// Afterwards nothing is selected: uiGetCtrlIndex gives -1 and reading the control's value gives
// UI_ERR_INDEX.
int uiClearListCtrl(int panel, int ctrl) {
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    c->items.clear();
    const QSignalBlocker block(c->widget.data());
    if (auto* combo = qobject_cast<QComboBox*>(c->widget.data()))
        combo->clear();
    else
        static_cast<QListWidget*>(c->widget.data())->clear();
    return UI_OK;
}

int uiGetNumListItems(int panel, int ctrl, int* count) {
    if (count == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    *count = static_cast<int>(c->items.size());
    return UI_OK;
}

int uiGetCtrlIndex(int panel, int ctrl, int* index) {
    if (index == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    *index = currentIndex(*c);
    return UI_OK;
}

// Selects by position where uiSetCtrlVal selects by value. Since selectIndex blocks the signals,
// no callback runs.
int uiSetCtrlIndex(int panel, int ctrl, int index) {
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
    selectIndex(*c, index);
    return UI_OK;
}

int uiGetLabelFromIndex(int panel, int ctrl, int index, std::string* label) {
    if (label == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
    *label = toStd(c->items[static_cast<size_t>(index)].label);
    return UI_OK;
}

int uiGetValueFromIndex(int panel, int ctrl, int index, int* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
    const ListItem& item = c->items[static_cast<size_t>(index)];
    if (!item.isString) {
        *value = item.intValue;
        return UI_OK;
    }
    // A string value is parsed as a whole number, so an entry with the value "12" gives 12 and one
    // with "abc" gives UI_ERR_VALUE.
    return textToInt(item.strValue, value) ? UI_OK : UI_ERR_VALUE;
}

int uiGetValueFromIndex(int panel, int ctrl, int index, std::string* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_INDEX;
    const ListItem& item = c->items[static_cast<size_t>(index)];
    *value = item.isString ? toStd(item.strValue) : std::to_string(item.intValue);
    return UI_OK;
}

// A value that is not in the list is no error: the result is UI_OK with *index at -1, so callers
// have to check the index. Among equal values the first is reported, and entries with string
// values are skipped.
int uiGetIndexFromValue(int panel, int ctrl, int value, int* index) {
    if (index == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = listCtrl(panel, ctrl, &c); r != UI_OK) return r;
    *index = -1;
    for (size_t i = 0; i < c->items.size(); ++i)
        if (!c->items[i].isString && c->items[i].intValue == value) {
            *index = static_cast<int>(i);
            break;
        }
    return UI_OK;
}

// ---- tables
// --------------------------------------------------------------------------------------

static int tableCtrl(int panel, int ctrl, QTableWidget** out) {
    // Checks the kind before the cast, so the table functions below can use the widget directly.
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    if (c->kind != UI_CTRL_TABLE) return UI_ERR_ARGUMENT;
    *out = static_cast<QTableWidget*>(c->widget.data());
    return UI_OK;
}

int uiSetTableSize(int panel, int ctrl, int rows, int columns) {
    QTableWidget* t = nullptr;
    if (const int r = tableCtrl(panel, ctrl, &t); r != UI_OK) return r;
    if (rows < 0 || columns < 0) return UI_ERR_VALUE;
    const QSignalBlocker block(t);
    // Shrinking the table deletes the contents of the cells cut off; they are empty when it grows
    // again.
    t->setRowCount(rows);
    t->setColumnCount(columns);
    return UI_OK;
}

static int setCell(int panel, int ctrl, int row, int column, const QString& text, bool number) {
    QTableWidget* t = nullptr;
    if (const int r = tableCtrl(panel, ctrl, &t); r != UI_OK) return r;
    // Rows and columns count from 1 in this interface and from 0 in Qt, hence the - 1 below: cell
    // (1, 1) is item (0, 0).
    if (row < 1 || row > t->rowCount() || column < 1 || column > t->columnCount())
        return UI_ERR_INDEX;
    const QSignalBlocker block(t);
    QTableWidgetItem* item = t->item(row - 1, column - 1);
    // A cell that never held anything has no item object, so it is made on the first write.
    // setItem passes its ownership to the table.
    if (item == nullptr) {
        item = new QTableWidgetItem;
        t->setItem(row - 1, column - 1, item);
    }
    item->setText(text);
    // Numbers line up on the right, text on the left. Set on each write, because the same cell may
    // hold text now and a number later.
    item->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return UI_OK;
}

int uiSetTableCellVal(int panel, int ctrl, int row, int column, const char* value) {
    return setCell(panel, ctrl, row, column, toQ(value), false);
}

int uiSetTableCellVal(int panel, int ctrl, int row, int column, int value) {
    return setCell(panel, ctrl, row, column, QString::number(value), true);
}

int uiSetTableCellVal(int panel, int ctrl, int row, int column, unsigned int value) {
    return setCell(panel, ctrl, row, column, QString::number(value), true);
}

int uiSetTableCellVal(int panel, int ctrl, int row, int column, double value) {
    return setCell(panel, ctrl, row, column, numberText(value), true);
}

int uiGetTableCellVal(int panel, int ctrl, int row, int column, std::string* value) {
    if (value == nullptr) return UI_ERR_ARGUMENT;
    QTableWidget* t = nullptr;
    if (const int r = tableCtrl(panel, ctrl, &t); r != UI_OK) return r;
    if (row < 1 || row > t->rowCount() || column < 1 || column > t->columnCount())
        return UI_ERR_INDEX;
    // A cell within the table that was never written has no item and reads as an empty text with
    // UI_OK.
    const QTableWidgetItem* item = t->item(row - 1, column - 1);
    *value = item != nullptr ? toStd(item->text()) : std::string();
    return UI_OK;
}

int uiSetTableRowLabel(int panel, int ctrl, int row, const char* label) {
    QTableWidget* t = nullptr;
    if (const int r = tableCtrl(panel, ctrl, &t); r != UI_OK) return r;
    if (row < 1 || row > t->rowCount()) return UI_ERR_INDEX;
    // The table owns the header item and deletes the one it replaces, so a new one can be made for
    // each call.
    t->setVerticalHeaderItem(row - 1, new QTableWidgetItem(toQ(label)));
    return UI_OK;
}

int uiSetTableColumnLabel(int panel, int ctrl, int column, const char* label) {
    QTableWidget* t = nullptr;
    if (const int r = tableCtrl(panel, ctrl, &t); r != UI_OK) return r;
    if (column < 1 || column > t->columnCount()) return UI_ERR_INDEX;
    t->setHorizontalHeaderItem(column - 1, new QTableWidgetItem(toQ(label)));
    return UI_OK;
}

int uiSetTableColumnWidth(int panel, int ctrl, int column, int width) {
    QTableWidget* t = nullptr;
    if (const int r = tableCtrl(panel, ctrl, &t); r != UI_OK) return r;
    if (column < 1 || column > t->columnCount()) return UI_ERR_INDEX;
    t->setColumnWidth(column - 1, std::max(0, width));
    return UI_OK;
}

int uiSetTableRowLabelWidth(int panel, int ctrl, int width) {
    QTableWidget* t = nullptr;
    if (const int r = tableCtrl(panel, ctrl, &t); r != UI_OK) return r;
    t->verticalHeader()->setFixedWidth(std::max(0, width));
    return UI_OK;
}

// ---- timers
// --------------------------------------------------------------------------------------

static void timerTick(int panel, int ctrl) {
    // Suspended timer callbacks lose their ticks, as does a timer whose callback still runs.
    Ctrl* c = findCtrl(panel, ctrl);
    // A callback that runs an event loop of its own, for instance in a dialog, lets the timer fire
    // again meanwhile; the mark keeps the callback from being entered a second time.
    if (c == nullptr || c->inTimerCallback || c->callback == nullptr) return;
    if (rt().timerSuspend.load() > 0 && !c->ticksWhileSuspended) return;
    c->inTimerCallback = true;
    callSafely(c->callback, panel, ctrl, UI_EVENT_TIMER_TICK, c->callbackData, 0, 0);
    // Looked up again, since the callback may have discarded its own timer and c would then be
    // freed memory.
    if (Ctrl* after = findCtrl(panel, ctrl)) after->inTimerCallback = false;
}

// Creates a timer as a control without a widget; it shares the numbers of the panel's other
// controls. The same interval limits hold as for the interval attribute. Returns the number, or a
// negative error.
int uiNewTimer(int panel, int ctrlId, double intervalSeconds, int enabled) {
    UI_GUARD();
    Panel* p = findPanel(panel);
    if (p == nullptr) return UI_ERR_PANEL;
    if (!(intervalSeconds > 0.0) || intervalSeconds > 2.0e6) return UI_ERR_VALUE;
    const int id = pickId(*p, ctrlId);
    if (id < 0) return id;
    // As a child of the canvas the timer is destroyed together with it.
    auto* timer = new QTimer(p->canvas.data());
    timer->setInterval(std::max(1, static_cast<int>(std::lround(intervalSeconds * 1000.0))));
    QObject::connect(timer, &QTimer::timeout, timer, [panel, id] {
        // A repeating timer's next period begins with its tick.
        if (Ctrl* ticking = findCtrl(panel, id))
            ticking->timerStarted = std::chrono::steady_clock::now();
        timerTick(panel, id);
    });
    // Entered after the connection is made, which is harmless: ticks come from the event loop, and
    // the timer is started further down.
    Ctrl* c = addCtrl(*p, id, UI_CTRL_TIMER, nullptr);
    c->timer = timer;
    if (enabled != 0) startTimer(*c);
    return id;
}

// Delays the next tick without restarting the timer on each call. With a 500 ms interval, a call
// 200 ms into the period changes nothing and the tick comes at 500; a call at 300 ms restarts it
// and the tick comes at 800. Either way at least half an interval passes before the next tick. A
// stopped timer stays stopped.
int uiPutOffTimer(int panel, int ctrl) {
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    if (c->kind != UI_CTRL_TIMER || c->timer.isNull()) return UI_ERR_ATTRIBUTE;
    if (!c->timer->isActive()) return UI_OK;
    // Restarting a timer takes it out of the event loop's list and puts it back in.
    const auto since = std::chrono::steady_clock::now() - c->timerStarted;
    if (since < std::chrono::milliseconds(c->timer->interval()) / 2) return UI_OK;
    startTimer(*c);
    return UI_OK;
}

// Posts an extra tick and returns without waiting for it. The period itself is not changed, and
// the tick passes timerTick's checks like an ordinary one, so it is lost while the callback is
// still running.
int uiWakeTimer(int panel, int ctrl) {
    return uiPostToGui([panel, ctrl] {
        // Looked up when the posted call runs, not when it was posted: by then the timer may have
        // been stopped or discarded.
        Ctrl* c = findCtrl(panel, ctrl);
        if (c == nullptr || c->kind != UI_CTRL_TIMER || c->timer.isNull() || !c->timer->isActive())
            return;
        timerTick(panel, ctrl);
    });
}

// ---- pictures and widgets
// ------------------------------------------------------------------------

int uiGetCtrlDisplayBitmap(int panel, int ctrl, int includeLabel, UiBitmap* bitmap) {
    if (bitmap == nullptr) return UI_ERR_ARGUMENT;
    Ctrl* c = nullptr;
    if (const int r = lookUp(panel, ctrl, &c); r != UI_OK) return r;
    if (c->widget.isNull()) return UI_ERR_ARGUMENT;
    Panel& p = *findPanel(panel);
    QImage image;
    // Control and label are separate widgets, so a picture of both has to be cut out of the
    // canvas, and whatever else lies in that rectangle is in it too. With no visible label the
    // control is grabbed alone.
    if (includeLabel != 0 && !c->label.isNull() && !c->label->isHidden() &&
        c->widget->parentWidget() == p.canvas.data()) {
        const QRect area = c->widget->geometry().united(c->label->geometry());
        image = p.canvas->grab(area).toImage();
    } else {
        image = c->widget->grab().toImage();
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    bitmap->width = image.width();
    bitmap->height = image.height();
    bitmap->depth = 24;
    bitmap->bytesPerRow = image.width() * 3;
    bitmap->bits.resize(static_cast<size_t>(bitmap->bytesPerRow) *
                        static_cast<size_t>(image.height()));
    // QImage pads each line to a multiple of 4 bytes, while the bitmap has none: at width 5 a line
    // takes 16 bytes in the image and 15 here. The lines are therefore copied one by one.
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), bitmap->bytesPerRow,
                    bitmap->bits.data() + static_cast<size_t>(y) * bitmap->bytesPerRow);
    return UI_OK;
}

// Lends the Qt widget behind a control; the canvas still owns it, and it goes when the control is
// discarded. Null for an unknown control and for a timer. The guard is called directly because the
// result is a pointer, not an error code.
QWidget* uiGetCtrlWidget(int panel, int ctrl) {
    if (guard() != UI_OK) return nullptr;
    Ctrl* c = findCtrl(panel, ctrl);
    return c == nullptr ? nullptr : c->widget.data();
}
