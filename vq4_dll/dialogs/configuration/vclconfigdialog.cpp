/*
 * Shows a configuration as a tree of parameter groups beside a list of the selected group's
 * parameters, and lets one value at a time be changed in a temporary data set. Selecting a node
 * rebuilds the list, and each row is formatted by the viewer or, without its answer, by the dialog
 * itself. A double click or Enter on a row goes to the viewer, whose answer may open the change
 * box here; setting the value there writes it and rebuilds the list. The fields
 * pending_parameter_, selected_index_ and refresh_list_ carry state between request and answer.
 * Once closing_ is set, the handlers for clicks, keys and the timer do nothing more.
 */
#include "dialogs/configuration/vclconfigdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyleOptionHeader>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/configuration/vclconfigviewer.h"
#include "dialogs/system/vclprintchoice.h"
#include "dialogs/system/vclscreenfit.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_file_writer.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "foundation/startup.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace {

const char* const kSource = "src\\vclconfigdialog.cpp";
const char* const kPrintSection = "PRINT_CONFIG_DIALOG";

// Recursive: a change request may open the assistant, whose own requests come back to the
// viewer on the same thread while the lock is held.
std::recursive_mutex& configDialogLock() {
    // Made on the first call and shared by the whole process, so two dialogs would wait for each
    // other here.
    static std::recursive_mutex lock;
    return lock;
}

QString Text(const std::string& bytes) {
    // Labels and values are held as Windows-1252 bytes, widgets hold Unicode; vclToCp1252 takes
    // typed text back the other way.
    return vclFromCp1252(bytes);
}

QString DialogText(const char* id) {
    return vclLangText(configurationsDialogSection(), id);
}

// A signed number at the start of the text (leading blanks skipped) with nothing but blanks
// after it.
bool ReadWholeNumber(const std::string& text, long& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would make
    // a good number look bad.
    errno = 0;
    value = std::strtol(begin, &end, 10);
    // No digits at all (an empty text, for instance) leaves end at the beginning; a number too big
    // for a long gives ERANGE. Both are refused, and the value must not be used then.
    if (end == begin || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // "12  " reaches the end of the text and is accepted; "12 kg" stops at the k and is refused.
    return *end == '\0';
}

// Each "%s" of the text in turn takes the next of the values.
std::string Filled(std::string text, std::initializer_list<std::string> values) {
    // The search goes on behind the value just put in, so a "%s" inside a value is not filled
    // again. "%s to %s" with 0 and 255 becomes "0 to 255"; placeholders without a value stay in
    // the text and surplus values are dropped.
    size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos) break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

void InformationBox(const char* id, const std::string& value) {
    SystemDialogs::MessageRequest box;
    // One id serves both parts of the box: its text, with the value in place of "%s", and its
    // description as the caption.
    box.text = Filled(LangReader::GetText(configurationsDialogSection(), id), {value});
    box.caption = LangReader::GetDescription(configurationsDialogSection(), id);
    box.icon = SystemDialogs::Icon::Information;
    box.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(box);
}

}  // namespace

// Static and replaceable: print_button_Click asks through it, so assigning another function
// changes the choice of printer for every instance.
std::function<bool(QPrinter&, QWidget*)> TConfigDialog::choosePrinter = VclPrintChoice::Ask;

TConfigDialog::EX_CannotCreateDialog::EX_CannotCreateDialog()
    : EX_Base("TConfigDialog::EX_CannotCreateDialog") {
    GetStream() << "Error while creating the config-dialog.";
}

TConfigDialog::EX_CannotCreateObject::EX_CannotCreateObject()
    : EX_Base("TConfigDialog::EX_CannotCreateObject") {
    GetStream() << "Error while creating object.";
}

template <class F>
void TConfigDialog::WithLock(F&& fn) {
    // The guard releases the lock on an exception too. Requests to the viewer run under it, and an
    // answer given within such a request may take it again on the same thread.
    std::lock_guard<std::recursive_mutex> hold(configDialogLock());
    fn();
}

TConfigDialog::TConfigDialog(QWidget* owner, VqCfgConfigManager* manager, VqCfgConfigViewer* viewer)
    : VclDialogBase(owner, kSource, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      viewer_(viewer),
      manager_(manager) {
    setObjectName("ConfigDialog");
    resize(914, 644);
    setMinimumSize(800, 480);
    // The widgets must exist before FillTree and SetTexts, which write to them, and the signals
    // are connected here as well.
    BuildControls();

    // Without a status model: four couples, no rod-object parameters.
    if (MscSingleInstance<StsInfoBase>::Exists()) {
        // Has to come before FillTree, because AddGroupNode compares with couple_count_ while it
        // builds the nodes.
        Handle([this] {
            auto status = MscSingleInstance<StsInfoBase>::GetUser();
            // A status object of another class fails the cast and leaves both values as they were.
            if (auto* vq = dynamic_cast<StsVQInfo*>(status.Get())) {
                couple_count_ = vq->GetNrOfProtectedAreaCouples();
                dust_rod_object_available_ = vq->IsDustRodObjectAvailable();
            }
        });
    }
    // The cause of a failed set-up is logged; the creator learns of it by the exception.
    const bool built = vq4::Guard<bool>(kSource, false, [this] {
        // A missing manager ends the same way as an exception in the steps below: built is false
        // and the constructor throws.
        if (!manager_) return false;
        FillTree();
        root_node_->setExpanded(true);
        // Making the root current runs ShowParameterList through the currentItemChanged
        // connection, before SetTexts has given the root its name. showEvent builds the list again
        // with the name in place.
        tree_view_->setCurrentItem(root_node_);
        SetTexts();
        return true;
    });
    if (!built) throw EX_CannotCreateDialog();
}

TConfigDialog::~TConfigDialog() = default;

void TConfigDialog::BuildControls() {
    panel_1_ = new QFrame(this);
    panel_1_->setObjectName("panel_1_");
    splitter_ = new QSplitter(Qt::Horizontal, panel_1_);
    splitter_->setObjectName("splitter_");
    splitter_->setHandleWidth(10);
    // Keeps the user from dragging the tree or the list down to nothing.
    splitter_->setChildrenCollapsible(false);

    tree_panel_ = new QFrame(splitter_);
    tree_panel_->setObjectName("tree_panel_");
    tree_view_ = new QTreeWidget(tree_panel_);
    tree_view_->setObjectName("tree_view_");
    tree_view_->setHeaderHidden(true);
    tree_view_->setIndentation(19);
    tree_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    list_panel_ = new QFrame(splitter_);
    list_panel_->setObjectName("list_panel_");
    list_view_ = new QTreeWidget(list_panel_);
    list_view_->setObjectName("list_view_");
    list_view_->setColumnCount(3);
    list_view_->setRootIsDecorated(false);
    list_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and use its height for the others, which holds as long as rows
    // stay a single line of text in one font.
    list_view_->setUniformRowHeights(true);
    list_view_->setHeaderLabels({"Parameter", "aktueller Wert", "Status"});
    // Without tracking, Qt sends mouse moves only while a button is pressed, and the hint would
    // not learn where the mouse rests.
    list_view_->setMouseTracking(true);
    list_view_->viewport()->setMouseTracking(true);
    for (QFrame* panel : {tree_panel_, list_panel_}) {
        auto* fill = new QVBoxLayout(panel);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(panel == tree_panel_ ? static_cast<QWidget*>(tree_view_) : list_view_);
    }
    // The panels are already children of the splitter; adding them again fixes their order, tree
    // first and list second, on which the sizes here and in FitTree rely.
    splitter_->addWidget(tree_panel_);
    splitter_->addWidget(list_panel_);
    splitter_->setSizes({235, 492});

    // The box's own title would be cut at its width: the parameter's name is a wrapped label.
    group_change_param_ = new QGroupBox(this);
    group_change_param_->setObjectName("group_change_param_");
    param_name_label_ = new QLabel(group_change_param_);
    param_name_label_->setObjectName("param_name_label_");
    param_name_label_->setWordWrap(true);
    QFont nameFont = param_name_label_->font();
    nameFont.setBold(true);
    param_name_label_->setFont(nameFont);
    label_edit_actual_ = new QLabel(group_change_param_);
    label_edit_actual_->setObjectName("label_edit_actual_");
    edit_actual_ = new QLineEdit(group_change_param_);
    edit_actual_->setObjectName("edit_actual_");
    edit_actual_->setReadOnly(true);
    // Makes the optional lines of the change box. They start hidden; ShowLine shows them once
    // there is a text, and LayoutChangeBox leaves no gap for a hidden one.
    const auto line = [this](const char* name) {
        auto* label = new QLabel(group_change_param_);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setVisible(false);
        return label;
    };
    actual_meaning_label_ = line("actual_meaning_label_");
    label_edit_change_ = new QLabel(group_change_param_);
    label_edit_change_->setObjectName("label_edit_change_");
    edit_change_ = new QLineEdit(group_change_param_);
    edit_change_->setObjectName("edit_change_");
    box_change_ = new QComboBox(group_change_param_);
    box_change_->setObjectName("box_change_");
    change_meaning_label_ = line("change_meaning_label_");
    range_label_ = new QLabel(group_change_param_);
    range_label_->setObjectName("range_label_");
    range_label_->setWordWrap(true);
    unit_label_ = line("unit_label_");
    set_param_button_ = new QPushButton(group_change_param_);
    set_param_button_->setObjectName("set_param_button_");
    LayoutChangeBox();
    group_change_param_->setVisible(false);
    // The entry field and the combo box share one place in the change box. Both start disabled and
    // hidden; OpenChangeBox turns on the one that fits the parameter's type and HideChangeBox puts
    // both away.
    edit_change_->setEnabled(false);
    edit_change_->setVisible(false);
    box_change_->setEnabled(false);
    box_change_->setVisible(false);

    const auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        // Enter belongs to the list, the tree and the change box, never to a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    ok_button_ = button("ok_button_");
    cancel_button_ = button("cancel_button_");
    print_button_ = button("print_button_");
    save_button_ = button("save_button_");
    // This button is not made by the helper above, so the switch is repeated for it: a push button
    // in a dialog is auto-default unless told otherwise.
    set_param_button_->setAutoDefault(false);

    status_bar_ = new QStatusBar(this);
    status_bar_->setObjectName("status_bar_");
    status_bar_->setSizeGripEnabled(false);

    hint_ = new VclRestingHint(this, VclRestingHint::Look::Palette);
    hint_text_ = hint_->Label();
    hint_timer_ = hint_->Timer();

    QFont font = this->font();
    font.setPixelSize(11);
    tree_view_->setFont(font);
    list_view_->setFont(font);
    setMouseTracking(true);
    // Runs after the widgets are made so that it finds them. Moves over the other widgets tell
    // eventFilter that the mouse has left the list.
    for (QWidget* w : findChildren<QWidget*>()) w->setMouseTracking(true);

    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
    connect(print_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { print_button_Click(); }); });
    connect(save_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { save_button_Click(); }); });
    // The meaning of a number follows what is typed.
    connect(edit_change_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        Handle([&] {
            // The signal also comes when OpenChangeBox or HideChangeBox alters the text. An empty
            // text has no meaning, so the line is hidden in that case.
            if (const Parameter* parameter = ParameterOf(list_view_->currentItem())) {
                ShowLine(change_meaning_label_, MeaningText(parameter, typed));
                LayoutChangeBox();
                Arrange();
            }
        });
    });
    connect(set_param_button_, &QPushButton::clicked, this, [this] {
        Handle([this] {
            if (!closing_) set_param_button_Click();
        });
    });
    connect(tree_view_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                Handle([&] {
                    if (!closing_) ShowParameterList(current);
                });
            });
    connect(tree_view_, &QTreeWidget::itemDoubleClicked, this,
            [this] { Handle([this] { tree_view_DblClick(); }); });
    connect(list_view_, &QTreeWidget::itemDoubleClicked, this,
            [this] { Handle([this] { list_view_DblClick(); }); });
    // Comes when the handle is moved, not from setSizes, so showEvent calls SizeColumns itself
    // after FitTree.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { SizeColumns(); });
    connect(hint_timer_, &QTimer::timeout, this,
            [this] { Handle([this] { hint_timer_Timer(); }); });
    // Runs for as long as the dialog is in use; each way of closing stops it.
    hint_timer_->start();
    Arrange();
}

// Anchors of the form: the tree and list grow with it, the change box and the buttons keep
// to the right edge, the buttons and the status bar to the bottom.
void TConfigDialog::Arrange() {
    const int w = width(), h = height();
    const int statusHeight = 20;
    // The column of the change box grows with its texts (LayoutChangeBox keeps it in bounds).
    const int column = std::max(change_box_width_ + 18, kColumnWidth);
    status_bar_->setGeometry(0, h - statusHeight, w, statusHeight);
    panel_1_->setGeometry(0, 0, w - column, h - statusHeight - 16);
    splitter_->setGeometry(panel_1_->rect());
    // Sets position and width but keeps the height that LayoutChangeBox has given the box, so
    // after a change of texts LayoutChangeBox has to run before Arrange.
    group_change_param_->setGeometry(w - column + 10, 18, column - 18,
                                     group_change_param_->height());
    // The buttons are stacked upwards from here. With a height of 644, bottom is 608: OK lies at y
    // 472, the others follow 36 pixels apart, and the last one runs from 580 to 608, level with
    // the lower edge of the panel.
    const int bottom = h - statusHeight - 16;
    QPushButton* buttons[] = {ok_button_, cancel_button_, print_button_, save_button_};
    for (int i = 0; i < 4; ++i)
        buttons[i]->setGeometry(w - 152, bottom - (4 - i) * 36 + 8, 129, 28);
}

// Column widths follow the width of the list: 48 and 36 per cent, the rest for the marks; never
// narrower than the column's heading (the list scrolls sideways then).
void TConfigDialog::SizeColumns() {
    const int w = list_view_->viewport()->width();
    QHeaderView* header = list_view_->header();
    // The style works out the width a heading takes, its margins included, so the lower limit
    // follows the current language and look.
    int heading[3] = {};
    for (int c = 0; c < 3; ++c) {
        QStyleOptionHeader option;
        option.initFrom(header);
        option.text = list_view_->headerItem()->text(c);
        heading[c] = header->style()
                         ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
                         .width();
    }
    // With a list 500 pixels wide and short headings the columns get 240, 180 and 500 - 240 - 180
    // - 4 = 76 pixels.
    const int c0 = std::max(int(0.48 * w), heading[0]);
    const int c1 = std::max(int(0.36 * w), heading[1]);
    list_view_->setColumnWidth(0, c0);
    list_view_->setColumnWidth(1, c1);
    // When the first two columns use up the width, the remainder may be negative; 20 pixels or the
    // heading's width then take its place.
    list_view_->setColumnWidth(2, std::max({w - c0 - c1 - 4, 20, heading[2]}));
}

void TConfigDialog::resizeEvent(QResizeEvent* event) {
    VclDialogBase::resizeEvent(event);
    // The main parts have fixed coordinates and no layout that would move them, so they are placed
    // anew at each change of size.
    Arrange();
}

void TConfigDialog::showEvent(QShowEvent* event) {
    // Centred on the screen; the base then keeps it inside the screen's free area.
    if (!event->spontaneous()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    VclDialogBase::showEvent(event);
    // Mouse events go to the splitter handles and the viewports, not to the splitter and the views
    // around them, so eventFilter has to watch these too. Showing the dialog again does no harm:
    // Qt moves a filter that is already installed instead of adding a second one.
    for (QSplitterHandle* h : splitter_->findChildren<QSplitterHandle*>())
        h->installEventFilter(this);
    tree_view_->viewport()->installEventFilter(this);
    list_view_->viewport()->installEventFilter(this);
    if (event->spontaneous() || closing_) return;
    Handle([this] {
        // Reset at each show, so the answer of an earlier run does not linger.
        result_ = 0;
        ShowParameterList(tree_view_->currentItem());
        // The order matters: Arrange gives the splitter its real width, FitTree divides that
        // between tree and list, and SizeColumns divides what the list has got.
        Arrange();
        FitTree();
        SizeColumns();
    });
}

void TConfigDialog::reject() {
    // The Esc key ends up here too, since QDialog answers it with reject. The first call takes the
    // way of the cancel button with its question about changes; once closing_ is set, the call
    // passes on to the base.
    if (!closing_) {
        cancel_button_Click();
        return;
    }
    VclDialogBase::reject();
}

void TConfigDialog::closeEvent(QCloseEvent* event) {
    // The decision to close has been made already, so nothing is asked a second time.
    if (closing_) {
        VclDialogBase::closeEvent(event);
        return;
    }
    // Unasked, the changes are dropped.
    CloseAsCancel(event, [this] { cancel_button_Click(); },
                  [this] {
                      // The same ending as in cancel_button_Click, but without the question.
                      // closing_ is set before reject, so events that arrive while the window goes
                      // away no longer start any work on the list or the change box.
                      result_ = 0;
                      closing_ = true;
                      hint_timer_->stop();
                      VclDialogBase::reject();
                  });
}

bool TConfigDialog::eventFilter(QObject* watched, QEvent* event) {
    // From here on the events are only observed: every branch falls through to the base filter,
    // whose answer decides whether the event goes on to the widget.
    if (closing_) return VclDialogBase::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Enter acts on release, when the stroke is over. If the list acted on the press, the focus
    // would move to the entry field and the release of that same stroke would arrive there and set
    // the value.
    if (type == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == tree_view_) Handle([this] { tree_view_DblClick(); });
            if (watched == list_view_) Handle([this] { list_view_DblClick(); });
            if (watched == edit_change_ || watched == box_change_)
                Handle([this] { set_param_button_Click(); });
        }
    } else if (type == QEvent::FocusIn) {
        // Going back to the list or the tree gives up an open change: what was typed but not set
        // is dropped. FocusSelectedRow makes use of this.
        if (watched == list_view_ || watched == tree_view_) Handle([this] { HideChangeBox(); });
    } else if (type == QEvent::MouseButtonPress) {
        // A click on the bare surface of the dialog or on the status bar gives up the change as
        // well, though it need not move the focus.
        if (watched == this || watched == status_bar_) Handle([this] { HideChangeBox(); });
    } else if (type == QEvent::Resize && watched == list_view_->viewport()) {
        // The columns keep their shares of the list when it changes width.
        SizeColumns();
    } else if (type == QEvent::MouseMove) {
        if (watched == list_view_->viewport()) {
            // Kept in the coordinates of the viewport, which is what itemAt expects in
            // hint_timer_Timer.
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            mouse_over_list_ = true;
            mouse_x_ = p.x();
            mouse_y_ = p.y();
        } else if (watched != list_view_ && watched != hint_text_) {
            // Moves over the list's frame or over the hint itself leave the flag alone; otherwise
            // a hint that appears under the mouse would put an end to itself.
            mouse_over_list_ = false;
        }
    }
    return VclDialogBase::eventFilter(watched, event);
}

// ---- tree and list ---------------------------------------------------------------------------

const TConfigDialog::Parameter* TConfigDialog::ParameterOf(const QTreeWidgetItem* item) {
    if (!item) return nullptr;
    // The item holds the bare address as a number. The root carries 0 and so gives null, as does
    // an item without data. The item does not keep the parameter alive: the manager's layout must
    // outlast the rows and nodes.
    return reinterpret_cast<const Parameter*>(item->data(0, kParameterRole).value<quintptr>());
}

void TConfigDialog::FillTree() {
    tree_view_->setVisible(false);
    // Deletes the nodes, the former root among them, so root_node_ has to be set anew before
    // anything compares with it.
    tree_view_->clear();
    list_view_->clear();
    root_node_ = new QTreeWidgetItem(tree_view_);
    root_node_->setData(0, kParameterRole, quintptr(0));
    const Parameter::List& top = manager_->GetLayout().GetParameters();
    // Parameters at the top level that are not groups get no node; they are kept here and
    // ShowParameterList lists them under the root.
    top_parameters_.clear();
    for (const Parameter* p : top) {
        if (!p) continue;
        if (p->GetType() == VqCfgConfigLayout::STRUCTURE)
            AddGroupNode(root_node_, p);
        else
            top_parameters_.push_back(p);
    }
    tree_view_->setVisible(true);
}

void TConfigDialog::AddGroupNode(QTreeWidgetItem* parent, const Parameter* parameter) {
    // The recursion passes in all members of a group. Those that are not groups end here, as they
    // appear as rows of the list and not in the tree.
    if (!parameter || parameter->GetType() != VqCfgConfigLayout::STRUCTURE) return;
    // With four couples the "SF" groups of index 0 to 3 get a node and one of index 4 does not.
    // Whatever lies below a group left out is gone from the dialog too, since neither the
    // recursion nor the list reaches it.
    const std::string path = parameter->GetPathName();
    // Field couples the scanner does not have get no node.
    if (path == "SF" && parameter->GetIndex() >= static_cast<uint32_t>(couple_count_)) return;
    if (path == "SK-DATA.M") return;
    auto* node = new QTreeWidgetItem(parent);
    node->setText(0, Text(parameter->GetLabel()));
    node->setToolTip(0, node->text(0));
    node->setData(0, kParameterRole, quintptr(parameter));
    for (const Parameter* member : parameter->GetMembers()) AddGroupNode(node, member);
}

void TConfigDialog::ShowParameterList(QTreeWidgetItem* node) {
    // Painting is held back until the list is complete, so the user does not see it emptied and
    // filled row by row.
    list_view_->setUpdatesEnabled(false);
    // Deletes the rows. A row pointer taken before this call is invalid afterwards, which is why
    // the selected row is remembered as a number in selected_index_.
    list_view_->clear();
    if (!node) {
        status_bar_->clearMessage();
    } else if (node == root_node_) {
        status_bar_->showMessage(root_node_->text(0));
        for (const Parameter* p : top_parameters_) RequestParameterRow(node, p);
    } else {
        QStringList path;
        // Goes from the node up to the root and puts each name in front: for B inside A the bar
        // shows the root's name, then A, then B.
        for (QTreeWidgetItem* n = node; n && n != root_node_; n = n->parent())
            path.prepend(n->text(0));
        path.prepend(root_node_->text(0));
        // The path as the manuals write menu paths; a backslash reads as a file name.
        status_bar_->showMessage(path.join(" > "));
        if (const Parameter* group = ParameterOf(node))
            for (const Parameter* member : group->GetMembers()) RequestParameterRow(node, member);
    }
    list_view_->setUpdatesEnabled(true);
}

void TConfigDialog::RequestParameterRow(QTreeWidgetItem* node, const Parameter* parameter) {
    if (!node || !parameter) return;
    // Groups are shown in the tree; a group inside the selected one gets no row here.
    if (parameter->GetType() == VqCfgConfigLayout::STRUCTURE) return;
    if (!manager_->IsParameterVisible(parameter)) return;
    const std::string path = parameter->GetPathName();
    if (!dust_rod_object_available_ &&
        (path == "SK-DATA.DUST_ROD_OBJECT_SIZE" || path == "SK-DATA.DUST_ROD_OBJECT_SPEED"))
        return;
    // FormatParamReturn takes the parameter from this field and clears it. If it is still set
    // after the request, no answer has come.
    pending_parameter_ = parameter;
    if (viewer_) {
        vq4::Guard<int>(kSource, 0, [&] {
            // The viewer has to answer before this call returns; the check that follows does not
            // wait for it.
            WithLock([&] { viewer_->FormatParameter(parameter); });
            return 0;
        });
    }
    // No answer (no viewer, or its format request failed): the row is formatted here, so no
    // parameter goes missing from the list.
    if (pending_parameter_ == parameter) FormatParamReturn(0, {});
    // An answer that comes later finds null and adds no row.
    pending_parameter_ = nullptr;
}

void TConfigDialog::FormatParamReturn(int answer, const std::string& text) {
    const Parameter* parameter = pending_parameter_;
    if (!parameter) return;
    // Cleared before the row is made, so a second answer to the same request does not add the
    // parameter twice.
    pending_parameter_ = nullptr;
    // A row made with the list as its parent is appended, so the rows stand in the order in which
    // the parameters are requested.
    auto* row = new QTreeWidgetItem(list_view_);
    row->setData(0, kParameterRole, quintptr(parameter));
    row->setText(0, Text(parameter->GetLabel()));
    std::string value;
    // An answer other than 0 brings the finished text. With 0 the dialog reads the value itself
    // and puts the parameter's description directly behind it, without adding a blank.
    if (answer != 0) {
        value = text;
    } else if (ReadValueText(parameter, value)) {
        value += parameter->GetDescription();
    } else {
        value = "???";
    }
    row->setText(1, Text(value));
    row->setText(2, Text(StatusMarks(parameter)));
    // Gives each column its own text as the tip; the tip for the marks is set after it, since it
    // would be overwritten otherwise.
    WithTips(row);
    row->setToolTip(2, StatusMeaning(parameter));
}

// A column too narrow for its text elides it: the whole text is then the tool tip.
void TConfigDialog::WithTips(QTreeWidgetItem* item) {
    for (int column = 0; column < item->columnCount(); ++column)
        item->setToolTip(column, item->text(column));
}

// The tree is as wide as its widest node needs, every group opened, up to half the list's room.
void TConfigDialog::FitTree() {
    // The size hint covers only rows that are laid out, so closed groups are opened for the
    // measurement. They are remembered here and closed again, which leaves the tree as the user
    // had it.
    std::vector<QTreeWidgetItem*> closed;
    for (QTreeWidgetItemIterator it(tree_view_); *it; ++it)
        if ((*it)->childCount() > 0 && !(*it)->isExpanded()) closed.push_back(*it);
    for (QTreeWidgetItem* item : closed) item->setExpanded(true);
    // Through the view's public face: the tree's own adds the indentation of each level.
    const int needed = static_cast<QAbstractItemView*>(tree_view_)->sizeHintForColumn(0) +
                       2 * tree_view_->frameWidth() +
                       tree_view_->verticalScrollBar()->sizeHint().width() + 4;
    for (QTreeWidgetItem* item : closed) item->setExpanded(false);
    const int room = splitter_->width() - splitter_->handleWidth();
    // With 700 pixels and a handle of 10 the room is 690 and the limit 345: a tree that needs 400
    // gets 345, one that needs 250 gets 250 and the list 440. The inner max keeps the upper limit
    // from falling below 0, which std::clamp does not allow.
    const int tree = std::clamp(needed, 0, std::max(room / 2, 0));
    splitter_->setSizes({tree, room - tree});
}

bool TConfigDialog::ReadValueText(const Parameter* parameter, std::string& text) {
    // A parameter or data set the manager cannot find is logged and shows as unreadable.
    return vq4::Guard<bool>(kSource, false, [&] {
        std::string value;
        // Reads the temporary data set, so a value just set appears here before it is stored.
        if (!manager_->GetParameter(parameter->GetFullName(), value,
                                    VqCfgConfigManager::TemporaryDataId()))
            return false;
        // Texts of the image end at their first zero byte.
        const size_t nul = value.find('\0');
        // A value of "AB" followed by two zero bytes becomes "AB"; the padding would otherwise go
        // along into the list and the entry field.
        if (nul != std::string::npos) value.resize(nul);
        // For a selection the stored number is replaced by its label, so callers such as
        // OpenChangeBox compare with labels, not numbers. The text is left untouched when reading
        // fails.
        text = parameter->GetType() == VqCfgConfigLayout::WORD_SELECTION
                   ? WriteSelectionLabel(parameter, value)
                   : value;
        return true;
    });
}

std::string TConfigDialog::StatusMarks(const Parameter* parameter) const {
    // Read-only goes first: such a parameter shows R and no star, even if its value differs from
    // the device or the file.
    if (manager_->IsParameterReadOnly(parameter)) return "R";
    const bool stored = parameter->IsChangedVsDevice() || parameter->IsChangedVsFile();
    const bool edited = parameter->IsChangedInTemporary();
    if (stored && edited) return "   * *";
    if (stored) return "   *   ";
    if (edited) return "      *";
    return {};
}

QString TConfigDialog::StatusMeaning(const Parameter* parameter) const {
    if (manager_->IsParameterReadOnly(parameter)) return DialogText("status_read_only");
    // One star stands for either mark; the tip says which of them the row carries, since a
    // fetch or a transfer clears only the one against the scanner.
    QStringList meanings;
    if (parameter->IsChangedVsDevice()) meanings << DialogText("status_not_transferred");
    if (parameter->IsChangedVsFile()) meanings << DialogText("status_not_saved");
    if (parameter->IsChangedInTemporary()) meanings << DialogText("status_edited");
    return meanings.join("\n");
}

std::string TConfigDialog::WriteSelectionItemLabel(const Parameter* item) {
    // Both directions, number to label and label to number, go through here, so a label put into
    // the combo box can be found again.
    return item->GetLabel();
}

std::string TConfigDialog::WriteSelectionLabel(const Parameter* parameter,
                                               const std::string& value) const {
    char* end = nullptr;
    // A selection item keeps its number in its count. For "2" the label of the member with count 2
    // is returned; a text that does not start with a number, or a number no member has, comes back
    // unchanged.
    const unsigned long number = std::strtoul(value.c_str(), &end, 10);
    if (end == value.c_str()) return value;
    for (const Parameter* item : parameter->GetMembers())
        if (item && item->GetCount() == number) return WriteSelectionItemLabel(item);
    return value;
}

std::string TConfigDialog::WriteSelectionValue(const Parameter* parameter,
                                               const std::string& label) const {
    // The way back from label to number. If two items bear the same label, the first one counts; a
    // label that no item bears gives "0".
    for (const Parameter* item : parameter->GetMembers())
        if (item && WriteSelectionItemLabel(item) == label) return std::to_string(item->GetCount());
    return "0";
}

// ---- change box ------------------------------------------------------------------------------

void TConfigDialog::ChangeParamReturn(int answer) {
    if (answer == VqCfgConfigViewer::kChangeOwnBox) {
        OpenChangeBox();
        return;
    }
    // Read by list_view_DblClick as soon as the viewer's call has returned; a change made in the
    // assistant then rebuilds the list.
    refresh_list_ = answer == VqCfgConfigViewer::kChangedInAssistant;
}

void TConfigDialog::OpenChangeBox() {
    QTreeWidgetItem* row = list_view_->currentItem();
    if (!row) return;
    // FocusSelectedRow returns to this row after the value is set, when the row itself has been
    // made anew.
    selected_index_ = list_view_->indexOfTopLevelItem(row);
    const Parameter* parameter = ParameterOf(row);
    if (parameter && !manager_->IsParameterReadOnly(parameter)) {
        std::string value;
        if (!ReadValueText(parameter, value)) {
            Warn("msg_param_not_get");
            return;
        }
        const uint32_t type = parameter->GetType();
        // A string may be as long as its count, a bit has one digit, and the other types get the
        // length QLineEdit allows by default. A count of 0 is raised to 1 in the next step.
        const int maxLength = type == VqCfgConfigLayout::STRING ? int(parameter->GetCount())
                              : type == VqCfgConfigLayout::BIT  ? 1
                                                                : 32767;
        edit_change_->setMaxLength(std::max(maxLength, 1));
        // Shown before the texts are filled in, because ChangeBoxWidth measures them only while
        // the box is not hidden.
        group_change_param_->setVisible(true);
        edit_actual_->setText(Text(value));
        edit_actual_->setToolTip(Text(value));
        if (type == VqCfgConfigLayout::WORD_SELECTION) {
            box_change_->clear();
            // The value is a label by now and is looked up among the items; the first match
            // counts. If it matches none, nothing stays chosen, and NewValueText then leaves the
            // parameter as it is.
            int chosen = -1;
            for (const Parameter* item : parameter->GetMembers()) {
                if (!item) continue;
                const std::string label = WriteSelectionItemLabel(item);
                if (label == value && chosen < 0) chosen = box_change_->count();
                box_change_->addItem(Text(label));
                box_change_->setItemData(box_change_->count() - 1, Text(label), Qt::ToolTipRole);
            }
            // Needed even when nothing matches: a combo box makes the first item added its current
            // one, which would offer a value the parameter does not have.
            box_change_->setCurrentIndex(chosen);
            box_change_->setEnabled(true);
            box_change_->setVisible(true);
            box_change_->setFocus();
            // The buddy is the widget an access key in the label leads to, so it follows whichever
            // of the two fields is in use.
            label_edit_change_->setBuddy(box_change_);
        } else {
            edit_change_->setEnabled(true);
            edit_change_->setText(Text(value));
            edit_change_->setVisible(true);
            edit_change_->setFocus();
            label_edit_change_->setBuddy(edit_change_);
        }
        param_name_label_->setText(Text(parameter->GetLabel()));
        range_label_->setText(RangeText(parameter));
        range_label_->setVisible(!range_label_->text().isEmpty());
        ShowLine(actual_meaning_label_, MeaningText(parameter, Text(value)));
        ShowLine(change_meaning_label_, MeaningText(parameter, edit_change_->text()));
        ShowLine(unit_label_, UnitText(parameter));
        LayoutChangeBox();
        Arrange();
    }
    // Keeps list_view_DblClick from rebuilding the list after this answer; that would move the
    // focus to the list and so hide the box just opened.
    refresh_list_ = false;
}

QString TConfigDialog::RangeText(const Parameter* parameter) const {
    const uint32_t type = parameter->GetType();
    // The comparison relies on the numeric types lying side by side in the enumeration, from WORD
    // to BITFIELD. NewValueText tests the same span; a new numeric type has to fall inside it.
    if (type < VqCfgConfigLayout::WORD || type > VqCfgConfigLayout::BITFIELD) return {};
    const std::string& section = configurationsDialogSection();
    const std::string minimum = std::to_string(parameter->GetMinimum());
    // -1 is the layout's "no maximum".
    if (parameter->GetMaximum() == -1)
        return Text(Filled(LangReader::GetText(section, "label_range_open_"), {minimum}));
    return Text(Filled(LangReader::GetText(section, "label_range_"),
                       {minimum, std::to_string(parameter->GetMaximum())}));
}

QString TConfigDialog::MeaningText(const Parameter* parameter, const QString& value) const {
    const std::string path = parameter->GetPathName();
    // No text means no line: ShowLine hides the label when this returns nothing, here and in the
    // cases below.
    if (!VqCfgVq4ConfigManager::HasUnitValue(path)) return {};
    long number = 0;
    if (!ReadWholeNumber(vclToCp1252(value), number)) return {};
    // A number outside the limits is given no meaning, because setting it would put the limit in
    // its place.
    const long maximum = parameter->GetMaximum();
    // -1 is the layout's "no maximum".
    if (number < parameter->GetMinimum() || (maximum != -1 && number > maximum)) return {};
    // The number is written anew from its parsed form, so an entry of " 007" is looked up as "7".
    const std::string meaning = VqCfgVq4ConfigManager::ValueMeaning(path, std::to_string(number));
    return Text(Filled(LangReader::GetText(configurationsDialogSection(), "label_value_means_"),
                       {meaning}));
}

QString TConfigDialog::UnitText(const Parameter* parameter) const {
    const std::string path = parameter->GetPathName();
    const std::string& section = configurationsDialogSection();
    // Holds up to two lines, one for the step and one for a special value; with neither the result
    // is empty and the label is hidden.
    QStringList lines;
    if (const std::string step = VqCfgVq4ConfigManager::StepText(path); !step.empty())
        lines << Text(Filled(LangReader::GetText(section, "label_step_"), {step}));
    std::string value, meaning;
    if (VqCfgVq4ConfigManager::SpecialValue(path, value, meaning))
        lines << Text(
            Filled(LangReader::GetText(section, "label_special_value_"), {value, meaning}));
    return lines.join('\n');
}

void TConfigDialog::ShowLine(QLabel* label, const QString& text) {
    label->setText(text);
    // A label is hidden exactly when it has no text. LayoutChangeBox depends on this when it hands
    // out the room.
    label->setVisible(!text.isEmpty());
}

// The change box is as wide as its widest text needs: the longest word of the parameter's
// name, the value, the choices and the button; the window's column follows (Arrange).
int TConfigDialog::ChangeBoxWidth() const {
    // The smallest inner width. The 34 pixels are the 18 that Arrange leaves beside the box and
    // the 16 of its inner margins, so the smallest box fits a column of kColumnWidth exactly.
    int inner = kColumnWidth - 34;
    // A hidden box asks for the smallest width whatever its labels still contain, and the column
    // shrinks back.
    if (group_change_param_->isHidden()) return inner + 16;
    const QFontMetrics bold(param_name_label_->font());
    // The name wraps at blanks, so the longest single word sets the width, not the whole name.
    for (const QString& word : param_name_label_->text().split(' ', Qt::SkipEmptyParts))
        inner = std::max(inner, bold.horizontalAdvance(word) + 2);
    const QFontMetrics plain(edit_actual_->font());
    inner = std::max(inner, plain.horizontalAdvance(edit_actual_->text()) + 12);
    if (!box_change_->isHidden()) inner = std::max(inner, vclComboWidth(box_change_));
    for (const QString& word : range_label_->text().split(' ', Qt::SkipEmptyParts))
        inner = std::max(inner, plain.horizontalAdvance(word) + 2);
    // What a number means reads best on one line each, as far as the room allows.
    for (const QLabel* meaning : {actual_meaning_label_, change_meaning_label_, unit_label_})
        for (const QString& line : meaning->text().split('\n', Qt::SkipEmptyParts))
            inner = std::max(inner, plain.horizontalAdvance(line) + 2);
    inner = std::max(inner, set_param_button_->sizeHint().width());
    return inner + 16;
}

void TConfigDialog::LayoutChangeBox() {
    // Within the room the window leaves it: a bit more than half its width.
    const int room = std::max(width() * 11 / 20, kColumnWidth) - 18;
    // In a window 914 wide, 914 * 11 / 20 gives 502, and less 18 leaves 484 pixels at most,
    // provided kColumnWidth is not above 502. Longer texts have to wrap within that.
    change_box_width_ = std::min(ChangeBoxWidth(), room);
    const int kLeft = 8, kWidth = change_box_width_ - 16;
    // The running upper edge of the next widget. Each place call moves it down by the height and
    // the gap, so the order of the calls is the order on the screen.
    int y = 20;
    const auto place = [&](QWidget* w, int height, int gapAfter) {
        w->setGeometry(kLeft, y, kWidth, height);
        y += height + gapAfter;
    };
    // A line of text as high as its words need at the box's width; a hidden one takes no room.
    const auto placeLine = [&](QLabel* label, int gapAfter) {
        if (label->isHidden()) return;
        place(label, std::max(16, label->heightForWidth(kWidth)), gapAfter);
    };
    const int nameHeight = std::max(16, param_name_label_->heightForWidth(kWidth));
    place(param_name_label_, nameHeight, 6);
    place(label_edit_actual_, 16, 2);
    // The gap is small when the meaning follows, so that it reads as part of the value, and wider
    // when the next label comes straight after.
    place(edit_actual_, 24, actual_meaning_label_->isHidden() ? 10 : 2);
    placeLine(actual_meaning_label_, 8);
    place(label_edit_change_, 16, 2);
    // Placed without moving y, so the combo box that follows takes the same spot; at most one of
    // the two is shown.
    edit_change_->setGeometry(kLeft, y, kWidth, 24);
    place(box_change_, 24, 2);
    placeLine(change_meaning_label_, 4);
    // Unlike the optional lines, the range takes up its height even while its label is hidden.
    const int rangeHeight = std::max(16, range_label_->heightForWidth(kWidth));
    place(range_label_, rangeHeight, unit_label_->isHidden() ? 8 : 2);
    placeLine(unit_label_, 8);
    place(set_param_button_, 28, 10);
    // After the last widget y is the full height of the box, and Arrange keeps it.
    group_change_param_->resize(change_box_width_, y);
}

void TConfigDialog::HideChangeBox() {
    // Drops whatever was typed without asking. It may run twice in a row, as after
    // FocusSelectedRow; the second time it finds the fields empty already.
    for (QLabel* line : {actual_meaning_label_, change_meaning_label_, unit_label_})
        ShowLine(line, {});
    edit_actual_->clear();
    edit_change_->clear();
    edit_change_->setEnabled(false);
    edit_change_->setVisible(false);
    box_change_->clear();
    box_change_->setEnabled(false);
    box_change_->setVisible(false);
    // Hidden before the layout is worked out: ChangeBoxWidth then gives the smallest width, and
    // Arrange returns the space to the tree and the list.
    group_change_param_->setVisible(false);
    LayoutChangeBox();
    Arrange();
}

void TConfigDialog::list_view_DblClick() {
    if (closing_) return;
    QTreeWidgetItem* row = list_view_->currentItem();
    if (!row) return;
    // Noted before the request, since a rebuilt list no longer contains this row.
    selected_index_ = list_view_->indexOfTopLevelItem(row);
    const Parameter* parameter = ParameterOf(row);
    if (!parameter || manager_->IsParameterReadOnly(parameter)) return;
    if (viewer_) {
        WithLock([&] { viewer_->ChangeParameter(parameter); });
        // Set by ChangeParamReturn while the call above was running. It is cleared after use, so
        // the next double click starts without it.
        if (refresh_list_) {
            ShowParameterList(tree_view_->currentItem());
            list_view_->setFocus();
            refresh_list_ = false;
        }
    } else {
        ChangeParamReturn(VqCfgConfigViewer::kChangeOwnBox);
    }
    // If the rebuilt list has become shorter, topLevelItem returns null and the selection is left
    // alone.
    if (QTreeWidgetItem* selected = list_view_->topLevelItem(selected_index_))
        list_view_->setCurrentItem(selected);
}

void TConfigDialog::tree_view_DblClick() {
    if (closing_) return;
    QTreeWidgetItem* node = tree_view_->currentItem();
    // The root has no parameter behind it, so there is no group to hand to the viewer.
    if (!node || node == root_node_) return;
    const Parameter* group = ParameterOf(node);
    if (!group || manager_->IsParameterReadOnly(group)) return;
    if (viewer_)
        WithLock([&] { viewer_->ChangeParameter(group); });
    else
        ChangeParamReturn(VqCfgConfigViewer::kChangeOwnBox);
}

bool TConfigDialog::NewValueText(const Parameter* parameter, std::string& text) {
    const uint32_t type = parameter->GetType();
    const std::string typed = vclToCp1252(edit_change_->text());
    // Only numeric types are checked for form and limits here; other texts go on as typed.
    if (type >= VqCfgConfigLayout::WORD && type <= VqCfgConfigLayout::BITFIELD) {
        long number = 0;
        if (!ReadWholeNumber(typed, number)) {
            SystemDialogs::MessageRequest box;
            box.text = LangReader::GetText("DIALOGS", "msg_int_convert_error");
            box.caption = LangReader::GetDescription("DIALOGS", "msg_int_convert_error");
            box.icon = SystemDialogs::Icon::Error;
            box.modality = SystemDialogs::Modality::System;
            SystemDialogs::ShowMessage(box);
            return false;
        }
        // An entry within the limits goes on as typed. With limits of 0 and 255, "12" stays "12",
        // while 300 becomes "255" and -1 becomes "0", both after a message.
        text = typed;
        const long minimum = parameter->GetMinimum();
        const long maximum = parameter->GetMaximum();
        // The message names the limit, which is the value set in place of the entry.
        if (number < minimum) {
            text = std::to_string(minimum);
            InformationBox("msg_value_below_minimum", text);
        }
        // -1 is the layout's "no maximum".
        if (maximum != -1 && number > maximum) {
            text = std::to_string(maximum);
            InformationBox("msg_value_above_maximum", text);
        }
    } else if (type == VqCfgConfigLayout::WORD_SELECTION) {
        // No entry chosen: nothing to change.
        if (box_change_->currentIndex() < 0) return false;
        text = WriteSelectionValue(parameter, vclToCp1252(box_change_->currentText()));
    } else {
        text = typed;
    }
    // An empty entry is refused without a message, for strings too: no value is set and the box
    // stays open.
    if (text.empty()) return false;
    return true;
}

void TConfigDialog::set_param_button_Click() {
    if (closing_) return;
    QTreeWidgetItem* row = list_view_->currentItem();
    if (!row) return;
    const Parameter* parameter = ParameterOf(row);
    if (!parameter) {
        Warn("msg_param_not_set");
        return;
    }
    std::string text;
    if (!NewValueText(parameter, text)) return;
    // The entry field already holds a string to its count. The difference lies in a count of 0,
    // where the field still accepts one character and the entry is dropped here.
    if (parameter->GetType() == VqCfgConfigLayout::STRING && text.size() > parameter->GetCount())
        return;
    bool set = false;
    try {
        // Writes to the temporary data set, which is also where the list and the reports read
        // from; this step by itself stores nothing elsewhere.
        set = manager_->SetParameter(parameter->GetFullName(), text,
                                     VqCfgConfigManager::TemporaryDataId());
    } catch (const VqCfgConfigManager::EX_NoRightToChange&) {
        // The level fell while the box was open: the list shows the row read-only now.
        Warn("msg_no_right_change_param");
        ShowParameterList(tree_view_->currentItem());
        FocusSelectedRow();
        return;
    } catch (...) {
        // The user is told here, and the exception goes on to the Handle call around this method.
        // The box stays open with the entry in it.
        Warn("msg_param_not_set");
        throw;
    }
    // The list is rebuilt only after a success, because value and marks have changed then. The
    // change box closes either way through FocusSelectedRow.
    if (set)
        ShowParameterList(tree_view_->currentItem());
    else
        Warn("msg_param_not_set");
    FocusSelectedRow();
}

void TConfigDialog::FocusSelectedRow() {
    list_view_->setFocus();
    if (QTreeWidgetItem* selected = list_view_->topLevelItem(selected_index_))
        list_view_->setCurrentItem(selected);
    // Focus moved to the list hides the change box; without a focus change (window not
    // active) it is hidden here.
    HideChangeBox();
}

void TConfigDialog::Warn(const char* id) {
    SystemDialogs::MessageRequest box;
    box.text = LangReader::GetText(configurationsDialogSection(), id);
    box.caption = vclToCp1252(windowTitle());
    box.icon = SystemDialogs::Icon::Warning;
    SystemDialogs::ShowMessage(box);
}

// ---- hint ------------------------------------------------------------------------------------

void TConfigDialog::hint_timer_Timer() {
    if (closing_) return;
    // The row's value as the list shows it.
    const auto value = [this](QPoint at) {
        // Below the last row there is no item, and the empty text stands for nothing to show.
        QTreeWidgetItem* row = list_view_->itemAt(at);
        return row ? row->text(1) : QString();
    };
    // Passes on the last position eventFilter has seen. The text is looked up through the
    // callback, so it belongs to the row that is there when the hint asks.
    hint_->Tick(mouse_over_list_, list_view_->viewport(), QPoint(mouse_x_, mouse_y_), value,
                VclRestingHint::Side::AboveMouse);
}

// ---- texts -----------------------------------------------------------------------------------

void TConfigDialog::SetTexts() {
    const QString headline = vclLangHeadline(configurationsDialogSection());
    setWindowTitle(headline);
    // The root must exist, so FillTree has to run before SetTexts. ShowParameterList later takes
    // the first part of the path from this text.
    root_node_->setText(0, headline);
    root_node_->setToolTip(0, headline);
    ok_button_->setText(ButtonText("ok"));
    cancel_button_->setText(ButtonText("cancel"));
    set_param_button_->setText(ButtonText("accept"));
    print_button_->setText(ButtonText("print"));
    save_button_->setText(DialogText("print"));
    list_view_->setHeaderLabels({DialogText("list_headline_1"), DialogText("list_headline_2"),
                                 DialogText("list_headline_3")});
    // Comes before the legend for the third column, which would be replaced by the plain heading
    // otherwise.
    WithTips(list_view_->headerItem());
    // The legend of the status marks.
    list_view_->headerItem()->setToolTip(
        2, QStringList{DialogText("status_read_only"), DialogText("status_stored"),
                       DialogText("status_edited")}
               .join("\n"));
    // The new headings may be wider, and they are the lower limit of the column widths.
    SizeColumns();
    label_edit_actual_->setText(DialogText("label_edit_actual_"));
    label_edit_change_->setText(DialogText("label_edit_change_"));
    LayoutChangeBox();
}

// ---- buttons ---------------------------------------------------------------------------------

void TConfigDialog::ok_button_Click() {
    if (closing_) return;
    // Nothing is stored here: the changes stay in the temporary data set, and the 1 marks the
    // dialog as accepted.
    result_ = 1;
    closing_ = true;
    hint_timer_->stop();
    accept();
}

void TConfigDialog::cancel_button_Click() {
    if (closing_) return;
    // The question comes only when there is something to lose. Declining it returns with the
    // dialog still open and the changes in place.
    if (HasChanges() && !askDiscardChanges()) return;
    result_ = 0;
    closing_ = true;
    hint_timer_->stop();
    VclDialogBase::reject();
}

bool TConfigDialog::HasChanges() const {
    if (!manager_) return false;
    // Goes through the whole layout, not just the group on show, and stops at the first change.
    // Text typed in the change box but not yet set does not count.
    VqCfgConfigLayout::SerialIterator it(manager_->GetLayout());
    while (it.HasMore())
        if (const Parameter* p = it.Next(); p && p->IsChangedInTemporary()) return true;
    return false;
}

void TConfigDialog::ReportFailure() {
    // Saving and printing share this message, as both deliver the same report.
    SystemDialogs::MessageRequest box;
    box.text = LangReader::GetText(kPrintSection, "msg_cannot_print");
    box.caption = LangReader::GetText(kPrintSection, "msg_error_string");
    box.icon = SystemDialogs::Icon::Error;
    box.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(box);
}

void TConfigDialog::save_button_Click() {
    if (closing_) return;
    SystemDialogs::FileRequest request;
    request.kind = SystemDialogs::FileRequest::Kind::Save;
    const std::string pattern = LangReader::GetText("file-extentions", "textfiles");
    request.filters.push_back(
        {LangReader::GetDescription("file-extentions", "textfiles") + " (" + pattern + ")",
         pattern});
    // The extension is what follows the last dot: "*.txt" gives "txt", "*.txt;*.log" would give
    // "log", and a pattern without a dot gives none.
    const size_t dot = pattern.rfind('.');
    request.defaultExtension = dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
    // The program's folder, never whatever the current directory happens to be.
    request.initialDirectory = Startup::ProgramDirectory().string();
    request.title = LangReader::GetText(kPrintSection, "save-title");
    request.confirmOverwrite = true;
    const std::optional<std::string> path = SystemDialogs::AskFile(request);
    // The user gave up the choice of a file; that is no failure and brings no message.
    if (!path || path->empty()) return;
    bool written = false;
    vq4::Guard<int>(kSource, 0, [&] {
        MscFileWriter file(*path);
        if (!file.IsOpen()) return 0;
        auto manager = MscSingleInstance<VqCfgConfigManager>::GetUser();
        // What the dialog shows: its data set, with the changes not yet stored marked.
        manager->WriteConfigReport(file.Stream(), VqCfgConfigManager::TemporaryDataId());
        // Only a successful commit counts. A file that does not open or an exception while the
        // report is written leaves written at false, and the failure is reported below.
        written = file.Commit();
        return 0;
    });
    if (!written) ReportFailure();
}

void TConfigDialog::print_button_Click() {
    if (closing_) return;
    QPrinter printer(QPrinter::HighResolution);
    // A dialog that is not on the screen is not offered as the parent window. Declining the choice
    // ends here without a message.
    if (!choosePrinter(printer, isVisible() ? this : nullptr)) return;
    bool printed = false;
    vq4::Guard<int>(kSource, 0, [&] {
        // The viewer does the printing; without one the user gets the failure message.
        if (!viewer_) return 0;
        // The report is put together in memory first, so an error while it is written sends
        // nothing to the printer.
        std::ostringstream report;
        auto manager = MscSingleInstance<VqCfgConfigManager>::GetUser();
        // What the dialog shows: its data set, with the changes not yet stored marked.
        manager->WriteConfigReport(report, VqCfgConfigManager::TemporaryDataId());
        viewer_->PrintReport(report.str(), printer);
        // Reached only if PrintReport has returned without an exception.
        printed = true;
        return 0;
    });
    if (printed)
        VclPrintChoice::TellPrinted(printer);
    else
        ReportFailure();
}
