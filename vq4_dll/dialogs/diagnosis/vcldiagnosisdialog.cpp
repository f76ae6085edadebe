/*
 * Shows name and value pairs in a two-column list, with buttons to reload, save, print and run an
 * action. The dialog does no diagnosis work itself: those buttons pass their requests to viewer_,
 * while rows come in through SetRows, which keeps them in rows_ and rebuilds the list. Save and
 * print first ask for a file or printer through VclDiagnosisReport and show an error box when
 * something throws.
 */
#include "dialogs/diagnosis/vcldiagnosisdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPrinter>
#include <QVBoxLayout>
#include <sstream>

#include "dialogs/diagnosis/vcldiagnosisreport.h"
#include "dialogs/diagnosis/vcldiagnosisviewer.h"
#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vclprintchoice.h"
#include "dialogs/system/vcltext.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "DIAGNOSIS_DIALOG";
}  // namespace

TDiagnosisDialog::TDiagnosisDialog(QWidget* owner, VqDgnDiagnosisViewer* viewer)
    : VclDialogBase(owner, "src\\vcldiagnosisdialog.cpp",
                    Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMinMaxButtonsHint),
      viewer_(viewer) {
    setObjectName("DiagnosisDialog");
    resize(642, 484);

    list_panel_ = new QFrame(this);
    list_panel_->setObjectName("list_panel_");
    list_panel_->setAutoFillBackground(true);
    list_panel_->setBackgroundRole(QPalette::Base);
    list_view_ = new QTreeWidget(list_panel_);
    list_view_->setObjectName("list_view_");
    list_view_->setColumnCount(2);
    list_view_->setRootIsDecorated(false);
    list_view_->setUniformRowHeights(true);
    list_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_view_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_view_->header()->setStretchLastSection(true);
    auto* panelLayout = new QVBoxLayout(list_panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(list_view_);

    ok_button_ = vclRowButton(this, "ok_button_");
    action_button_ = vclRowButton(this, "action_button_");
    reload_button_ = vclRowButton(this, "reload_button_");
    save_button_ = vclRowButton(this, "save_button_");
    print_button_ = vclRowButton(this, "print_button_");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_button_);
    buttons->addStretch(1);
    buttons->addWidget(action_button_);
    buttons->addWidget(reload_button_);
    buttons->addWidget(save_button_);
    buttons->addWidget(print_button_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(list_panel_, 1);
    layout->addLayout(buttons);

    setWindowTitle(vclLangHeadline(kSection));
    ok_button_->setText(ButtonText("close"));
    reload_button_->setText(ButtonText("reload"));
    save_button_->setText(ButtonText("save"));
    print_button_->setText(ButtonText("print"));
    action_button_->setText(vclLangText(kSection, "action_button"));
    list_view_->setHeaderLabels(
        {vclLangText(kSection, "list_headline_1"), vclLangText(kSection, "list_headline_2")});
    // There are no rows to save or print yet. SetRows leaves the state of both buttons alone, so
    // filling the list does not enable them by itself.
    save_button_->setEnabled(false);
    print_button_->setEnabled(false);
    // Decided once, from the callback the viewer holds at construction; a null viewer also hides
    // the button.
    action_button_->setVisible(viewer_ && viewer_->GetActionCallback() != nullptr);

    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    // Reload and action have no catch of their own, so on a click an exception from the viewer
    // goes out to Handle.
    connect(reload_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { reload_button_Click(); }); });
    connect(save_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { save_button_Click(); }); });
    connect(print_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { print_button_Click(); }); });
    connect(action_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { action_button_Click(); }); });
}

TDiagnosisDialog::~TDiagnosisDialog() = default;

// rows_ and the visible list change together, so GetRows matches what is shown. Painting is held
// back while the old items are deleted and the new ones added in one call, after which the tree
// owns them. An empty vector simply clears the list.
void TDiagnosisDialog::SetRows(std::vector<Row> rows) {
    rows_ = std::move(rows);
    list_view_->setUpdatesEnabled(false);
    list_view_->clear();
    QList<QTreeWidgetItem*> items;
    for (const Row& row : rows_) {
        auto* item =
            new QTreeWidgetItem(QStringList{vclFromCp1252(row.first), vclFromCp1252(row.second)});
        // A column too narrow for its text elides it: the whole text is then the tool tip.
        for (int column = 0; column < item->columnCount(); ++column)
            item->setToolTip(column, item->text(column));
        items.append(item);
    }
    list_view_->addTopLevelItems(items);
    list_view_->setUpdatesEnabled(true);
    list_view_->resizeColumnToContents(0);
}

// The rows go before the base class closes the dialog, so GetRows is already empty afterwards; a
// caller who still needs them has to copy them earlier.
void TDiagnosisDialog::done(int result) {
    SetRows({});
    VclDialogBase::done(result);
}

void TDiagnosisDialog::ok_button_Click() {
    accept();
}

void TDiagnosisDialog::reload_button_Click() {
    viewer_->LoadDiagnosis();
}

// A cancelled printer choice returns without a message. TellPrinted is reached only when Print did
// not throw, so the user gets either that or the error box.
void TDiagnosisDialog::print_button_Click() {
    QPrinter printer(QPrinter::HighResolution);
    if (!VclDiagnosisReport::choosePrinter(printer, this)) return;
    try {
        viewer_->Print(printer);
        VclPrintChoice::TellPrinted(printer);
    } catch (...) {
        SystemDialogs::MessageRequest box;
        box.caption = vclToCp1252(windowTitle());
        box.text = vclToCp1252(vclLangText(kSection, "msg_error_diag_print"));
        box.icon = SystemDialogs::Icon::Error;
        SystemDialogs::ShowMessage(box);
    }
}

void TDiagnosisDialog::action_button_Click() {
    // The callback is fetched anew for each click and tested, since it may be empty by now.
    if (auto action = viewer_->GetActionCallback()) action();
}

// The viewer's last path is where the file dialog starts. An empty file name means that the user
// cancelled, and nothing is stored.
void TDiagnosisDialog::save_button_Click() {
    try {
        std::ostringstream last;
        viewer_->GetLastPath(last);
        const std::string file = VclDiagnosisReport::AskSaveFile(last.str());
        if (!file.empty()) viewer_->StoreToFile(file);
    } catch (...) {
        SystemDialogs::MessageRequest box;
        box.caption = vclToCp1252(windowTitle());
        box.text = vclToCp1252(vclLangText(kSection, "msg_error_diag_store_to_file"));
        box.icon = SystemDialogs::Icon::Error;
        SystemDialogs::ShowMessage(box);
    }
}
