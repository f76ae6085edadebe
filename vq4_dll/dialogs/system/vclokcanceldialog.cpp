/*
 * Shows a message line and a question line with two buttons, and keeps which one was pressed. The
 * caller picks both lines by identifier through SetMessage and SetQuestion, then reads GetResult
 * after the dialog has ended. A click passes through Handle to its method, which stores the answer
 * before closing.
 */
#include "dialogs/system/vclokcanceldialog.h"

#include "dialogs/system/vclcontrol.h"
#include "dialogs/system/vcltext.h"

namespace {
const char* const kSection = "OK_CANCEL_DIALOG";
}  // namespace

TOkCancelDialog::TOkCancelDialog(QWidget* owner)
    : VclDialogBase(owner, "src\\vclokcanceldialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("OkCancelDialog");
    setFixedSize(558, 148);

    // Each panel is a child of the dialog, so Qt deletes it along with the window.
    message_panel_ = new QFrame(this);
    message_panel_->setObjectName("message_panel_");
    message_panel_->setGeometry(20, 12, 523, 43);
    message_label_ =
        vclPanelLabel(message_panel_, "message_label_", Qt::AlignLeft | Qt::AlignVCenter);

    question_panel_ = new QFrame(this);
    question_panel_->setObjectName("question_panel_");
    question_panel_->setGeometry(20, 58, 523, 43);
    question_label_ =
        vclPanelLabel(question_panel_, "question_label_", Qt::AlignLeft | Qt::AlignVCenter);

    ok_button_ = new QPushButton(this);
    ok_button_->setObjectName("ok_button_");
    ok_button_->setGeometry(20, 108, 109, 28);
    cancel_button_ = new QPushButton(this);
    cancel_button_->setObjectName("cancel_button_");
    cancel_button_->setGeometry(426, 108, 109, 28);

    setWindowTitle(vclLangHeadline(kSection));
    // Every text of the window ends in a yes-or-no question: the buttons answer it.
    ok_button_->setText(ButtonText("yes"));
    cancel_button_->setText(ButtonText("no"));

    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
}

TOkCancelDialog::~TOkCancelDialog() = default;

// The constructor gives neither line a text, so the caller sets both before each question;
// changing them leaves the stored result alone.
void TOkCancelDialog::SetMessage(const std::string& id) {
    message_label_->setText(vclLangText(kSection, id));
}

void TOkCancelDialog::SetQuestion(const std::string& id) {
    question_label_->setText(vclLangText(kSection, id));
}

void TOkCancelDialog::ok_button_Click() {
    result_ = OkCancelOk;
    accept();
}

// Escape arrives here as well, so it counts as "no".
void TOkCancelDialog::cancel_button_Click() {
    result_ = OkCancelCancel;
    reject();
}
