/*
 * Asks the operator to choose between reloading, transferring and staying, and keeps the answer as
 * a code for the caller. The constructor creates the controls, loads their texts and routes each
 * click through Handle to a click method, which stores the code and then ends the dialog. The code
 * outlives the question, so a dialog object used again needs ResetResult first.
 */
#include "dialogs/system/vclnotidenticdialog.h"

#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vcltext.h"

namespace {
const char* const kSection = "NOT_IDENTIC_DIALOG";

// Hands back two objects: the panel as return value and its label through the reference parameter.
QFrame* messagePanel(QWidget* parent, const char* name, int y, QLabel*& label,
                     const char* labelName) {
    auto* panel = vclControl<QFrame>(parent, name, 20, y, 523, 43);
    label = vclPanelLabel(panel, labelName, Qt::AlignLeft | Qt::AlignVCenter);
    return panel;
}

QPushButton* button(QWidget* parent, const char* name, int x) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setGeometry(x, 108, 109, 28);
    return b;
}
}  // namespace

TNotIdenticDialog::TNotIdenticDialog(QWidget* owner)
    : VclDialogBase(owner, "src\\vclnotidenticdialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("NotIdenticDialog");
    setFixedSize(558, 148);

    message_panel_ = messagePanel(this, "message_panel_", 12, message_label_, "message_label_");
    question_panel_ = messagePanel(this, "question_panel_", 58, question_label_, "question_label_");
    cancel_button_ = button(this, "cancel_button_", 18);
    transfer_button_ = button(this, "transfer_button_", 224);
    reload_button_ = button(this, "reload_button_", 430);

    // Has to follow the creation of the controls, because it writes through their pointers.
    SetAllTexts();

    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
    connect(transfer_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { transfer_button_Click(); }); });
    connect(reload_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { reload_button_Click(); }); });
}

TNotIdenticDialog::~TNotIdenticDialog() = default;

void TNotIdenticDialog::SetAllTexts() {
    setWindowTitle(vclLangHeadline(kSection));
    message_label_->setText(vclLangText(kSection, "message"));
    question_label_->setText(vclLangText(kSection, "question"));
    cancel_button_->setText(ButtonText("cancel"));
    reload_button_->setText(ButtonText("reload"));
    transfer_button_->setText(ButtonText("transfer"));
}

// Escape ends here too, through EscapePressed, so it gives the same answer as the button.
void TNotIdenticDialog::cancel_button_Click() {
    result_ = NotIdenticCancel;
    reject();
}

void TNotIdenticDialog::transfer_button_Click() {
    result_ = NotIdenticTransfer;
    accept();
}

// Transfer and reload both accept, so the accepted state alone does not tell them apart; the
// caller needs GetResult.
void TNotIdenticDialog::reload_button_Click() {
    result_ = NotIdenticReload;
    accept();
}
