// The assistant's form: frame, pages, texts and the navigation between the pages.
#include "dialogs/configuration/vclassistconfigdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QShowEvent>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <sstream>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "diagnosis/dgn_value_formats.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "dialogs/configuration/vclconfigviewer.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vclscreenfit.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace {
// Runs a configuration assistant as one window whose eighteen pages are built once and shown one
// at a time. The constructor lays out the frame and pages, ties the inputs to parameter names,
// reads what the status model knows of the scanner, loads the configuration and then sets the
// texts; the later steps rely on widgets, object names and grid sizes from the earlier ones. Back
// and Forward ask a page-order function that depends on the chosen application and the scanner's
// abilities. Change flags are compared with a snapshot taken after loading, so Cancel knows
// whether to ask. OK validates and stores, and closing_ marks that the form may really end.
const char* const kSource = "src\\vclassistconfigdialog.cpp";
constexpr int kWidth = 792;
constexpr int kHeight = 493;
// Side of a square definition cell in pixels. The grids on Tab5 and Tab6 and the row labels beside
// the switch grid are all worked out from it, so they change size together.
constexpr int kCell = 21;
// The hint column starts right of the widest standard input: an input at x 16 with width 320 ends
// at 336, which leaves 14 pixels before 350. The hint itself ends at 770, inside the 790 pixel
// page area.
constexpr int kHintX = 350;
constexpr int kHintW = 420;
constexpr int kHintH = 126;
constexpr int kInputW = 320;
constexpr int kEditW = 120;

// Builds a frame with a text label in it and returns the frame. The label gets its own object name
// because its text is set later by looking that name up; callers that need the label itself fetch
// it with findChild.
QFrame* hintPanel(QWidget* page, const std::string& name, int x, int y, int w, int h,
                  const std::string& labelName, bool red) {
    auto* panel = vclControl<QFrame>(page, name.c_str(), x, y, w, h);
    QLabel* label = vclPanelLabel(panel, labelName.c_str(), Qt::AlignLeft | Qt::AlignTop);
    if (red) {
        // The palette is copied, changed and set back, so the red text applies to this label and
        // not to the application's other widgets.
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(pal);
    }
    return panel;
}

// An input control with its caption label above, its unit label to the right and, when
// hintY >= 0, its hint panel at the right of the page.
template <class W>
W* field(QWidget* page, const std::string& base, int y, int width, bool unit, int hintY) {
    // The suffixes text_, unit_, hint_panel_ and hint_ are a contract with SetAllTexts, which
    // finds the labels again by base name plus suffix. A base therefore has to end in an
    // underscore: "nsk_name_" gives "nsk_name_text_" and "nsk_name_hint_".
    vclControl<QLabel>(page, (base + "text_").c_str(), 16, y, kInputW, 18);
    W* input = vclControl<W>(page, base.c_str(), 16, y + 20, width, 24);
    // The unit starts 6 pixels after the input: with width 120 the input covers x 16 to 136 and
    // the unit label begins at 142.
    if (unit) vclControl<QLabel>(page, (base + "unit_").c_str(), 22 + width, y + 22, 200, 20);
    if (hintY >= 0)
        hintPanel(page, base + "hint_panel_", kHintX, hintY, kHintW, kHintH, base + "hint_", false);
    return input;
}

QLineEdit* edit(QWidget* page, const std::string& base, int y, bool unit, int hintY) {
    return field<QLineEdit>(page, base, y, kEditW, unit, hintY);
}

QComboBox* combo(QWidget* page, const std::string& base, int y, int hintY) {
    return field<QComboBox>(page, base, y, kInputW, false, hintY);
}

// Makes a bare table whose real headings are ordinary cells in row 0 and, where used, column 0,
// because Qt's own headers are hidden. The size of 100 by 50 is provisional. With both scroll bars
// off, the caller has to size the table to hold its cells, or the outer ones cannot be seen.
QTableWidget* grid(QWidget* parent, const char* name, int x, int y) {
    auto* g = vclControl<QTableWidget>(parent, name, x, y, 100, 50);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // The style's own minimum section size could be larger than the small cells wanted here and
    // would then override the requested widths and heights.
    g->horizontalHeader()->setMinimumSectionSize(1);
    g->verticalHeader()->setMinimumSectionSize(1);
    return g;
}

// A cell of a grid that the operator cannot edit; fixed cells look like headers.
void setCell(QTableWidget* g, int row, int column, const QString& text, bool fixed = false) {
    QTableWidgetItem* item = g->item(row, column);
    // A table has no item at a position until one is set. The first call creates it and hands it
    // to the table, which owns it from then on; later calls change the same item, so texts can be
    // set again without building new cells.
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        g->setItem(row, column, item);
    }
    // The flags are replaced as a whole on each call and do not include editing. A cell the
    // operator may type in needs ItemIsEditable put back after this function, as the speed grid
    // does. Fixed cells also lose the selectable flag.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (fixed) {
        flags = Qt::ItemIsEnabled;
        item->setBackground(QApplication::palette().button());
    }
    item->setFlags(flags);
    item->setText(text);
}

// Gives the cells one common size and fits the table around them. The seven-couple switch grid has
// 9 columns and 8 rows with headings, so at 21 pixels it becomes 9*21 + 10 + 2 = 201 wide and 8*21
// + 9 + 2 = 179 high. Row and column counts must be set before the call.
void sizeGrid(QTableWidget* g, int columnWidth, int rowHeight) {
    for (int c = 0; c < g->columnCount(); ++c) g->setColumnWidth(c, columnWidth);
    for (int r = 0; r < g->rowCount(); ++r) g->setRowHeight(r, rowHeight);
    // Cells exactly: one line between and around the cells, and the frame.
    g->resize(g->columnCount() * columnWidth + (g->columnCount() + 1) * 1 + 2,
              g->rowCount() * rowHeight + (g->rowCount() + 1) * 1 + 2);
}

QString text(const char* section, const std::string& id) {
    return vclLangText(section, id);
}
}  // namespace

TAssistConfigDialog::EX_CannotCreateDialog::EX_CannotCreateDialog()
    : EX_Base("TAssistConfigDialog::EX_CannotCreateDialog") {
    GetStream() << "Error while creating the config-dialog.";
}

TAssistConfigDialog::TAssistConfigDialog(QWidget* owner, VqCfgConfigManager* manager,
                                         VqCfgConfigViewer* viewer)
    : VclDialogBase(owner, kSource,
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint),
      viewer_(viewer),
      manager_(manager) {
    try {
        setObjectName("AssistConfigDialog");
        resize(kWidth, kHeight);
        // The pages are laid out for this size: smaller would cut them.
        setMinimumSize(kWidth, kHeight);
        // The order matters: BuildFrame creates the page widgets that BuildPages fills, and
        // BuildBindings copies the control pointers that BuildPages sets. None of the three knows
        // the number of couples yet, so parts that depend on it are sized later.
        BuildFrame();
        BuildPages();
        BuildBindings();
        // What the status model knows of the scanner; without it the defaults stay.
        try {
            // Fetching the status model may throw. The inner catch keeps such a failure from
            // ending the construction, so the dialog also opens without a scanner. A status object
            // of another type gives a null pointer from the cast and leaves the defaults in the
            // same way.
            auto status = MscSingleInstance<StsInfoBase>::GetUser();
            if (auto* vq = dynamic_cast<StsVQInfo*>(status.Get())) {
                // Any couple count other than 7 is treated as 4. Seven couples give a switch grid
                // of 7 rows and 8 columns, the extra column being target 8; four couples give 4 by
                // 4.
                field_pairs_ = vq->GetNrOfProtectedAreaCouples() == 7 ? 7 : 4;
                switch_rows_ = field_pairs_;
                switch_columns_ = field_pairs_ == 7 ? 8 : field_pairs_;
                connected_ = vq->IsConnected();
                dust_fts_speed_available_ = vq->IsDustFtsSpeedAvailable();
                dust_rod_object_available_ = vq->IsDustRodObjectAvailable();
            }
        } catch (...) {
        }
        // InitPages has to run before SetAllTexts, because it sets the row and column counts of
        // the definition grids, and the heading cells written with the texts need those rows and
        // columns to exist.
        InitPages();
        SetAllTexts();
        SetKeyPreview(true);
    } catch (...) {
        // Whatever went wrong, the caller sees this one exception type. The page widgets have
        // parents by then and are released with the base window, although this class's destructor
        // does not run.
        throw EX_CannotCreateDialog();
    }
}

TAssistConfigDialog::~TAssistConfigDialog() = default;

void TAssistConfigDialog::BuildFrame() {
    edit_panel_ = vclControl<QFrame>(this, "edit_panel_", 0, 0, kWidth, 434);
    PageControl_ = vclControl<QTabWidget>(edit_panel_, "PageControl_", 1, 1, 790, 433);
    PageControl_->setFocusPolicy(Qt::NoFocus);
    structure_panel_ = vclControl<QLabel>(edit_panel_, "structure_panel_", 1, 1, 790, 24);
    structure_panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    structure_panel_->setLineWidth(2);
    structure_panel_->setAutoFillBackground(true);
    structure_panel_->setAlignment(Qt::AlignCenter);
    QFont bold = structure_panel_->font();
    bold.setBold(true);
    structure_panel_->setFont(bold);
    for (int i = 0; i < 18; ++i) {
        // The page is created without a parent; addTab gives it to the tab widget, which owns it
        // from then on. Page numbers count from 1 while the array and the tab index count from 0,
        // so Tab18 sits at index 17.
        auto* page = new QWidget;
        page->setObjectName(QString("Tab%1").arg(i + 1));
        tabs_[static_cast<size_t>(i)] = page;
        PageControl_->addTab(page, QString::number(i + 1));
    }
    // The tab row lies under the structure panel: pages change only by the buttons.
    PageControl_->tabBar()->setFixedHeight(structure_panel_->height() - 6);
    // The dialog sees the events of the tab bar and the tab widget before they do. This matters
    // because the tab row still exists under the caption, even though the pages are meant to
    // change by the buttons.
    PageControl_->tabBar()->installEventFilter(this);
    PageControl_->installEventFilter(this);
    structure_panel_->raise();

    backward_button_ = vclControl<QPushButton>(this, "backward_button_", 8, 452, 109, 28);
    forward_button_ = vclControl<QPushButton>(this, "forward_button_", 120, 452, 109, 28);
    ok_button_ = vclControl<QPushButton>(this, "ok_button_", 561, 452, 109, 28);
    cancel_button_ = vclControl<QPushButton>(this, "cancel_button_", 673, 452, 109, 28);
    for (QPushButton* b : {backward_button_, forward_button_, ok_button_, cancel_button_}) {
        // Push buttons in a QDialog are auto-default, so Return pressed in an input field could
        // click one of them. Switching this off keeps Return from moving to another page or ending
        // the form.
        b->setAutoDefault(false);
        QFont f = b->font();
        f.setPixelSize(15);
        b->setFont(f);
    }
    connect(backward_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { backward_button_Click(); }); });
    connect(forward_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { forward_button_Click(); }); });
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
}

// Creates and places the controls page by page and connects their signals. Captions, units and
// hints stay empty here; SetAllTexts fills them later by object name, so renaming a control here
// also means changing its row in that table.
void TAssistConfigDialog::BuildPages() {
    // Tab1: application and restart.
    QWidget* p = Page(1);
    sk_application_ = combo(p, "sk_application_", 8, 8);
    sk_app_resolution_ = field<QLineEdit>(p, "sk_app_resolution_", 60, kInputW, false, -1);
    sk_app_resolution_->setEnabled(false);
    // This box lies exactly on top of the resolution edit: field puts the edit at y 60 + 20 = 80
    // with the same width and height. It starts hidden, so one of the two can take the other's
    // place. Both start disabled.
    sk_app_resolution_mem_ = vclControl<QComboBox>(p, "sk_app_resolution_mem_", 16, 80, 320, 24);
    sk_app_resolution_mem_->setEnabled(false);
    sk_app_resolution_mem_->setVisible(false);
    // The hint sits lower than its box because the hint above covers y 8 to 134; 140 is the next
    // free place. The restart time's hint at 272 follows for the same reason, since 140 + 126 =
    // 266.
    sk_starting_type_ = combo(p, "sk_starting_type_", 112, 140);
    // The group box makes the two radio buttons inside it exclude each other, which is why
    // ChangeState needs to record only wa_manu_. Positions of the children count from the corner
    // of the group box, not of the page.
    wa_group_ = vclControl<QGroupBox>(p, "wa_group_", 16, 164, kInputW, 130);
    wa_manu_ = vclControl<QRadioButton>(wa_group_, "wa_manu_", 12, 22, 290, 22);
    wa_auto_ = vclControl<QRadioButton>(wa_group_, "wa_auto_", 12, 46, 290, 22);
    sk_psf_wa_time_ = vclControl<QLineEdit>(wa_group_, "sk_psf_wa_time_", 30, 72, kEditW, 24);
    vclControl<QLabel>(wa_group_, "sk_psf_wa_time_unit_", 156, 74, 120, 20);
    auto* waPanel = vclControl<QFrame>(wa_group_, "sk_psf_wa_time_text_panel_", 12, 100, 296, 24);
    auto* waText = vclControl<QLabel>(waPanel, "sk_psf_wa_time_text_", 0, 0, 296, 24);
    waText->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    hintPanel(p, "sk_psf_wa_time_hint_panel_", kHintX, 272, kHintW, kHintH, "sk_psf_wa_time_hint_",
              false);
    hintPanel(p, "sk_application_advice_panel_", 16, 300, kInputW, 100, "sk_application_advice_",
              true);
    sk_application_advice_ = p->findChild<QLabel*>("sk_application_advice_");
    // clicked comes from the operator, while setChecked called by the program does not raise it.
    // Filling the buttons from a configuration therefore does not run the click handler.
    connect(wa_manu_, &QRadioButton::clicked, this,
            [this] { Handle([this] { wa_radio_button_Click(); }); });
    connect(wa_auto_, &QRadioButton::clicked, this,
            [this] { Handle([this] { wa_radio_button_Click(); }); });

    // Tab2 is never shown.
    // Tab3: minimum violations.
    p = Page(3);
    sk_psf_min_violations_ = edit(p, "sk_psf_min_violations_", 8, true, 8);
    sk_osf_min_violations_ = edit(p, "sk_osf_min_violations_", 140, true, 140);
    hintPanel(p, "sk_min_violations_hint_panel_", 16, 280, 754, 100,
              "sk_min_violations_hint_label_", true);
    sk_min_violations_hint_label_ = p->findChild<QLabel*>("sk_min_violations_hint_label_");

    // Tab4: dust reduction.
    p = Page(4);
    sk_dust_enable_ = combo(p, "sk_dust_enable_", 8, 8);
    hintPanel(p, "sk_dust_enable_hint_panel2_", 16, 140, 754, 80, "sk_dust_enable_hint2_", true);

    // Tab5: start definition.
    p = Page(5);
    auto* startTitle = vclControl<QFrame>(p, "start_def_label_panel_", 16, 8, kInputW, 24);
    start_def_label_ = vclControl<QLabel>(startTitle, "start_def_label_", 0, 0, kInputW, 24);
    start_def_label_->setAlignment(Qt::AlignCenter);
    // This frame gets its final size in SetDefinitionTexts, when the number of columns is known.
    // The same holds for the frame of the switch grid on Tab6.
    auto* startPanel = vclControl<QFrame>(p, "start_def_panel_", 16, 40, kInputW, 60);
    start_def_grid_ = grid(startPanel, "start_def_grid_", 0, 0);
    hintPanel(p, "start_allowed_label_panel_", 16, 108, kInputW, 60, "start_allowed_label_", false);
    start_allowed_label_ = p->findChild<QLabel*>("start_allowed_label_");
    clear_button_start_def_ =
        vclControl<QPushButton>(p, "clear_button_start_def_", 16, 176, 109, 28);
    clear_button_start_def_->setVisible(false);
    hintPanel(p, "start_def_hint_panel_", kHintX, 8, kHintW, kHintH, "start_def_hint_", false);

    // Tab6: switch definition.
    p = Page(6);
    auto* switchTitle = vclControl<QFrame>(p, "switch_def_label_panel_", 16, 8, kInputW, 22);
    switch_def_label_ = vclControl<QLabel>(switchTitle, "switch_def_label_", 0, 0, kInputW, 22);
    x_label_ = vclControl<QLabel>(p, "x_label_", 40, 32, 200, 18);
    y_label_ = vclControl<QLabel>(p, "y_label_", 2, 52, 28, 180);
    y_label_->setWordWrap(true);
    auto* switchPanel = vclControl<QFrame>(p, "switch_def_panel_", 30, 52, 210, 190);
    switch_def_grid_ = grid(switchPanel, "switch_def_grid_", 0, 0);
    // All seven labels are made even for a four-couple scanner, because the couple count is read
    // only after the pages are built. Adding 1 to i skips the heading row: the first label stands
    // at y 52 + 1 + 22 = 75.
    for (int i = 0; i < 7; ++i) {
        const std::string name = "switch_allowed_fp" + std::to_string(i + 1) + "_label_";
        switch_allowed_fp_labels_[static_cast<size_t>(i)] =
            vclControl<QLabel>(p, name.c_str(), 246, 52 + 1 + (i + 1) * (kCell + 1), 524, kCell);
    }
    clear_button_switch_def_ =
        vclControl<QPushButton>(p, "clear_button_switch_def_", 16, 250, 109, 28);
    hintPanel(p, "switch_def_hint_panel_", kHintX, 260, kHintW, 70, "switch_def_hint_", false);
    auto* fp8 = hintPanel(p, "switch_allowed_to_fp8_panel_", 16, 286, kInputW, 100,
                          "switch_allowed_to_fp8_label_", true);
    (void)fp8;
    switch_allowed_to_fp8_label_ = p->findChild<QLabel*>("switch_allowed_to_fp8_label_");
    switch_allowed_to_fp8_label_->setVisible(false);

    for (QTableWidget* g : {start_def_grid_, switch_def_grid_}) {
        // The definition cells are marked by clicking and not by typing, so no key or double click
        // may open a text editor in them. The event filter lets the dialog see the grids' events
        // first.
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->installEventFilter(this);
    }
    // A mouse click toggles; a cell reached by the keyboard raises a click that does not.
    connect(start_def_grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (row < 1) return;  // the header row cannot be chosen
        Handle([&] {
            // The click method takes no position, so the clicked cell is made the current one
            // before it runs.
            start_def_grid_->setCurrentCell(row, column);
            start_def_grid_Click();
        });
    });
    connect(switch_def_grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // This grid has headings in row 0 and in column 0. The start grid has only a heading row,
        // so its check leaves the column out.
        if (row < 1 || column < 1) return;
        Handle([&] {
            switch_def_grid_->setCurrentCell(row, column);
            switch_def_grid_Click();
        });
    });
    connect(start_def_grid_, &QTableWidget::currentCellChanged, this, [this] {
        // currentCellChanged is also raised by a mouse click and by setCurrentCell in the program,
        // for example at the end of InitPages. Without the flag, one mouse click would be handled
        // twice and loading would look like a click.
        if (key_navigation_) Handle([this] { start_def_grid_Click(); });
    });
    connect(switch_def_grid_, &QTableWidget::currentCellChanged, this, [this] {
        if (key_navigation_) Handle([this] { switch_def_grid_Click(); });
    });
    connect(clear_button_start_def_, &QPushButton::clicked, this,
            [this] { Handle([this] { clear_button_start_def_Click(); }); });
    connect(clear_button_switch_def_, &QPushButton::clicked, this,
            [this] { Handle([this] { clear_button_switch_def_Click(); }); });

    // Tab7: name and description.
    p = Page(7);
    nsk_name_ = edit(p, "nsk_name_", 8, false, 8);
    nsk_description_ = field<QLineEdit>(p, "nsk_description_", 140, kInputW, false, 140);
    // edit made the name field 120 pixels wide; it is widened to match the description and still
    // ends before the hint at x 350.
    nsk_name_->resize(kInputW, 24);

    // Tab8: measurement output.
    p = Page(8);
    nsk_output_start_ = edit(p, "nsk_output_start_", 8, true, 8);
    nsk_output_stop_ = edit(p, "nsk_output_stop_", 140, true, 140);
    nsk_output_resolution_ = edit(p, "nsk_output_resolution_", 272, true, 272);

    // Tab9: alarm signalling.
    p = Page(9);
    nsk_alarm_signaling_ = combo(p, "nsk_alarm_signaling_", 8, 8);
    hintPanel(p, "nsk_alarm_signaling2_hint_panel_", 16, 140, kInputW, 120,
              "nsk_alarm_signaling2_hint_", false);

    // Tab10: baud rate.
    p = Page(10);
    nsk_baudrate_ = combo(p, "nsk_baudrate_", 8, 8);
    hintPanel(p, "nsk_baudrate2_hint_panel_", 16, 140, kInputW, 120, "nsk_baudrate2_hint_", true);

    // Tab11: response and lead times.
    p = Page(11);
    sk_fts_response_time_ = edit(p, "sk_fts_response_time_", 8, true, 8);
    sk_osf_lead_time_ = edit(p, "sk_osf_lead_time_", 140, true, 140);

    // Tab12: brake additions and the dust tolerance zones.
    p = Page(12);
    sk_fts_brakewear_add_ = edit(p, "sk_fts_brakewear_add_", 8, true, 8);
    sk_fts_brakedist_add_ = edit(p, "sk_fts_brakedist_add_", 140, true, 140);
    hintPanel(p, "sk_zsm_hint_panel_", 16, 272, 754, kHintH, "sk_zsm_hint_label_", true);
    sk_zsm_hint_label_ = p->findChild<QLabel*>("sk_zsm_hint_label_");

    // Tab13: vehicle geometry.
    p = Page(13);
    sk_ftsgeo_left_ = edit(p, "sk_ftsgeo_left_", 8, true, -1);
    sk_ftsgeo_right_ = edit(p, "sk_ftsgeo_right_", 60, true, -1);
    // The left and right values share this one hint, which is why both were created with a hintY
    // of -1. Its label is filled through a table row in SetAllTexts that has no caption and no
    // unit.
    hintPanel(p, "sk_ftsgeo_leftright_hint_panel_", kHintX, 8, kHintW, kHintH,
              "sk_ftsgeo_leftright_hint_", false);
    sk_ftsgeo_addition_ = edit(p, "sk_ftsgeo_addition_", 140, true, 140);
    sk_ftsgeo_instpos_ = combo(p, "sk_ftsgeo_instpos_", 272, 272);

    // Tab14: speed table.
    p = Page(14);
    speed_grid_text_ = vclControl<QLabel>(p, "speed_grid_text_", 16, 8, 600, 18);
    speed_grid_ = grid(p, "speed_grid_", 16, 28);
    speed_grid_->setRowCount(7);
    speed_grid_->setColumnCount(5);
    // The five widths add up to 733, and with 8 for lines and frame the table is 741 wide. Its
    // height is 7*24 + 10 = 178, so it ends at y 206, just above the hint at 214.
    // SetSpeedGridTexts later shifts room between columns 1 to 4 without changing that sum.
    const int widths[] = {50, 157, 162, 168, 196};
    for (int c = 0; c < 5; ++c) speed_grid_->setColumnWidth(c, widths[c]);
    for (int r = 0; r < 7; ++r) speed_grid_->setRowHeight(r, 24);
    speed_grid_->resize(50 + 157 + 162 + 168 + 196 + 8, 7 * 24 + 10);
    for (int c = 0; c < 5; ++c) setCell(speed_grid_, 0, c, "", true);
    for (int r = 1; r < 7; ++r) {
        setCell(speed_grid_, r, 0, "", true);
        for (int c = 1; c < 5; ++c) {
            // Columns 1 and 2 are inputs and start at "0"; columns 3 and 4 start empty and cannot
            // be typed in. The editable flag has to follow setCell, which creates the item and
            // sets flags without it.
            setCell(speed_grid_, r, c, c <= 2 ? "0" : "");
            if (c <= 2)
                speed_grid_->item(r, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                                  Qt::ItemIsEditable);
        }
    }
    hintPanel(p, "speed_grid_hint_panel_", 16, 214, 754, 100, "speed_grid_hint_", false);
    speed_grid_hint_ = p->findChild<QLabel*>("speed_grid_hint_");
    speed_grid_clear_button_ =
        vclControl<QPushButton>(p, "speed_grid_clear_button_", 16, 330, 109, 28);
    speed_grid_calculate_button_ =
        vclControl<QPushButton>(p, "speed_grid_calculate_button_", 135, 330, 109, 28);
    SetUpSpeedGrid();

    // Tab15: options of couples 7 and 8.
    p = Page(15);
    sk_sf7_stop_monitoring_ = combo(p, "sk_sf7_stop_monitoring_", 8, 8);
    sk_sf8_creeping_drive_ = combo(p, "sk_sf8_creeping_drive_", 140, 140);

    // Tab16: motion outputs.
    p = Page(16);
    nsk_output_motion_ = combo(p, "nsk_output_motion_", 8, 8);
    nsk_output_motion_2_ = edit(p, "nsk_output_motion_2_", 140, true, 140);
    nsk_output_motion_3_ = edit(p, "nsk_output_motion_3_", 272, true, 272);

    // Tab17: dust reduction by vehicle speed.
    p = Page(17);
    sk_dust_vq4_fts_speed_ = combo(p, "sk_dust_vq4_fts_speed_", 8, 8);
    hintPanel(p, "sk_dust_vq4_fts_speed_2_hint_panel_", 16, 140, 754, 120,
              "sk_dust_vq4_fts_speed_2_hint_", true);

    // Tab18: dust reduction by rod objects.
    p = Page(18);
    sk_dust_rod_object_size_ = combo(p, "sk_dust_rod_object_size_", 8, 8);
    sk_dust_rod_object_speed_ = edit(p, "sk_dust_rod_object_speed_", 140, true, 140);
    hintPanel(p, "sk_dust_rod_object_univ_hint_panel_", 16, 272, 754, 120,
              "sk_dust_rod_object_univ_hint_", false);
}

// Ties each input to its parameter name, so that work common to the inputs can run over two lists.
// An input missing here gets no event filter from these loops and does not count as a change in
// ChangeState. The grids and the restart buttons are not listed and are tracked separately. The
// controls must exist already, since their pointers are copied.
void TAssistConfigDialog::BuildBindings() {
    edits_ = {
        {nsk_name_, "nsk-data.name", EditKind::Text},
        {nsk_description_, "nsk-data.description", EditKind::Text},
        {nsk_output_start_, "nsk-data.output_start", EditKind::Plain},
        {nsk_output_stop_, "nsk-data.output_stop", EditKind::Plain},
        {nsk_output_resolution_, "nsk-data.output_resolution", EditKind::Plain},
        {sk_psf_wa_time_, "sk-data.psf_wa_time", EditKind::Step40},
        {sk_psf_min_violations_, "sk-data.psf_min_violations", EditKind::Step40},
        {sk_osf_min_violations_, "sk-data.osf_min_violations", EditKind::Step40},
        {nsk_output_motion_2_, "nsk-data.output_motion_2", EditKind::Plain},
        {nsk_output_motion_3_, "nsk-data.output_motion_3", EditKind::Plain},
        {sk_ftsgeo_left_, "sk-data.m.ftsgeo_left", EditKind::Plain},
        {sk_ftsgeo_right_, "sk-data.m.ftsgeo_right", EditKind::Plain},
        {sk_ftsgeo_addition_, "sk-data.m.ftsgeo_addition", EditKind::Plain},
        {sk_osf_lead_time_, "sk-data.m.osf_lead_time", EditKind::Plain},
        {sk_fts_response_time_, "sk-data.m.fts_response_time", EditKind::Plain},
        {sk_fts_brakewear_add_, "sk-data.m.fts_brakewear_add", EditKind::Plain},
        {sk_fts_brakedist_add_, "sk-data.m.fts_brakedist_add", EditKind::Plain},
        {sk_dust_rod_object_speed_, "sk-data.dust_rod_object_speed", EditKind::Plain},
    };
    // Each entry points at a flag that is a member of this dialog. OpenOnPage clears the flags and
    // ChangeState reads them through these pointers, so the list needs no copy that could fall
    // behind.
    combos_ = {
        {nsk_baudrate_, "nsk-data.baudrate", &baudrate_changed_},
        {nsk_alarm_signaling_, "nsk-data.alarm_signaling", &alarm_signaling_changed_},
        {sk_starting_type_, "sk-data.starting_type", &starting_type_changed_},
        {sk_application_, "sk-data.application", &application_changed_},
        {sk_dust_enable_, "sk-data.dust_enable", &dust_enable_changed_},
        {nsk_output_motion_, "nsk-data.output_motion", &output_motion_changed_},
        {sk_ftsgeo_instpos_, "sk-data.m.ftsgeo_instpos", &ftsgeo_instpos_changed_},
        {sk_sf7_stop_monitoring_, "sk-data.m.sf7_stop_monitoring", &sf7_stop_monitoring_changed_},
        {sk_sf8_creeping_drive_, "sk-data.m.sf8_creeping_drive", &sf8_creeping_drive_changed_},
        {sk_dust_vq4_fts_speed_, "sk-data.dust_vq4_fts_speed", &dust_vq4_fts_speed_changed_},
        {sk_dust_rod_object_size_, "sk-data.dust_rod_object_size", &dust_rod_object_size_changed_},
    };
    for (const EditBinding& b : edits_) b.edit->installEventFilter(this);
    for (const ComboBinding& b : combos_) {
        b.box->installEventFilter(this);
        // The lambda keeps the pointer to the box and not a reference to the list entry, so it
        // does not depend on where the list stores its entries.
        QComboBox* box = b.box;
        // activated is raised when the operator picks an entry, not when the program sets the
        // index. Loading a configuration into the boxes is therefore not taken for an operator's
        // change. It also comes when the same entry is picked again.
        connect(box, &QComboBox::activated, this, [this, box] {
            Handle([this, box] {
                if (box == sk_application_)
                    sk_application_Change();
                else if (box == nsk_output_motion_)
                    nsk_output_motion_Change();
                else
                    ComboChange(box);
            });
        });
    }
    sk_app_resolution_mem_->installEventFilter(this);
    // A choice in the resolution box runs the same handler as a choice of application.
    connect(sk_app_resolution_mem_, &QComboBox::activated, this,
            [this] { Handle([this] { sk_application_Change(); }); });
}

// --- pages and navigation ------------------------------------------------------------------

void TAssistConfigDialog::InitPages() {
    definition_rows_.fill(0);
    try {
        // The start grid has one heading row and one row to choose from, with no heading column.
        // The switch grid gets one extra row and one extra column for its headings.
        start_def_grid_->setRowCount(2);
        start_def_grid_->setColumnCount(field_pairs_);
        switch_def_grid_->setRowCount(switch_rows_ + 1);
        switch_def_grid_->setColumnCount(switch_columns_ + 1);
        // Writing empty texts creates the items on the first run and wipes old marks on a later
        // one, matching the definition_rows_ cleared above.
        for (int c = 0; c < field_pairs_; ++c) setCell(start_def_grid_, 1, c, "");
        for (int r = 1; r <= switch_rows_; ++r)
            for (int c = 1; c <= switch_columns_; ++c) setCell(switch_def_grid_, r, c, "");
        // Page 7 is the first page of both orders in NextTab, so there is nothing to go back to
        // and Back starts disabled.
        SetPage(7);
        backward_button_->setEnabled(false);
        forward_button_->setEnabled(true);
        PageControl_->tabBar()->setFixedHeight(structure_panel_->height() - 6);
        SetEditText(sk_app_resolution_, "");
        SetEditText(sk_psf_wa_time_, "");
        if (dust_rod_object_available_) {
            sk_app_resolution_->setVisible(false);
            // The caption was made by field under this name and has to be hidden together with its
            // edit, or it would stand alone above the place.
            if (auto* l = findChild<QLabel*>("sk_app_resolution_text_")) l->setVisible(false);
        }
        LoadConfiguration();
        // This has to come after loading and before the snapshot, so that flags touched by either
        // step belong to the starting state and do not make Cancel ask.
        ApplyRights();
        // What the load corrected was told when it happened; Cancel asks only about more.
        loaded_state_ = ChangeState();
        switch_def_grid_->setCurrentCell(1, std::min(2, switch_columns_));
    } catch (...) {
        // The pages keep what was filled so far.
        loading_ = false;
    }
}

void TAssistConfigDialog::SetPage(int tab) {
    PageControl_->setCurrentIndex(tab - 1);
}

// Turns the application shown in the box into its number: the text goes back to code page 1252,
// WriteSelectionValue writes the matching value as digits, and these are parsed. If the parameter
// is unknown or the output does not start with a number, the result is 0, which NextTab treats
// like any application other than 13.
uint16_t TAssistConfigDialog::GetApplicationCode() const {
    const auto* parameter = LayoutParameter("sk-data.application");
    if (!parameter) return 0;
    std::ostringstream os;
    WriteSelectionValue(os, vclToCp1252(sk_application_->currentText()), parameter);
    try {
        const unsigned long v = std::stoul(os.str());
        return static_cast<uint16_t>(v);
    } catch (...) {
        return 0;
    }
}

// Spreads a row's marks so that each column takes two bits, with the mark in the lower one. Marks
// in columns 1 and 3 are binary 101 and become 010001, that is 0x11. With eight columns the
// highest bit used is 14, so the result fits into 16 bits. A row outside the array makes at()
// throw.
uint16_t TAssistConfigDialog::GetSwitchWord(int row) const {
    uint16_t word = 0;
    const uint16_t bits = definition_rows_.at(static_cast<size_t>(row));
    for (int j = 0; j < switch_columns_; ++j)
        if (bits & (1u << j)) word = static_cast<uint16_t>(word | (1u << (2 * j)));
    return word;
}

// Names the extra dust page that belongs between pages 4 and 5, or 0 if there is none. Application
// 2 with speed support gets page 17, and this wins even when the condition for page 18 also holds.
// Page 18 depends on the first entry of the dust box, so the answer can change while the assistant
// is open.
int TAssistConfigDialog::DustPage(uint16_t code) const {
    if (code == 2 && dust_fts_speed_available_) return 17;
    if (sk_dust_enable_->currentIndex() == 0 && dust_rod_object_available_) return 18;
    return 0;
}

// Works out the neighbour of a page without changing anything on the form. Application 13 follows
// its own list. The others go 7, 1, 3, 4, then 17 or 18 if DustPage says so, 5, 6, 9, 8, then 16
// if available, and 10. Both ends return themselves, and a page outside the order leads to page 1.
int TAssistConfigDialog::NextTab(int current, bool forward, uint16_t code) const {
    if (code == 13) {
        static const int order[] = {7, 1, 3, 11, 12, 13, 14, 15, 9, 8, 16, 10};
        const int n = static_cast<int>(std::size(order));
        // The limits keep the index inside the list: forward from 10 stays on 10 and back from 7
        // stays on 7. In between, page 14 leads forward to 15 and back to 13.
        for (int i = 0; i < n; ++i) {
            if (order[i] != current) continue;
            if (forward) return order[std::min(i + 1, n - 1)];
            return order[std::max(i - 1, 0)];
        }
        return 1;
    }
    // Pages 4 and 5 use this same answer, so going back from 5 passes the extra page that going
    // forward from 4 would show.
    const int dust = DustPage(code);
    switch (current) {
        case 1:
            return forward ? 3 : 7;
        case 3:
            return forward ? 4 : 1;
        case 4:
            return forward ? (dust ? dust : 5) : 3;
        case 5:
            return forward ? 6 : (dust ? dust : 4);
        case 6:
            return forward ? 9 : 5;
        case 7:
            return forward ? 1 : 7;
        case 8:
            // Page 16 is put between 8 and 10 if application 13 is available, even when another
            // application is chosen. Case 10 has to test the same condition, or the way back would
            // differ from the way forward.
            return forward ? (application13_available_ ? 16 : 10) : 9;
        case 9:
            return forward ? 8 : 6;
        case 10:
            return forward ? 10 : (application13_available_ ? 16 : 8);
        case 16:
            return forward ? 10 : 8;
        case 17:
        case 18:
            return forward ? 5 : 4;
        default:
            // Page 2 and any page without a case lead to page 1, where the application is chosen
            // and both orders can go on.
            return 1;
    }
}

void TAssistConfigDialog::Navigate(bool forward) {
    // Read once, so that the clearing below and the choice of the next page are based on the same
    // application.
    const uint16_t code = GetApplicationCode();
    // Leaving the speed table in either direction empties the two columns the operator cannot type
    // in, so results worked out from earlier inputs are not still there on return.
    if (code == 13 && CurrentTab() == 14) {
        ClearSpeedColumn(3);
        ClearSpeedColumn(4);
    }
    const int next = NextTab(CurrentTab(), forward, code);
    SetPage(next);
    // Both buttons are enabled first and then the one at the end reached is switched off. Coming
    // back from page 10 thus enables Forward again without a special case. Pages 7 and 10 are the
    // ends of both orders.
    forward_button_->setEnabled(true);
    backward_button_->setEnabled(true);
    if (forward && next == 10) forward_button_->setEnabled(false);
    if (!forward && next == 7) backward_button_->setEnabled(false);
    SetStructureCaption(static_cast<unsigned>(next));
}

void TAssistConfigDialog::forward_button_Click() {
    Navigate(true);
}

void TAssistConfigDialog::backward_button_Click() {
    Navigate(false);
}

void TAssistConfigDialog::ok_button_Click() {
    // A value the store could not write is reported and nothing is stored; so is a value that
    // the exit check of this very click has just corrected.
    const bool corrected = exit_reported_;
    exit_reported_ = false;
    if (corrected || !ValidateEdits()) return;
    // The list collects what a single run of StoreConfiguration could not take, so entries from an
    // earlier run must go. The operator is told before the window closes. Values left out do not
    // keep the form open.
    not_taken_.clear();
    StoreConfiguration();
    tellValuesNotTaken(not_taken_);
    if (!closing_) {
        result_ = 1;
        // This has to be set before done, because closeEvent, reject and cancel_button_Click all
        // decide by it. It also follows storing, so an exception there leaves the form marked as
        // open and the result unchanged.
        closing_ = true;
        done(QDialog::Accepted);
    }
}

// Lists the change flags in a fixed order: 18 edits, 11 boxes, the three grid flags and the manual
// restart button, 33 entries in all. It records flags and not values, so text typed and then put
// back still counts as changed. isModified is set by typing and cleared when the program sets the
// text.
std::vector<bool> TAssistConfigDialog::ChangeState() const {
    std::vector<bool> state;
    for (const EditBinding& b : edits_) state.push_back(b.edit->isModified());
    for (const ComboBinding& b : combos_) state.push_back(*b.changed);
    state.insert(state.end(), {switch_def_changed_, start_def_changed_, speed_grid_changed_,
                               wa_manu_->isChecked()});
    return state;
}

bool TAssistConfigDialog::HasChanges() const {
    // The comparison is with the state after loading and not with "no flag set", because loading
    // may itself have set flags by correcting values.
    return ChangeState() != loaded_state_;
}

void TAssistConfigDialog::cancel_button_Click() {
    // A second call while the form is ending does nothing, so the operator is not asked twice. If
    // the question is answered with no, nothing has been changed yet and the form goes on.
    if (closing_) return;
    if (HasChanges() && !askDiscardChanges()) return;
    result_ = 0;
    closing_ = true;
    done(QDialog::Rejected);
}

void TAssistConfigDialog::EscapePressed() {
    FormKeyPress(27);
}

void TAssistConfigDialog::reject() {
    // Only Cancel's way ends the form (Escape and the close box take it, see closeEvent).
    if (closing_) QDialog::reject();
}

void TAssistConfigDialog::FormKeyPress(int key) {
    // 27 is the character code of Escape, the value EscapePressed passes in; other keys are
    // ignored here.
    if (!closing_ && key == 27) cancel_button_Click();
}

// Tells closeEvent whether the window may go: true once OK or Cancel has decided to end the form,
// false while it is still in use.
bool TAssistConfigDialog::FormClose() {
    return closing_;
}

void TAssistConfigDialog::FormActivate() {
    // Starts from "not accepted", so a form shown again does not carry the 1 of an earlier OK.
    if (!closing_) result_ = 0;
}

void TAssistConfigDialog::FormShow() {
    // Ends the state that OpenOnPage began when it set updating_ before loading the pages.
    updating_ = false;
}

void TAssistConfigDialog::closeEvent(QCloseEvent* event) {
    // Starts as false, so the window closes at once only if FormClose really ran and agreed.
    bool allow = false;
    Handle([&] { allow = FormClose(); });
    if (allow) {
        event->accept();
        return;
    }
    // Two ways to end are handed over: the first is the normal Cancel with its question about
    // changes, the second ends the form as rejected without asking.
    CloseAsCancel(event, [this] { cancel_button_Click(); },
                  [this] {
                      result_ = 0;
                      closing_ = true;
                      done(QDialog::Rejected);
                  });
}

// Qt also sends show events when a minimized window comes back, so what runs here has to bear
// being repeated. Both calls only reset simple values, and FormActivate leaves the result alone
// once the form is closing.
void TAssistConfigDialog::showEvent(QShowEvent* event) {
    VclDialogBase::showEvent(event);
    Handle([this] {
        FormShow();
        FormActivate();
    });
}

// Refuses a page change with a beep. The buttons are not affected, because SetPage sets the index
// directly and does not ask here.
bool TAssistConfigDialog::PageControl_Changing() {
    Beep();
    return false;
}

void TAssistConfigDialog::Beep() {
    ++beeps_;
    QApplication::beep();
}

// Prepares an existing form for work on a single page, without Back and Forward. The change flags
// are cleared first, so that the snapshot InitPages takes holds just what this load corrects and
// nothing from earlier use.
void TAssistConfigDialog::OpenOnPage(unsigned tab) {
    for (const EditBinding& b : edits_) b.edit->setModified(false);
    for (const ComboBinding& b : combos_) *b.changed = false;
    switch_def_changed_ = start_def_changed_ = speed_grid_changed_ = false;
    updating_ = true;
    InitPages();
    // This has to follow InitPages, which itself goes to page 7. A number outside 1 to 18 shows
    // page 1.
    SetPage(tab >= 1 && tab <= 18 ? static_cast<int>(tab) : 1);
    // Done after InitPages because that enables Forward again.
    forward_button_->setVisible(false);
    forward_button_->setEnabled(false);
    backward_button_->setVisible(false);
    backward_button_->setEnabled(false);
    SetStructureCaption(tab);
    setWindowTitle(vclLangHeadline("CONFIGURATIONS_DIALOG"));
    // A form that was ended before still has this set; without the reset, Cancel would return at
    // once and closeEvent would let the window go without asking.
    closing_ = false;
}

// --- texts ---------------------------------------------------------------------------------

void TAssistConfigDialog::SetAllTexts() {
    setWindowTitle(text("CONFIGURATIONS_DIALOG", "configurations_assist"));
    ok_button_->setText(ButtonText("ok"));
    cancel_button_->setText(ButtonText("cancel"));
    forward_button_->setText(ButtonText("forward"));
    backward_button_->setText(ButtonText("backward"));

    // Captions (text), units (description) and hints of the input controls.
    enum Unit { None, Description, AppUnit };
    // One input's texts. A null caption or hint means that the label is left alone. A unit of the
    // Description kind is looked up under the caption's identifier, so such a row needs a caption.
    struct Row {
        const char* base;
        const char* caption;
        Unit unit;
        const char* hint;
    };
    // The identifiers are not always the same for caption and hint: the vehicle parameters have an
    // "m." in the caption that the hint lacks. For this reason both are written out and not
    // derived from the base name.
    static const Row rows[] = {
        {"sk_application_", "sk-data.application", None, "sk-data.application"},
        {"sk_app_resolution_", "sk-data.resolution", None, nullptr},
        {"sk_starting_type_", "sk-data.starting_type", None, "sk-data.starting_type"},
        {"sk_psf_wa_time_", "sk-data.psf_wa_time", AppUnit, "sk-data.psf_wa_time"},
        {"sk_psf_min_violations_", "sk-data.psf_min_violations", AppUnit,
         "sk-data.psf_min_violations"},
        {"sk_osf_min_violations_", "sk-data.osf_min_violations", AppUnit,
         "sk-data.osf_min_violations"},
        {"sk_dust_enable_", "sk-data.dust_enable", None, "sk-data.dust_enable"},
        {"nsk_name_", "nsk-data.name", None, "nsk-data.name"},
        {"nsk_description_", "nsk-data.description", None, "nsk-data.description"},
        {"nsk_output_start_", "nsk-data.output_start", Description, "nsk-data.output_start"},
        {"nsk_output_stop_", "nsk-data.output_stop", Description, "nsk-data.output_stop"},
        {"nsk_output_resolution_", "nsk-data.output_resolution", Description,
         "nsk-data.output_resolution"},
        {"nsk_baudrate_", "nsk-data.baudrate", None, "nsk-data.baudrate"},
        {"nsk_alarm_signaling_", "nsk-data.alarm_signaling", None, "nsk-data.alarm_signaling"},
        {"sk_fts_response_time_", "sk-data.m.fts_response_time", Description,
         "sk-data.fts_response_time"},
        {"sk_osf_lead_time_", "sk-data.m.osf_lead_time", Description, "sk-data.osf_lead_time"},
        {"sk_fts_brakewear_add_", "sk-data.m.fts_brakewear_add", Description,
         "sk-data.fts_brakewear_add"},
        {"sk_fts_brakedist_add_", "sk-data.m.fts_brakedist_add", Description,
         "sk-data.fts_brakedist_add"},
        {"sk_ftsgeo_left_", "sk-data.m.ftsgeo_left", Description, nullptr},
        {"sk_ftsgeo_right_", "sk-data.m.ftsgeo_right", Description, nullptr},
        {"sk_ftsgeo_leftright_", nullptr, None, "sk-data.ftsgeo_leftright"},
        {"sk_ftsgeo_addition_", "sk-data.m.ftsgeo_addition", Description,
         "sk-data.ftsgeo_addition"},
        {"sk_ftsgeo_instpos_", "sk-data.m.ftsgeo_instpos", None, "sk-data.ftsgeo_instpos"},
        {"sk_sf7_stop_monitoring_", "sk-data.m.sf7_stop_monitoring", None,
         "sk-data.sf7_stop_monitoring"},
        {"sk_sf8_creeping_drive_", "sk-data.m.sf8_creeping_drive", None,
         "sk-data.sf8_creeping_drive"},
        {"nsk_output_motion_", "nsk-data.output_motion", None, "nsk-data.output_motion"},
        {"nsk_output_motion_2_", "nsk-data.output_motion_2", Description,
         "nsk-data.output_motion_2"},
        {"nsk_output_motion_3_", "nsk-data.output_motion_3", Description,
         "nsk-data.output_motion_3"},
        {"sk_dust_vq4_fts_speed_", "sk-data.dust_vq4_fts_speed", None,
         "sk-data.dust_vq4_fts_speed"},
        {"sk_dust_rod_object_size_", "sk-data.dust_rod_object_size", None,
         "sk-data.dust_rod_object_size"},
        {"sk_dust_rod_object_speed_", "sk-data.dust_rod_object_speed", Description,
         "sk-data.dust_rod_object_speed"},
    };
    // Both units of the minimum violations come from one look-up.
    const QString appUnit = text("VQ4_APPLICATION_DIALOG", "unit");
    // findChild searches through all levels below the dialog, so labels inside panels and pages
    // are found without knowing their parents. The names must therefore be unique in the whole
    // dialog.
    auto label = [this](const std::string& name) { return findChild<QLabel*>(name.c_str()); };
    for (const Row& r : rows) {
        const std::string base = r.base;
        if (r.caption)
            if (QLabel* l = label(base + "text_")) l->setText(text("CONFIGURATION", r.caption));
        if (r.unit != None)
            if (QLabel* l = label(base + "unit_"))
                l->setText(r.unit == AppUnit ? appUnit
                                             : vclLangDescription("CONFIGURATION", r.caption));
        if (r.hint)
            if (QLabel* l = label(base + "hint_")) l->setText(text("CONFIG_HINT", r.hint));
    }
    wa_group_->setTitle(text("VQ4_APPLICATION_DIALOG", "wa_group_"));
    wa_manu_->setText(text("VQ4_APPLICATION_DIALOG", "wa_manual"));
    wa_auto_->setText(text("VQ4_APPLICATION_DIALOG", "wa_automatic"));
    sk_min_violations_hint_label_->setText(text("VQ4_APPLICATION_DIALOG", "hint_label_"));
    sk_application_advice_->setText(text("CONFIG_HINT", "sk-data.application_advice"));
    // Used without a null check, unlike the table rows: the panel on Tab4 creates this label under
    // exactly this name, and renaming it there would break this line.
    label("sk_dust_enable_hint2_")->setText(text("CONFIG_HINT", "sk-data.dust_reduct"));
    SetDefinitionTexts();
    label("nsk_baudrate2_hint_")->setText(text("CONFIG_HINT", "nsk-data.baudrate2"));
    label("nsk_alarm_signaling2_hint_")->setText(text("CONFIG_HINT", "nsk-data.alarm_signaling2"));
    // The zone text may need the scanner's diagnosis, which can fail. The failure is kept to this
    // one label, so the texts after it are still set and the dialog still opens.
    try {
        sk_zsm_hint_label_->setText(ZoneText());
    } catch (...) {
        sk_zsm_hint_label_->setText("ERROR (sk_zsm_hint_label_)");
    }
    SetSpeedGridTexts();
    label("sk_dust_vq4_fts_speed_2_hint_")
        ->setText(text("CONFIG_HINT", "sk-data.dust_vq4_fts_speed2"));
    label("sk_dust_rod_object_univ_hint_")
        ->setText(text("CONFIG_HINT", "sk-data.dust_rod_object_univ"));
    // Matches the page that InitPages has opened.
    SetStructureCaption(7);
}

// Returns a fixed text when no scanner is connected, without touching the diagnosis. Otherwise it
// reads the current zones and appends their list to the heading text; an exception from the
// reading passes to the caller.
QString TAssistConfigDialog::ZoneText() const {
    if (!connected_) return text("CONFIG_HINT", "sk-data.zsm_offline");
    auto diagnosis = MscSingleInstance<DgnVQ4Diagnosis>::GetUser();
    DgnVQ4Diagnosis::DustToleranceZones zones;
    diagnosis->GetDustToleranceZones(zones);
    // Both parts are joined as code page 1252 bytes first and then converted to a QString in one
    // step.
    return vclFromCp1252(LangReader::GetText("CONFIG_HINT", "sk-data.zsm_online") +
                         DgnValueFormats::DustZoneList(zones, true));
}

// Sets texts and headings of the start and switch pages and then fits grids and frames to the real
// number of couples. InitPages must have set the row and column counts, since headings are written
// up to switch_rows_, switch_columns_ and field_pairs_.
void TAssistConfigDialog::SetDefinitionTexts() {
    clear_button_start_def_->setText(ButtonText("clear"));
    clear_button_switch_def_->setText(ButtonText("clear"));
    // The parameter's caption is kept under its name without the array index.
    const std::string psf = manager_ ? manager_->FormatSFName(0, false) : std::string();
    switch_def_label_->setText(text("CONFIGURATION", psf + ".switch_definition"));
    findChild<QLabel*>("start_def_hint_")->setText(text("CONFIG_HINT", "sf.start_def"));
    // A seven-couple scanner's grid has a column more than couples: target 8, which is no couple.
    const bool target8 = switch_columns_ > field_pairs_;
    const QString target8Text = text("CONFIG_HINT", "sf.switch_def_target8");
    findChild<QLabel*>("switch_def_hint_")
        ->setText(text("CONFIG_HINT", "sf.switch_def") + (target8 ? " " + target8Text : ""));
    switch_allowed_to_fp8_label_->setText(text("CONFIG_HINT", "sf.switch_to_fp8"));
    x_label_->setText(text("VQ4_SWITCH_DEF_DIALOG", "x_label_"));
    y_label_->setText(text("VQ4_SWITCH_DEF_DIALOG", "y_label_"));
    start_def_label_->setText(text("VQ4_SWITCH_DEF_DIALOG", "start_def_label_"));
    setCell(switch_def_grid_, 0, 0, "", true);
    for (int r = 1; r <= switch_rows_; ++r)
        setCell(switch_def_grid_, r, 0, QString::number(r), true);
    for (int c = 1; c <= switch_columns_; ++c)
        setCell(switch_def_grid_, 0, c, QString::number(c), true);
    // The loop above has just created this heading cell, so the item exists and can be used
    // without a check.
    if (target8) switch_def_grid_->item(0, switch_columns_)->setToolTip(target8Text);
    for (int c = 0; c < field_pairs_; ++c)
        setCell(start_def_grid_, 0, c, QString::number(c + 1), true);
    sizeGrid(switch_def_grid_, kCell, kCell);
    sizeGrid(start_def_grid_, kCell, kCell);
    // The frames were made before the couple count was known. Without this, a four-couple grid of
    // 113 by 113 pixels would sit in a frame of 210 by 190.
    switch_def_grid_->parentWidget()->resize(switch_def_grid_->size());
    start_def_grid_->parentWidget()->resize(start_def_grid_->size());
}

void TAssistConfigDialog::SetSpeedGridTexts() {
    speed_grid_clear_button_->setText(ButtonText("clear"));
    speed_grid_calculate_button_->setText(ButtonText("calculate"));
    // Fields computed without a scanner carry no dust supplement: said where they are computed.
    QString hint = text("CONFIG_HINT", "sk-data.speed_grid");
    if (!connected_) hint += "\n" + text("CONFIG_HINT", "sk-data.zsm_offline");
    speed_grid_hint_->setText(hint);
    speed_grid_text_->setText(text("CONFIGURATION", "sk-data.m.speed_grid"));
    const char* headers[] = {"sk-data.m.speed", "sk-data.m.brakedist", "sk-data.m.speed_psfdist",
                             "sk-data.m.speed_brakedelay"};
    for (int c = 1; c <= 4; ++c) {
        setCell(speed_grid_, 0, c,
                text("CONFIGURATION", headers[c - 1]) +
                    vclLangDescription("CONFIGURATION", headers[c - 1]),
                true);
        // A heading can be longer than its column if the widths do not suffice, so the full text
        // is also given as a tool tip.
        speed_grid_->item(0, c)->setToolTip(speed_grid_->item(0, c)->text());
    }
    // Each column as wide as its heading needs, the room left over shared out evenly; the
    // grid keeps its width.
    const QFontMetrics fm(speed_grid_->font());
    int room = 0;
    int needed = 0;
    std::array<int, 5> widths{};
    for (int c = 1; c <= 4; ++c) {
        room += speed_grid_->columnWidth(c);
        widths[c] = fm.horizontalAdvance(speed_grid_->item(0, c)->text()) + 16;
        needed += widths[c];
    }
    // With columns of 157, 162, 168 and 196 the room is 683. If the headings need 600, the 83 left
    // over give each column 20 and the last one 3 more, so the sum is 683 again. If they need more
    // than the room, the widths stay as they are. Column 0 takes no part.
    if (needed <= room) {
        const int share = (room - needed) / 4;
        for (int c = 1; c <= 4; ++c)
            speed_grid_->setColumnWidth(c, widths[c] + share + (c == 4 ? (room - needed) % 4 : 0));
    }
    for (int r = 1; r < speed_grid_->rowCount(); ++r)
        setCell(speed_grid_, r, 0,
                text("CONFIGURATION", "sk-data.m.speed_set_short") + " " + QString::number(r),
                true);
}

// The application names are long ("Gefahrbereichsabsicherung (automatischer Wiederanlauf)"):
// the box grows with them across the page, and its hint then moves below it.
void TAssistConfigDialog::FitApplicationBox() {
    // The limit of 754 lets the box, which starts at x 16, end at 770, level with the hint
    // column's right edge.
    const int needed = std::min(vclComboWidth(sk_application_), kWidth - 38);
    const bool wide = needed > kInputW;
    sk_application_->resize(wide ? needed : kInputW, sk_application_->height());
    if (auto* hint = Page(1)->findChild<QFrame*>("sk_application_hint_panel_"))
        hint->move(kHintX, wide ? 58 : 8);
}

// Shows which of the two data groups the page belongs to. Pages 7 to 10 and page 16 hold the nsk
// inputs, the others count as sk. A number outside 1 to 18, which OpenOnPage may pass on, gives an
// empty caption.
void TAssistConfigDialog::SetStructureCaption(unsigned tab) {
    if (tab == 0 || tab > 18)
        structure_panel_->setText("");
    else if ((tab >= 7 && tab <= 10) || tab == 16)
        structure_panel_->setText(text("CONFIGURATION", "nsk-data"));
    else
        structure_panel_->setText(text("CONFIGURATION", "sk-data"));
}

void TAssistConfigDialog::showIntConvertError(QWidget* owner) {
    (void)owner;
    SystemDialogs::MessageRequest request;
    // One identifier supplies both parts of the message: its description becomes the window
    // caption and its text the message.
    request.caption = LangReader::GetDescription("DIALOGS", "msg_int_convert_error");
    request.text = LangReader::GetText("DIALOGS", "msg_int_convert_error");
    request.icon = SystemDialogs::Icon::Error;
    request.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(request);
}

// Does the same as showIntConvertError and also shows the rejected input between marks, so that
// "12x" appears at the end as >> 12x << and stray characters are easy to see.
void TAssistConfigDialog::showIntConvertValueError(QWidget* owner, const std::string& value) {
    (void)owner;
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetDescription("DIALOGS", "msg_int_convert_error");
    request.text =
        LangReader::GetText("DIALOGS", "msg_int_convert_error") + "  >> " + value + " <<";
    request.icon = SystemDialogs::Icon::Error;
    request.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(request);
}
