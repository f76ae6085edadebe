/*
 * Asks for a new password twice and keeps the pair for the caller when both entries agree. Input
 * opens in steps: enough characters in the first field open the second, and enough in the second
 * enable OK if the right to change passwords is held. OK checks the right and the length again,
 * moves the texts into the stored strings and empties both fields before it compares. The caller
 * reads the pair and the result after the window has closed and before the object is destroyed,
 * since destruction, like cancelling, wipes them.
 */
#include "dialogs/authority/vclpassworddialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include "authority/ath_interface.h"
#include "authority/ath_secret.h"
#include "dialogs/authority/vclpasswordkeys.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"

namespace {

const char* const kSection = "PASSWORD_DIALOG";

// Asked both when OK would be enabled and again when it is pressed, because the answer can change
// while the window is open.
bool changeAllowed() {
    try {
        return AthInterface::IsActionAllowed("CHANGE_PASSWORD");
    } catch (...) {
        return false;  // without an authority module nobody holds the right
    }
}

}  // namespace

TPasswordDialog::TPasswordDialog(QWidget* owner, const QStringList& levelNames, int32_t minLength,
                                 int32_t maxLength)
    : VclDialogBase(owner, "src\\vclpassworddialog.cpp",
                    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      maxLength_(maxLength),
      minLength_(minLength),
      levelNames_(levelNames) {
    setObjectName("PasswordDialog");
    setFixedSize(384, 241);

    pw_selection_label_ = new QLabel(this);
    pw_selection_label_->setObjectName("pw_selection_label_");
    pw_selection_label_->setGeometry(16, 20, 170, 20);
    pw_selection_box_ = new QComboBox(this);
    pw_selection_box_->setObjectName("pw_selection_box_");
    pw_selection_box_->setGeometry(196, 16, 172, 26);

    new_password_label_ = new QLabel(this);
    new_password_label_->setObjectName("new_password_label_");
    new_password_label_->setGeometry(16, 64, 170, 20);
    new_password_edit_ = new QLineEdit(this);
    new_password_edit_->setObjectName("new_password_edit_");
    new_password_edit_->setGeometry(196, 60, 172, 26);

    repeat_password_label_ = new QLabel(this);
    repeat_password_label_->setObjectName("repeat_password_label_");
    repeat_password_label_->setGeometry(16, 104, 170, 20);
    repeat_password_edit_ = new QLineEdit(this);
    repeat_password_edit_->setObjectName("repeat_password_edit_");
    repeat_password_edit_->setGeometry(196, 100, 172, 26);

    for (QLineEdit* edit : {new_password_edit_, repeat_password_edit_}) {
        vclMaskPasswordEdit(edit, maxLength_);
        edit->installEventFilter(this);
    }
    new_password_label_->setBuddy(new_password_edit_);
    repeat_password_label_->setBuddy(repeat_password_edit_);
    pw_selection_label_->setBuddy(pw_selection_box_);

    // What the scanner takes as a password, as the super-password window says it too.
    length_label_ = new QLabel(this);
    length_label_->setObjectName("length_label_");
    length_label_->setGeometry(16, 138, 352, 40);
    length_label_->setWordWrap(true);
    length_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ok_button_ = new QPushButton(this);
    ok_button_->setObjectName("ok_button_");
    ok_button_->setGeometry(16, 197, 109, 28);
    cancel_button_ = new QPushButton(this);
    cancel_button_->setObjectName("cancel_button_");
    cancel_button_->setGeometry(259, 197, 109, 28);
    // Enter in the edits is the key filter's; no button takes it as the default.
    ok_button_->setAutoDefault(false);
    cancel_button_->setAutoDefault(false);

    setWindowTitle(vclLangHeadline(kSection));
    cancel_button_->setText(ButtonText("cancel"));
    ok_button_->setText(ButtonText("ok"));
    new_password_label_->setText(vclLangText(kSection, "new_password_label_"));
    repeat_password_label_->setText(vclLangText(kSection, "repeat_password_label_"));
    pw_selection_label_->setText(vclLangText(kSection, "pw_selection_label_"));
    // The first arg fills the lowest-numbered marker in the text and the second the next, so the
    // translated text must give the minimum the lower number.
    length_label_->setText(vclLangText(kSection, "length_label_").arg(minLength_).arg(maxLength_));

    // With a minimum of 0 an empty password is long enough, and since no text change would come to
    // open the fields, they start open.
    const bool locked = minLength_ > 0;
    repeat_password_label_->setEnabled(!locked);
    repeat_password_edit_->setEnabled(!locked);
    ok_button_->setEnabled(!locked);

    // Without level names the choice is hidden and GetSelectedLevelName answers an empty string.
    if (!levelNames_.isEmpty()) {
        pw_selection_box_->addItems(levelNames_);
        pw_selection_box_->setCurrentIndex(0);
    }
    pw_selection_label_->setVisible(!levelNames_.isEmpty());
    pw_selection_box_->setVisible(!levelNames_.isEmpty());

    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
    connect(new_password_edit_, &QLineEdit::textChanged, this,
            [this] { Handle([this] { new_password_edit_Change(); }); });
    connect(repeat_password_edit_, &QLineEdit::textChanged, this,
            [this] { Handle([this] { repeat_password_edit_Change(); }); });
}

TPasswordDialog::~TPasswordDialog() {
    result_ = 0;
    WipePasswords();
    vclWipePasswordEdit(new_password_edit_);
    vclWipePasswordEdit(repeat_password_edit_);
}

uint8_t TPasswordDialog::GetPasswords(std::string& newPassword,
                                      std::string& repeatedPassword) const {
    // Copies leave the object here; the dialog's wiping does not reach them, so the caller has to
    // wipe its own. They are a confirmed pair only with the result 1.
    newPassword = newPassword_;
    repeatedPassword = repeatedPassword_;
    return result_;
}

QString TPasswordDialog::GetSelectedLevelName() const {
    if (levelNames_.isEmpty()) return {};
    const int index = pw_selection_box_->currentIndex();
    if (index < 0 || index >= levelNames_.size()) return {};
    return levelNames_.at(index);
}

void TPasswordDialog::WipePasswords() {
    AthSecret::Wipe(newPassword_);
    AthSecret::Wipe(repeatedPassword_);
}

// Each show starts with empty fields and the focus in the first one.
void TPasswordDialog::showEvent(QShowEvent* event) {
    VclDialogBase::showEvent(event);
    Handle([this] { FormActivate(); });
}

// Also the way back after a refused entry: both fields are emptied, so the operator types the pair
// anew.
void TPasswordDialog::FormActivate() {
    vclWipePasswordEdit(new_password_edit_);
    vclWipePasswordEdit(repeat_password_edit_);
    if (new_password_edit_->isEnabled()) new_password_edit_->setFocus();
}

void TPasswordDialog::ShowBox(const char* messageId, bool error) {
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetHeadline(kSection);
    request.text = LangReader::GetText(kSection, messageId);
    request.icon = error ? SystemDialogs::Icon::Error : SystemDialogs::Icon::Warning;
    SystemDialogs::ShowMessage(request);
}

void TPasswordDialog::ok_button_Click() {
    // The level may have fallen while the window was open (another scanner on the line sets it
    // back): then no password is kept for the caller to write.
    if (!changeAllowed()) {
        ShowBox("msg_no_right_password", false);
        cancel_button_Click();
        return;
    }
    result_ = 0;
    // Nothing from an earlier attempt may remain, since a too short entry returns without storing
    // a new pair.
    WipePasswords();
    QString typedNew = new_password_edit_->text();
    QString typedRepeat = repeat_password_edit_->text();
    // Measured on the typed text before conversion. OK can be enabled with a short entry: with a
    // minimum of 4, typing abcd twice and then deleting one character in the first field closes
    // the second but leaves OK as it was, and this check turns the entry down.
    const bool tooShort = typedNew.size() < minLength_;
    if (!tooShort) {
        newPassword_ = vclToCp1252(typedNew);
        repeatedPassword_ = vclToCp1252(typedRepeat);
    }
    // The typed texts share the edits' buffers: both are overwritten, then the edits emptied.
    vclWipeText(typedNew);
    vclWipeText(typedRepeat);
    vclWipePasswordEdit(new_password_edit_);
    vclWipePasswordEdit(repeat_password_edit_);
    if (tooShort) {
        ShowBox("msg_password_to_small", false);
        FormActivate();
        return;
    }
    // Only the first text was measured; equality gives the second the same length.
    if (newPassword_ == repeatedPassword_) {
        result_ = 1;
        accept();
        return;
    }
    // Wiped before the message box, so the rejected pair is not held while the box waits.
    WipePasswords();
    ShowBox("msg_not_same_password", true);
    FormActivate();
}

void TPasswordDialog::cancel_button_Click() {
    result_ = 0;
    WipePasswords();
    vclWipePasswordEdit(new_password_edit_);
    vclWipePasswordEdit(repeat_password_edit_);
    reject();
}

// Opens the second field from the minimum on: with 4, the fourth character opens it and deleting
// back to three closes it.
void TPasswordDialog::new_password_edit_Change() {
    const bool enough = new_password_edit_->text().size() >= minLength_;
    repeat_password_label_->setEnabled(enough);
    repeat_password_edit_->setEnabled(enough);
}

void TPasswordDialog::repeat_password_edit_Change() {
    if (repeat_password_edit_->text().size() >= minLength_) {
        // The right is asked at each change that leaves enough characters, so an operator who
        // loses it while typing finds OK disabled at the next one.
        ok_button_->setEnabled(changeAllowed());
        return;
    }
    ok_button_->setEnabled(false);
    if (repeat_password_edit_->isEnabled()) repeat_password_edit_->setFocus();
}

// True means the key is used up and does not reach the edit; false lets the edit process it.
bool TPasswordDialog::password_edit_KeyPress(QLineEdit* edit, QKeyEvent* event) {
    switch (vclPasswordKey(event)) {
        case VclPasswordKey::Escape:
            cancel_button_Click();
            return true;
        case VclPasswordKey::Enter:
            // Enter in the first field goes on to the second while that is open; from the second,
            // or with it closed, Enter works as OK. The button's state is checked because a direct
            // call would pass over it.
            if (edit == new_password_edit_ && repeat_password_edit_->isEnabled())
                repeat_password_edit_->setFocus();
            else if (ok_button_->isEnabled())
                ok_button_Click();
            QApplication::beep();
            return true;
        case VclPasswordKey::PassOn:
            return false;
        case VclPasswordKey::Character:
            return vclFilterPasswordCharacter(edit, event, maxLength_);
    }
    return false;
}

bool TPasswordDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == new_password_edit_ || watched == repeat_password_edit_) &&
        event->type() == QEvent::KeyPress) {
        bool taken = false;
        Handle([&] {
            taken = password_edit_KeyPress(static_cast<QLineEdit*>(watched),
                                           static_cast<QKeyEvent*>(event));
        });
        return taken;
    }
    return VclDialogBase::eventFilter(watched, event);
}
