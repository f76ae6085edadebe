/*
 * Collects what to do with unsaved changes and packs the answer into one byte. The setters of the
 * class prepare message, ticks and enabled boxes before the question is shown; a tick box click
 * then decides whether the vote-out box is offered. OK turns the ticks into a result code, while
 * the reject and cancel buttons store fixed codes. Each of the three stores its code before it
 * closes the dialog.
 */
#include "dialogs/system/vclnotsaveddialog.h"

#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vcltext.h"

namespace {
const char* const kSection = "NOT_SAVED_DIALOG";

// The new widget belongs to its parent, which deletes it; W must be constructible from a parent
// pointer alone.
template <class W>
W* place(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}
}  // namespace

TNotSavedDialog::TNotSavedDialog(QWidget* owner)
    : VclDialogBase(owner, "src\\vclnotsaveddialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("NotSavedDialog");
    setFixedSize(553, 217);

    message_panel_ = place<QFrame>(this, "message_panel_", 20, 25, 518, 43);
    message_label_ =
        vclPanelLabel(message_panel_, "message_label_", Qt::AlignLeft | Qt::AlignVCenter);
    question_panel_ = place<QFrame>(this, "question_panel_", 20, 0, 131, 23);
    question_label_ =
        vclPanelLabel(question_panel_, "question_label_", Qt::AlignLeft | Qt::AlignVCenter);
    // The label is hidden but still exists, so SetAllTexts can fill it like the others.
    question_label_->setVisible(false);

    transfer_checkBox_ = place<QCheckBox>(this, "transfer_checkBox_", 20, 75, 533, 25);
    save_checkBox_ = place<QCheckBox>(this, "save_checkBox_", 20, 110, 533, 25);
    ok_button_ = place<QPushButton>(this, "ok_button_", 20, 158, 109, 28);
    reject_button_ = place<QPushButton>(this, "reject_button_", 223, 158, 109, 28);
    cancel_button_ = place<QPushButton>(this, "cancel_button_", 426, 158, 109, 28);
    voteOut_checkBox_ = place<QCheckBox>(this, "voteOut_checkBox_", 20, 190, 533, 25);

    SetAllTexts();
    SetVoteOutVisible(false);
    SetVoteOutChecked(false);

    // Qt emits clicked for the operator's clicks, not for setChecked, so ticks preset through the
    // setters leave the vote-out box hidden.
    for (QCheckBox* box : {transfer_checkBox_, save_checkBox_})
        connect(box, &QCheckBox::clicked, this, [this] { Handle([this] { checkBox_Click(); }); });
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(reject_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { reject_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
}

TNotSavedDialog::~TNotSavedDialog() = default;

void TNotSavedDialog::SetAllTexts() {
    setWindowTitle(vclLangHeadline(kSection));
    transfer_checkBox_->setText(vclLangText(kSection, "transfer_selection"));
    save_checkBox_->setText(vclLangText(kSection, "save_selection"));
    voteOut_checkBox_->setText(vclLangText(kSection, "vote_out_notSavedDialog"));
    question_label_->setText(vclLangText(kSection, "question"));
    ok_button_->setText(ButtonText("ok"));
    cancel_button_->setText(ButtonText("cancel"));
    reject_button_->setText(ButtonText("reject"));
}

void TNotSavedDialog::SetMessage(const std::string& id) {
    message_label_->setText(vclLangText(kSection, id));
}

void TNotSavedDialog::ok_button_Click() {
    // Only the ticks count, not whether a box could be changed.
    const bool transfer = transfer_checkBox_->isChecked();
    const bool save = save_checkBox_->isChecked();
    // OK with neither box ticked gives 1, which stays distinct from the 0 of Cancel.
    uint8_t result = NotSavedOk;
    if (transfer && save)
        result = NotSavedTransferAndSave;
    else if (transfer)
        result = NotSavedTransfer;
    else if (save)
        result = NotSavedSave;
    // The flag is the top bit and the codes stay below it, so both fit one byte: transfer and save
    // with vote-out give 4 | 0x80 = 0x84. A caller must mask the bit off before comparing codes.
    if (voteOut_checkBox_->isChecked()) result |= NotSavedVoteOut;
    result_ = result;
    accept();
}

// A ticked vote-out box is not added here; only OK carries the flag.
void TNotSavedDialog::reject_button_Click() {
    result_ = NotSavedReject;
    accept();
}

void TNotSavedDialog::cancel_button_Click() {
    result_ = NotSavedCancel;
    reject();
}

void TNotSavedDialog::checkBox_Click() {
    // "Do not ask again" is offered only once the operator has declined a possible action.
    const bool declined = (transfer_checkBox_->isEnabled() && !transfer_checkBox_->isChecked()) ||
                          (save_checkBox_->isEnabled() && !save_checkBox_->isChecked());
    // With transfer enabled but unticked and save disabled, the box appears; a disabled box does
    // not count as declined.
    SetVoteOutVisible(declined);
    // Hiding a box keeps its tick, and ok_button_Click reads the tick without looking at
    // visibility, so it is cleared here.
    if (!declined) SetVoteOutChecked(false);
}
