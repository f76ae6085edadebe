/*
 * Walks the widgets of a laid-out window and records every measured text that needs more pixels
 * than it has. CutTexts makes a Checker for a single run, in which Run measures the title and then
 * hands each visible child to the one method for its kind. The methods for labels, buttons, group
 * boxes, read-only fields and status bars work out a text size and a room and leave the verdict to
 * Place; the others compare the sizes themselves. All findings collect in cuts_, which Run moves
 * out at the end. Geometry is read as it stands, so pending layout work has to be done before the
 * call.
 */
#include "text_room.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>

#include "support/drawn_texts.h"

namespace textroom {
namespace {

// The single character U+2026, which Qt's eliding puts in. Three typed dots are a different text
// and do not match it.
constexpr QChar kEllipsis(0x2026);

// The view's own options for its cells (a protected member of every view).
struct ViewOptions : QAbstractItemView {
    // No ViewOptions object is ever made: naming the member through the derived struct is what
    // gives access to it. The pointer still has the type of the base class's member, so it can be
    // applied to any view, and the virtual call reaches the override of the view at hand.
    static void Of(const QAbstractItemView* view, QStyleOptionViewItem* option) {
        (view->*(&ViewOptions::initViewItemOption))(option);
    }
};

// Climbs from the widget to its window and puts each name in front, so the window comes first: a
// label "label" in a window "room" gives "room/label".
QString PathOf(const QWidget* w) {
    QStringList names;
    // The step after the window is null, so the path of a dialog does not run on into the window
    // that is its parent.
    for (const QWidget* p = w; p != nullptr; p = p->isWindow() ? nullptr : p->parentWidget())
        names.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                : p->objectName());
    return names.join('/');
}

// The part of `r` (in w's coordinates) that w's ancestors up to the window leave in sight.
// What lies outside the viewport of a scroll area is not cut where the operator can scroll to
// it: along an axis whose scroll bar is not switched off.
QRect InSight(const QWidget* w, QRect r) {
    // Position of w's origin in the coordinates of the ancestor reached so far.
    QPoint offset;
    // The window's own rectangle is the last clip, applied when its direct child is reached. A w
    // that is itself a window gets `r` back unchanged.
    for (const QWidget* child = w; !child->isWindow();) {
        const QWidget* parent = child->parentWidget();
        if (parent == nullptr) break;
        offset += child->pos();
        // Brings the ancestor's rectangle into w's coordinates: with w at x = 10 in a parent 100
        // pixels wide, the clip runs from -10 to 89.
        QRect clip = parent->rect().translated(-offset);
        // Scrolled content is a child of the viewport and not of the scroll area, so the area is
        // found one level above the parent.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            area != nullptr && area->viewport() == parent) {
            if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
                // Taking the edges of `r` itself makes the intersection below leave this axis
                // alone.
                clip.setLeft(r.left());
                clip.setRight(r.right());
            }
            if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
                clip.setTop(r.top());
                clip.setBottom(r.bottom());
            }
        }
        // Once nothing is left the rectangle is empty and stays so through the remaining
        // ancestors; callers then see a width of 0.
        r &= clip;
        child = parent;
    }
    return r;
}

// True when a tool tip names the whole of `text`: an elided text is then readable.
bool TipHolds(const QString& tip, const QString& text) {
    // Tested first because a text that is only an ellipsis shrinks to an empty string below, and
    // every tip, even an empty one, contains that.
    if (tip.isEmpty()) return false;
    QString shown = text;
    // Just one ellipsis at the end is dropped: "Protective fi…" is looked up as "Protective fi".
    // One in the middle stays in the text and has to be in the tip as well.
    if (shown.endsWith(kEllipsis)) shown.chop(1);
    return tip.contains(shown.trimmed());
}

class Checker {
  public:
    explicit Checker(QWidget* window) : window_(window) {}

    // The list of children is taken once, before the loop, so widgets that a measurement creates
    // on the way are not visited.
    std::vector<Cut> Run() {
        Title();
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            // findChildren also returns what belongs to child dialogs and popups; they are windows
            // of their own and would be measured against the wrong one. isVisibleTo asks whether a
            // widget shows whenever the window does, which leaves out, for example, the pages of a
            // tab widget that are not in front.
            if (w->window() != window_ || !w->isVisibleTo(window_) || w->width() <= 0 ||
                w->height() <= 0)
                continue;
            // The header test has to come before the one for views: QHeaderView is itself a
            // QAbstractItemView and would otherwise be walked as cells.
            if (auto* header = qobject_cast<QHeaderView*>(w))
                Header(header);
            else if (auto* view = qobject_cast<QAbstractItemView*>(w))
                Cells(view);
            else if (auto* label = qobject_cast<QLabel*>(w))
                Label(label);
            else if (auto* button = qobject_cast<QPushButton*>(w))
                PushButton(button);
            else if (auto* box = qobject_cast<QCheckBox*>(w))
                Indicator(box, QStyle::SE_CheckBoxContents);
            else if (auto* radio = qobject_cast<QRadioButton*>(w))
                Indicator(radio, QStyle::SE_RadioButtonContents);
            else if (auto* tool = qobject_cast<QToolButton*>(w))
                ToolButton(tool);
            else if (auto* group = qobject_cast<QGroupBox*>(w))
                GroupTitle(group);
            else if (auto* tabs = qobject_cast<QTabBar*>(w))
                Tabs(tabs);
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                Combo(combo);
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                Field(edit);
            else if (auto* status = qobject_cast<QStatusBar*>(w))
                StatusMessage(status);
        }
        // Moving the list out leaves the checker used up, so Run is meant for one call per object.
        return std::move(cuts_);
    }

  private:
    // `detail` is joined to the path without a separator, so callers bring their own leading
    // space, as in "room/list cell 0,0".
    void Add(const QWidget* w, const QString& text, int needed, int room, const char* how,
             const QString& detail = {}) {
        cuts_.push_back(Cut{PathOf(w) + detail, text, needed, room, QString::fromLatin1(how)});
    }

    // The text, `size` big and aligned in `room`, must lie inside the room and in sight.
    void Place(const QWidget* w, const QString& text, QSize size, const QRect& room,
               Qt::Alignment align, int heightSlack, const QString& tip) {
        // Where the text would land if nothing clipped it. A text 50 wide centred in a room 30
        // wide starts 10 pixels left of the room, so an overhang can show at either edge.
        const QRect drawn = QStyle::alignedRect(w->layoutDirection(), align, size, room);
        const QRect sight = InSight(w, room);
        // One pixel of rounding is let pass: in a room of 30, a left-aligned text of 31 fits and
        // one of 32 is wide. The edges are compared with the part in sight, so a room that an
        // ancestor cuts off counts too.
        const bool wide = size.width() > room.width() + 1 || drawn.left() < sight.left() - 1 ||
                          drawn.right() > sight.right() + 1;
        // The slack comes from the caller, and only the height and the lower edge are looked at;
        // an overhang at the top alone is not.
        const bool high = size.height() > room.height() + heightSlack ||
                          drawn.bottom() > sight.bottom() + heightSlack;
        // Width goes before height and the ellipsis test below wants both to have passed, so a
        // text gives at most one record here. The room reported is the smaller of the widget's own
        // and what is in sight.
        if (wide)
            Add(w, text, size.width(), std::min(room.width(), sight.width()), "wide");
        else if (high)
            Add(w, text, size.height(), std::min(room.height(), sight.height()), "high");
        // An ellipsis that hides the rest of a text needs the whole text in the tool tip.
        if (!wide && !high && text.contains(kEllipsis) && !text.contains(QStringLiteral("...")) &&
            !TipHolds(tip, text))
            Add(w, text, size.width(), room.width(), "elided without its whole text");
    }

    void Title() {
        // Frameless windows, popups, tool tips and splash screens have no title bar to measure.
        const Qt::WindowFlags flags = window_->windowFlags();
        if (flags.testFlag(Qt::FramelessWindowHint) || window_->windowType() == Qt::Popup ||
            window_->windowType() == Qt::ToolTip || window_->windowType() == Qt::SplashScreen)
            return;
        const QString title = window_->windowTitle();
        const int room = TitleRoom(window_);
        const int needed = TitleWidth(title);
        // A blank title is reported as well, although it would fit.
        if (title.trimmed().isEmpty() || needed > room) Add(window_, title, needed, room, "title");
    }

    void Label(QLabel* label) {
        // A label with a pixmap shows the picture and no text.
        if (label->text().isEmpty() || !label->pixmap().isNull()) return;
        const QFontMetrics fm(label->font());
        QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                    -label->margin(), -label->margin());
        int indent = label->indent();
        // Follows QLabel's rule for an indent that was not set: none without a frame, half an "x"
        // with one.
        if (indent < 0) indent = label->frameWidth() > 0 ? fm.horizontalAdvance('x') / 2 : 0;
        const Qt::Alignment align = label->alignment();
        // The indent takes room only at the edge the text is aligned to; centred text loses
        // nothing.
        if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight) room.setRight(room.right() - indent);
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        QSize size;
        QString shown = label->text();
        if (rich) {
            // Rich text needs a layout of its own, since plain font metrics would count the tags
            // as text. The document margin is set to 0 because its default would be added to the
            // needed size.
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setDocumentMargin(0);
            doc.setHtml(label->text());
            // Reports and the search for an ellipsis then work on the words and not on the markup.
            shown = doc.toPlainText();
            // The width has to be set before the size is asked for; without word wrap the lines
            // stay unbroken and show their full width.
            if (label->wordWrap()) doc.setTextWidth(room.width());
            // Fractions round up, so 99.2 pixels need 100.
            size = QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
        } else {
            // QLabel treats "&" as a mnemonic mark only when it has a buddy; otherwise the sign is
            // drawn and takes width.
            int flags = int(align) | (label->buddy() ? Qt::TextShowMnemonic : 0);
            if (label->wordWrap()) flags |= Qt::TextWordWrap;
            // With word wrap the text is broken to the room's width, so too much text shows up as
            // height, while a single word longer than the line still shows up as width.
            size = fm.boundingRect(room, flags, label->text()).size();
        }
        Place(label, shown, size, room, align, fm.descent(), label->toolTip());
    }

    void PushButton(QPushButton* button) {
        if (button->text().isEmpty()) return;
        QStyleOptionButton option;
        // initFrom copies only what each widget has, such as rectangle, state and font metrics;
        // text, icon and features have to be filled in by hand.
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
        if (button->menu() != nullptr) option.features |= QStyleOptionButton::HasMenu;
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QSize size = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        // The icon and a gap of 4 pixels come on top: a text of 100 with an icon of 16 needs 120.
        if (!button->icon().isNull()) size.rwidth() += button->iconSize().width() + 4;
        Place(button, button->text(), size, room, Qt::AlignCenter, button->fontMetrics().descent(),
              button->toolTip());
    }

    // Serves check boxes and radio buttons alike; `contents` names the style's rectangle beside
    // the tick or dot. The text starts at the left there, so it can only run out on the far side.
    void Indicator(QAbstractButton* button, QStyle::SubElement contents) {
        if (button->text().isEmpty()) return;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect room = button->style()->subElementRect(contents, &option, button);
        QSize size = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        if (!button->icon().isNull()) size.rwidth() += button->iconSize().width() + 4;
        Place(button, button->text(), size, room, Qt::AlignLeft | Qt::AlignVCenter,
              button->fontMetrics().descent(), button->toolTip());
    }

    void ToolButton(QToolButton* button) {
        // Leaves out buttons that show no text: those set to the icon only, and those that follow
        // the style and have an icon.
        if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            (button->toolButtonStyle() == Qt::ToolButtonFollowStyle && !button->icon().isNull()))
            return;
        // A fixed border of 3 pixels is used here in place of a rectangle from the style.
        const QRect room = button->rect().adjusted(3, 3, -3, -3);
        QSize size = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        // Only an icon beside the text takes width from it.
        if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !button->icon().isNull())
            size.rwidth() += button->iconSize().width() + 4;
        Place(button, button->text(), size, room, Qt::AlignCenter, button->fontMetrics().descent(),
              button->toolTip());
    }

    void GroupTitle(QGroupBox* group) {
        if (group->title().isEmpty()) return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The check box moves the title along, so the style has to know of it before it places the
        // label.
        if (group->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        const QSize size = group->fontMetrics().size(Qt::TextShowMnemonic, group->title());
        // A style may size the label by its text and let it run past the box; cutting it to the
        // box makes such a title show as too wide. If the two do not meet at all, the label's
        // rectangle is used as it is.
        const QRect room = group->rect().intersected(label.adjusted(-1, -1, 1, 1));
        Place(group, group->title(), size, room.isEmpty() ? label : room, Qt::AlignCenter,
              group->fontMetrics().descent(), group->toolTip());
    }

    void Tabs(QTabBar* bar) {
        // The padding the style keeps beside the text of a tab, counted into the needed width: a
        // text of 60 with a padding of 24 needs 84 and is cut in a tab of 80.
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            const QString text = bar->tabText(i);
            const QRect tab = bar->tabRect(i);
            if (text.isEmpty() || !bar->isTabVisible(i) || !tab.isValid()) continue;
            int needed = bar->fontMetrics().size(Qt::TextShowMnemonic, text).width() + space;
            if (!bar->tabIcon(i).isNull()) needed += bar->iconSize().width() + 4;
            if (needed > tab.width() + 1)
                Add(bar, text, needed, tab.width(), "wide", QStringLiteral(" tab %1").arg(i));
        }
    }

    void Combo(QComboBox* combo) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const QRect room =
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .adjusted(1, 0, -1, 0);
        const QRect sight = InSight(combo, room);
        const int width = std::min(room.width(), sight.width());
        std::optional<QString> painted;
        // Every item is measured and not just the current one, since the box has to show whichever
        // is chosen.
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            if (text.isEmpty()) continue;
            int needed = combo->fontMetrics().horizontalAdvance(text);
            if (!combo->itemIcon(i).isNull()) needed += combo->iconSize().width() + 4;
            if (needed <= width + 1) continue;
            // A box that elides a long item (as a file dialog's list of folders does) is read
            // where the whole item is at hand: in the tip of its line in the list, and, for the
            // item the closed box shows, in the box's own tip.
            bool readable = combo->view()->textElideMode() != Qt::ElideNone &&
                            combo->itemData(i, Qt::ToolTipRole).toString().contains(text);
            if (readable && i == combo->currentIndex()) {
                // Rendering is put off until the current item proves too long and has its tip in
                // the list, so boxes with room are never painted for this.
                if (!painted) painted = PaintedText(combo);
                readable = painted->contains(kEllipsis) && combo->toolTip().contains(text);
            }
            if (!readable)
                Add(combo, text, needed, width, "wide", QStringLiteral(" item %1").arg(i));
        }
    }

    // Fields the operator reads and cannot scroll by typing: read-only ones.
    void Field(QLineEdit* edit) {
        // With another echo mode the field does not show its text as it stands, so the width of
        // the text would say nothing.
        if (!edit->isReadOnly() || edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
            return;
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(
                                                  QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        option.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
        QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        // QLineEdit keeps 2 pixels free on each side of its text, inside the margins set by the
        // program.
        room = room.marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
        const QSize size(edit->fontMetrics().horizontalAdvance(edit->text()),
                         edit->fontMetrics().height());
        // With a whole line of slack, this is in practice a test of the width; height counts only
        // when the text lies more than a line below what is in sight.
        Place(edit, edit->text(), size, room, edit->alignment(), edit->fontMetrics().height(),
              edit->toolTip());
    }

    void StatusMessage(QStatusBar* bar) {
        // Only the message put up by showMessage is read here; labels placed in the bar are
        // children and are visited as labels.
        const QString text = bar->currentMessage();
        if (text.isEmpty()) return;
        const QRect room = bar->rect().adjusted(6, 0, -6, 0);
        const QSize size(bar->fontMetrics().horizontalAdvance(text), bar->fontMetrics().height());
        Place(bar, text, size, room, Qt::AlignLeft | Qt::AlignVCenter, bar->fontMetrics().height(),
              bar->toolTip());
    }

    void Header(QHeaderView* header) {
        QAbstractItemModel* model = header->model();
        if (model == nullptr || header->isHidden()) return;
        const bool across = header->orientation() == Qt::Horizontal;
        // `s` is a logical index, which hidden state, size and header data all go by, so moved
        // sections are still matched correctly.
        for (int s = 0; s < header->count(); ++s) {
            if (header->isSectionHidden(s)) continue;
            const QString text = model->headerData(s, header->orientation()).toString();
            if (text.isEmpty()) continue;
            QStyleOptionHeader option;
            option.initFrom(header);
            option.section = s;
            option.text = text;
            option.orientation = header->orientation();
            // Makes the style add the arrow's space to the size it works out below.
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == s)
                option.sortIndicator = QStyleOptionHeader::SortDown;
            QFont font = header->font();
            // A font given by the model replaces the header's, since bold text needs more width.
            if (const QVariant f = model->headerData(s, header->orientation(), Qt::FontRole);
                f.isValid())
                font = f.value<QFont>();
            option.fontMetrics = QFontMetrics(font);
            const QSize needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection,
                                                                   &option, QSize(), header);
            // Sections of a horizontal header each have their own width; those of a vertical one
            // share the header's.
            const int room = across ? header->sectionSize(s) : header->width();
            if (needed.width() > room + 1)
                Add(header, text, needed.width(), room, "wide",
                    QStringLiteral(" section %1").arg(s));
        }
    }

    void Cells(QAbstractItemView* view) {
        QAbstractItemModel* model = view->model();
        if (model == nullptr) return;
        // Held in a std::function so that the lambda can call itself for child rows.
        std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                for (int column = 0; column < model->columnCount(parent); ++column) {
                    const QModelIndex index = model->index(row, column, parent);
                    Cell(view, index);
                    // Child rows hang on the first column. Collapsed branches are walked too, but
                    // their cells have no rectangle and Cell drops them.
                    if (column == 0 && model->hasChildren(index)) visit(index);
                }
            }
        };
        visit(view->rootIndex());
    }

    void Cell(QAbstractItemView* view, const QModelIndex& index) {
        const QString text = index.data(Qt::DisplayRole).toString();
        // Cells in hidden rows, hidden columns or collapsed branches give an invalid or empty
        // rectangle. The rectangle is not cut to the viewport, so cells that are scrolled away are
        // measured as well.
        const QRect cell = view->visualRect(index);
        if (text.isEmpty() || !cell.isValid() || cell.isEmpty()) return;
        QStyleOptionViewItem option;
        ViewOptions::Of(view, &option);
        option.rect = cell;
        // The delegate's hint includes its margins, icon and check mark, so it is larger than the
        // bare text. The options carry the view's font, which the hint is based on.
        const QSize needed = view->itemDelegateForIndex(index)->sizeHint(option, index);
        const QString tip = index.data(Qt::ToolTipRole).toString();
        const QFontMetrics fm(option.font);
        const bool wide = needed.width() > cell.width() + 1;
        const bool high = needed.height() > cell.height() + fm.descent();
        // The view elides a cell's text; readable when the tool tip holds it whole.
        if (!(wide || high) || (view->textElideMode() != Qt::ElideNone && TipHolds(tip, text)))
            return;
        const QString where = QStringLiteral(" cell %1,%2").arg(index.row()).arg(index.column());
        if (wide)
            Add(view, text, needed.width(), cell.width(), "wide", where);
        else
            Add(view, text, needed.height(), cell.height(), "high", where);
    }

    // Borrowed; the window has to outlive the run.
    QWidget* window_;
    std::vector<Cut> cuts_;
};

}  // namespace

// A frame 420 pixels wide leaves 300 for the title. Below 120 the room is negative and every title
// is cut.
int TitleRoom(const QWidget* window) {
    return window->frameGeometry().width() - kTitleBarCost;
}

int TitleWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title);
}

std::vector<Cut> CutTexts(QWidget* window) {
    return Checker(window).Run();
}

// A line reads, for example: room/label: "Protective field" wide, needs 96 px, has 30. An empty
// list gives an empty string.
std::string Describe(const std::vector<Cut>& cuts) {
    std::ostringstream out;
    for (const Cut& c : cuts)
        out << "  " << c.where.toStdString() << ": \"" << c.text.toStdString() << "\" "
            << c.how.toStdString() << ", needs " << c.needed << " px, has " << c.room << "\n";
    return out.str();
}

// The widget is rendered onto a device of its own size that collects the texts drawn. The runs are
// joined without a separator, so a text drawn in pieces reads as one.
QString PaintedText(QWidget* widget) {
    vq4test::DrawnTexts painted(widget->width(), widget->height());
    widget->render(&painted);
    return painted.texts().join(QString());
}

}  // namespace textroom
