/*
 * Runs the confirm-or-drop cycle of a form: showing clears confirmed_, OK sets it once
 * TakeValues() agrees, and Cancel clears it again before the form closes.
 */
#include "dialogs/system/vclvaluesdialog.h"

#include "dialogs/system/vclcontrol.h"

VclValuesDialog::VclValuesDialog(QWidget* owner, const char* source)
    : VclDialogBase(owner, source, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}

void VclValuesDialog::AddOkCancel(const QRect& ok, const QRect& cancel, bool okIsDefault) {
    ok_button_ = vclControl<QPushButton>(this, "ok_button_", ok.x(), ok.y(), ok.width(),
                                         ok.height());
    cancel_button_ = vclControl<QPushButton>(this, "cancel_button_", cancel.x(), cancel.y(),
                                             cancel.width(), cancel.height());
    // Qt makes push buttons in a dialog auto-default, so Return would press whichever has the
    // focus; switched off, Return needs an explicit default.
    for (QPushButton* b : {ok_button_, cancel_button_}) b->setAutoDefault(false);
    if (okIsDefault) ok_button_->setDefault(true);
    ok_button_->setText(ButtonText("ok"));
    cancel_button_->setText(ButtonText("cancel"));
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
}

void VclValuesDialog::FormActivate() {
    confirmed_ = 0;
}

void VclValuesDialog::ok_button_Click() {
    // A refusal leaves confirmed_ at 0 and the form open for correction.
    if (!TakeValues()) return;
    confirmed_ = 1;
    accept();
}

void VclValuesDialog::cancel_button_Click() {
    confirmed_ = 0;
    reject();
}

void VclValuesDialog::showEvent(QShowEvent* event) {
    // Clearing on showing rather than on closing lets the owner still read the result afterwards.
    FormActivate();
    VclDialogBase::showEvent(event);
}
