/*
 * Shows the parameters of one layout section as rows of name and value and records whether the
 * operator accepts them. The constructor does the whole build: it creates the widgets, asks the
 * status model for the couple count and the dust flags, sets the texts and fills the list. Row
 * texts come from a VclVq4ConfigRows that Rows() makes out of those members, so they have to be
 * set before FillList() runs. After that the answer lives in accepted_, which showEvent() clears
 * and the two click handlers set before they close the window.
 */
#include "dialogs/configuration/vclvq4echodialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"

namespace {
const char* const kSection = "VQ4_ECHO_DIALOG";
// Bounds both the table of marks and the type test in AddParameterRow(), so a further type code
// needs this count and the table extended together.
constexpr int kIconCount = 10;

// A white sheet with a dark-red marking, one per type code of the layout.
QIcon TypeIcon(int type) {
    // Indexed directly by the type, so a caller has to pass 0 to 9; AddParameterRow() tests this
    // before it calls. Types 2 and 8 share one mark.
    static const char* const kMarks[kIconCount] = {"",  "ab", "16", "32", "1",
                                                   "8", "?",  "{}", "16", ""};
    QPixmap pm(16, 16);
    // A new QPixmap has undefined content, so it is cleared before the sheet is drawn on part of
    // it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    // With a one pixel pen drawRect paints one pixel more than the given size: 11 by 15 covers 12
    // by 16 pixels, the same area the mark is centred in below.
    p.drawRect(2, 0, 11, 15);
    p.setPen(QColor(0x80, 0x00, 0x00));
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(2, 0, 12, 16), Qt::AlignCenter, kMarks[type]);
    return QIcon(pm);
}
}  // namespace

// The manager is kept as a plain pointer that Rows() and FillList() dereference, so it must not be
// null. The list is a snapshot: it is filled once here and not refilled when the window is shown
// again.
TVQ4EchoDialog::TVQ4EchoDialog(QWidget* owner, VqCfgVq4ConfigManager* manager, uint8_t echoKind,
                               const std::string& section)
    : VclDialogBase(
          owner, "src\\vclvq4echodialog.cpp",
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      config_manager_(manager),
      manager_use_(std::make_unique<MscSingleInstance<VqCfgConfigManager>::User>(manager)),
      echo_kind_(echoKind),
      section_(section) {
    setObjectName("VQ4EchoDialog");
    resize(778, 558);
    setMinimumSize(kMinimumWidth, 450);

    parameter_panel_ = new QFrame(this);
    parameter_panel_->setObjectName("parameter_panel_");
    parameter_panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    parameter_panel_->setFixedHeight(31);
    parameter_label_ = new QLabel(parameter_panel_);
    parameter_label_->setObjectName("parameter_label_");
    parameter_label_->setAlignment(Qt::AlignCenter);
    QFont big = parameter_label_->font();
    big.setPixelSize(15);
    parameter_label_->setFont(big);
    auto* panelLayout = new QHBoxLayout(parameter_panel_);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->addWidget(parameter_label_);

    parameter_list_ = new QTreeWidget(this);
    parameter_list_->setObjectName("parameter_list_");
    parameter_list_->setColumnCount(2);
    // The rows are all top-level items, so there is no tree to open or close.
    parameter_list_->setRootIsDecorated(false);
    parameter_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    parameter_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The names as wide as they need, the values in the rest (FitWidth).
    parameter_list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    parameter_list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    parameter_list_->setIconSize(QSize(16, 16));
    // What the pictures and the bold rows mean, under the list for every reader.
    legend_label_ = new QLabel(this);
    legend_label_->setObjectName("legend_label_");
    legend_label_->setWordWrap(true);

    accept_button_ = new QPushButton(this);
    accept_button_->setObjectName("accept_button_");
    accept_button_->setFixedSize(109, 28);
    cancel_button_ = new QPushButton(this);
    cancel_button_->setObjectName("cancel_button_");
    cancel_button_->setFixedSize(109, 28);
    // Return takes the default button, which refuses: accepting what the scanner holds stays
    // a deliberate click (or the space bar on the accept button). Escape refuses too.
    for (QPushButton* b : {accept_button_, cancel_button_}) {
        // An auto-default button becomes the default as soon as it has the focus. With that left
        // on, tabbing to the accept button would make Return accept.
        b->setAutoDefault(false);
        b->setDefault(b == cancel_button_);
        b->setFont(big);
    }
    // The window shows no hover hints; the timer only keeps the hint hidden.
    auto* hint = new VclRestingHint(this);
    hint_text_ = hint->Label();
    hint_timer_ = hint->Timer();
    connect(hint_timer_, &QTimer::timeout, hint_text_, &QWidget::hide);
    hint_timer_->start();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(accept_button_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_button_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 8);
    layout->addWidget(parameter_panel_);
    // The stretch factor gives the list the height gained when the window is enlarged.
    layout->addWidget(parameter_list_, 1);
    layout->addWidget(legend_label_);
    layout->addLayout(buttons);

    // Has to come before FillList(): the couple count and both dust flags go into each
    // VclVq4ConfigRows, and until this call they hold just the defaults from the header.
    VclVq4ConfigRows::AskStatusModel(couples_, dust_fts_available_, dust_rod_available_);

    SetTexts();
    FillList();

    connect(accept_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { accept_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
}

TVQ4EchoDialog::~TVQ4EchoDialog() = default;

void TVQ4EchoDialog::SetTexts() {
    setWindowTitle(vclLangHeadline(kSection));
    parameter_list_->setHeaderLabels(
        {vclLangText(kSection, "list_headline_1"), vclLangText(kSection, "list_headline_2")});
    accept_button_->setText(ButtonText("accept"));
    cancel_button_->setText(ButtonText("cancel"));
    legend_label_->setText(vclLangText(kSection, "legend"));
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. It must neither wipe the answer nor move the focus.
void TVQ4EchoDialog::showEvent(QShowEvent* event) {
    // Each showing starts refused: only the accept button confirms.
    if (!event->spontaneous()) accepted_ = 0;
    VclDialogBase::showEvent(event);
    // The list is the first field: the operator reads it before answering.
    if (!event->spontaneous()) parameter_list_->setFocus(Qt::OtherFocusReason);
}

void TVQ4EchoDialog::accept_button_Click() {
    // Set before accept(), because accept() ends the modal loop and emits its signals, and whoever
    // reacts to them may read IsAccepted() at once.
    accepted_ = 1;
    accept();
}

// Escape ends here as well, through EscapePressed(). A way of closing that bypasses this method
// still counts as refused, since showEvent() has already set 0.
void TVQ4EchoDialog::cancel_button_Click() {
    accepted_ = 0;
    reject();
}

// Makes a new object from the current members at each call, so FillList(), FormatValue() and
// SwitchingText() work with the same data set, couple count and dust flags.
VclVq4ConfigRows TVQ4EchoDialog::Rows() const {
    return VclVq4ConfigRows(*config_manager_, echo_kind_, kSection, couples_,
                            dust_fts_available_ != 0, dust_rod_available_ != 0);
}

// Rows arrive through a callback: AddSectionRows() delivers the parameters of the section, then
// AddSwitchingRows() adds the switching rows below them. If the first returns false, the list gets
// no switching rows and the window keeps its standard minimum width. If the layout does not know
// the section, the headline label stays empty.
void TVQ4EchoDialog::FillList() {
    const VclVq4ConfigRows rows = Rows();
    if (const Parameter* section = config_manager_->GetLayout().FindParameter(section_))
        parameter_label_->setText(vclFromCp1252(section->GetLabel()));
    // Holds rows by reference, so the callback must not be kept beyond this method.
    const auto add = [this, &rows](const Parameter& parameter, const std::string& suffix,
                                   int couple) {
        AddParameterRow(rows, parameter, suffix, couple);
    };
    if (!rows.AddSectionRows(section_, rows.ReadApplication(), add)) return;
    rows.AddSwitchingRows(add);
    // Measures the finished rows, so it has to stay behind the last call that adds one.
    FitWidth();
}

// The window is at least as wide as the widest name beside the widest value: the operator
// reads every value whole before he accepts.
void TVQ4EchoDialog::FitWidth() {
    // sizeHintForColumn() is public in QAbstractItemView but protected in the tree view, hence the
    // cast. The call is virtual and still reaches the tree's own calculation.
    const auto* view = static_cast<const QAbstractItemView*>(parameter_list_);
    const QMargins margins = layout()->contentsMargins();
    // With hints of 210 and 400, a frame of 1, a scroll bar of 17 and side margins of 6 each, this
    // gives 210 + 400 + 2 + 17 + 12 + 8 = 649. The scroll bar is counted even when it is not
    // showing, so that its appearance covers no value.
    const int needed = view->sizeHintForColumn(0) + view->sizeHintForColumn(1) +
                       2 * parameter_list_->frameWidth() +
                       parameter_list_->verticalScrollBar()->sizeHint().width() + margins.left() +
                       margins.right() + 8;
    setMinimumWidth(std::max(kMinimumWidth, needed));
    // A window that is wide enough keeps its size: at 778 a minimum of 649 changes nothing, while
    // a minimum of 900 widens it to 900 at the same height.
    if (width() < minimumWidth()) resize(minimumWidth(), height());
}

// Turns one parameter into one row. Structures have no value of their own to show and are passed
// over, as are parameters the layout excludes from the echo.
void TVQ4EchoDialog::AddParameterRow(const VclVq4ConfigRows& rows, const Parameter& parameter,
                                     const std::string& suffix, int couple) {
    if (parameter.GetType() == VqCfgConfigLayout::STRUCTURE || parameter.IsExcludedFromEcho())
        return;
    auto* item = new QTreeWidgetItem(parameter_list_);
    const uint32_t type = parameter.GetType();
    // A type code of 10 or more still gets its row with name and value, just without a picture and
    // its explanation.
    if (type < kIconCount) {
        item->setIcon(0, TypeIcon(static_cast<int>(type)));
        item->setToolTip(0, vclLangText(kSection, "type_" + std::to_string(type)));
    }
    item->setData(0, Qt::UserRole, static_cast<int>(type));
    // Label and suffix are joined before the conversion, so the suffix has to be in code page 1252
    // like the label.
    item->setText(0, vclFromCp1252(parameter.GetLabel() + suffix));
    item->setText(1, vclFromCp1252(rows.ValueText(parameter, couple)));
    // What this transfer changes in the scanner stands out from what it leaves as it was.
    if (parameter.IsChangedVsDevice()) {
        for (int column : {0, 1}) {
            // QTreeWidgetItem keeps a font for each column, so name and value are made bold
            // separately.
            QFont font = item->font(column);
            font.setBold(true);
            item->setFont(column, font);
        }
        item->setToolTip(1, vclLangText(kSection, "changed_row"));
    }
}

// Uses the same formatter as the list, so the text for given arguments matches what a row would
// show.
std::string TVQ4EchoDialog::FormatValue(const std::string& pathName, const std::string& value,
                                        int couple, const Parameter& parameter,
                                        const std::string& unit) const {
    return Rows().FormatValue(pathName, value, couple, parameter, unit);
}

std::string TVQ4EchoDialog::SwitchingText(const std::string& value, int couple) const {
    return Rows().SwitchingText(value, couple);
}
