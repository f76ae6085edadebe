/*
 * Lets the operator pick an authority level and log in to it. The constructor builds the fields,
 * lists the levels and preselects the current one, with the password field closed until the
 * operator makes a choice. Choosing an entry empties the password and opens the field for every
 * entry but the first; Enter moves from the list to the open field and from there to OK. OK hands
 * level and password to the authority interface, which decides; the window closes on acceptance
 * and otherwise stays with a message. The password field is wiped on each of these ways, on
 * cancelling and on destruction.
 */
#include "dialogs/authority/vclauthoritydialog.h"

#include <QKeyEvent>
#include <algorithm>
#include <string>
#include <vector>

#include "authority/ath_control.h"
#include "authority/ath_interface.h"
#include "authority/ath_secret.h"
#include "dialogs/authority/vclpasswordkeys.h"
#include "dialogs/system/vclscreenfit.h"
#include "dialogs/system/vcltext.h"
#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"
#include "status/sts_vq4_info.h"

namespace {

const char* const kSection = "AUTHORITY_DIALOG";

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The scanner-connected flag of the status model; no model, no scanner.
bool ScannerConnected() {
    auto base = MscSingleInstance<StsInfoBase>::GetUser();
    auto* vq = dynamic_cast<StsVQInfo*>(base.Get());
    // Null for a status object of another type as well as for none; both count as not connected.
    if (!vq) return false;
    MscSingleInstance<StsVQInfo>::User status(vq);
    return status->IsConnected();
}

}  // namespace

TAuthorityDialog::TAuthorityDialog(QWidget* owner)
    : VclDialogBase(
          owner, "src\\vclauthoritydialog.cpp",
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName("AuthorityDialog");
    setFixedSize(331, 155);

    authority_label_ = new QLabel(this);
    authority_label_->setObjectName("authority_label_");
    authority_label_->move(15, 17);
    authority_combo_ = new QComboBox(this);
    authority_combo_->setObjectName("authority_combo_");
    authority_combo_->setGeometry(142, 10, 168, 24);
    authority_label_->setBuddy(authority_combo_);

    password_label_ = new QLabel(this);
    password_label_->setObjectName("password_label_");
    password_label_->move(15, 69);
    password_edit_ = new QLineEdit(this);
    password_edit_->setObjectName("password_edit_");
    password_edit_->setGeometry(142, 59, 168, 24);
    password_edit_->setMaxLength(8);
    // Masked with "*", never copied out, kept from input methods that remember text.
    password_edit_->setEchoMode(QLineEdit::Password);
    password_edit_->setStyleSheet("lineedit-password-character: 42");
    password_edit_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                        Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    password_edit_->setContextMenuPolicy(Qt::NoContextMenu);
    password_label_->setBuddy(password_edit_);

    ok_button_ = new QPushButton(this);
    ok_button_->setObjectName("ok_button_");
    ok_button_->setGeometry(17, 117, 109, 28);
    cancel_button_ = new QPushButton(this);
    cancel_button_->setObjectName("cancel_button_");
    cancel_button_->setGeometry(202, 117, 109, 28);
    // Enter in the fields is handled on its key-up; no button takes it as the default.
    ok_button_->setAutoDefault(false);
    cancel_button_->setAutoDefault(false);

    setWindowTitle(vclLangHeadline(kSection));
    ok_button_->setText(ButtonText("ok"));
    cancel_button_->setText(ButtonText("cancel"));
    authority_label_->setText(vclLangText(kSection, "authority_label_"));
    authority_combo_->setToolTip(vclLangText(kSection, "authority_combo_"));
    authority_label_->adjustSize();
    password_label_->setText(vclLangText(kSection, "password_label_"));
    password_label_->adjustSize();

    FillLevelList();
    // Finds the entry by its stored list index; selected_ keeps its initial 0 if no level equals
    // the current one, so the first entry is shown then.
    authority_combo_->setCurrentIndex(authority_combo_->findData(selected_));
    FitWidth();
    // The password field opens only when the operator chooses a level himself.
    password_edit_->setEnabled(false);
    password_label_->setEnabled(false);

    authority_combo_->installEventFilter(this);
    password_edit_->installEventFilter(this);
    connect(ok_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { ok_button_Click(); }); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { Handle([this] { cancel_button_Click(); }); });
    // activated reports the operator's own choice, not setCurrentIndex, so the preselection above
    // leaves the password field closed.
    connect(authority_combo_, &QComboBox::activated, this,
            [this] { Handle([this] { authority_combo_Change(); }); });
}

TAuthorityDialog::~TAuthorityDialog() {
    // The child widgets are still alive here; the QWidget base destroys them afterwards.
    ClearPassword();
}

void TAuthorityDialog::FillLevelList() {
    try {
        const uint16_t count = AthInterface::GetNumberOfLevels();
        if (count == 0) return;
        const uint16_t current = AthInterface::GetCurrentLevel();
        const std::vector<AthControl::LevelItem> levels = AthControl::GetLevelList();
        for (int32_t i = 0; i < count; ++i) {
            const AthControl::LevelItem& item = levels.at(static_cast<size_t>(i));
            // The stored data is the position in the level list, not the level number; entries are
            // added in list order, so combo index and data agree.
            authority_combo_->addItem(vclFromCp1252(item.GetDisplayName()), i);
            if (item.GetLevel() == current) selected_ = i;
        }
    } catch (...) {
        // Without an authority interface the bare level numbers stand in; OK then fails.
        for (int32_t i = 0; i < 4; ++i) authority_combo_->addItem(QString::number(i), i);
    }
}

// The fields are as wide as the longest level name ("Production [maker only]"), the window as
// wide as they need; never narrower than designed.
void TAuthorityDialog::FitWidth() {
    // Labels wider than designed push the fields right. A label of 140 pixels gives left 165; with
    // a field of 168 the window becomes 165 + 168 + 21 = 354 wide and Cancel moves to 354 - 20 -
    // 109 = 225. The designed 142 and 168 give back 331 and 202.
    const int left = std::max({142, authority_label_->width() + 25, password_label_->width() + 25});
    const int field = std::max(168, vclComboWidth(authority_combo_));
    authority_combo_->setGeometry(left, 10, field, 24);
    password_edit_->setGeometry(left, 59, field, 24);
    const int width = std::max(331, left + field + 21);
    cancel_button_->move(width - 20 - cancel_button_->width(), cancel_button_->y());
    setFixedSize(width, height());
}

void TAuthorityDialog::authority_combo_Change() {
    const QVariant data = authority_combo_->currentData();
    selected_ = data.isValid() ? data.toInt() : -1;
    // Only the first entry goes without a password; -1 for no entry closes the field too.
    const bool needsPassword = selected_ > 0;
    // A password typed for the former entry must not be sent for the new one.
    ClearPassword();
    password_edit_->setEnabled(needsPassword);
    password_label_->setEnabled(needsPassword);
}

void TAuthorityDialog::ClearPassword() {
    vclWipePasswordEdit(password_edit_);
}

void TAuthorityDialog::ShowError(const char* messageId) {
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetText(kSection, "msg_error_string");
    request.text = LangReader::GetText(kSection, messageId);
    request.icon = SystemDialogs::Icon::Error;
    request.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(request);
}

void TAuthorityDialog::ok_button_Click() {
    // selected_ stays 0 when the level list is empty, so the combo index is checked as well.
    if (selected_ == -1 || authority_combo_->currentIndex() < 0) {
        authority_combo_->setFocus();
        return;
    }
    int accepted = 0;
    std::string password;
    try {
        const bool push = ScannerConnected();
        QString typed = password_edit_->text();
        password = vclToCp1252(typed);
        // The QString copy is overwritten as soon as the converted one exists; password itself is
        // wiped after the call on both the normal and the exception way.
        vclWipeText(typed);
        // Read anew, so the level comes from the list as it is now; at() throws when the entry no
        // longer exists, which ends in the error message below.
        const std::vector<AthControl::LevelItem> levels = AthControl::GetLevelList();
        const uint16_t level =
            levels.at(static_cast<size_t>(authority_combo_->currentIndex())).GetLevel();
        accepted = AthInterface::SetNewAuthorityLevel(level, password, push);
    } catch (...) {
        AthSecret::Wipe(password);
        ClearPassword();
        ShowError("msg_cannot_set_authorit_level");
        return;
    }
    AthSecret::Wipe(password);
    ClearPassword();
    // Only 1 counts as accepted; another answer is shown as a wrong password and the window stays
    // open.
    if (accepted == 1) {
        accept();
        return;
    }
    ShowError("msg_invalid_password");
    if (password_edit_->isEnabled()) password_edit_->setFocus();
}

void TAuthorityDialog::cancel_button_Click() {
    ClearPassword();
    reject();
}

// A level without password is entered straight from the list; otherwise Enter leads to the
// password field first.
void TAuthorityDialog::authority_combo_KeyUp(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancel_button_Click();
    } else if (IsEnter(event)) {
        if (password_edit_->isEnabled())
            password_edit_->setFocus();
        else
            ok_button_Click();
    }
}

void TAuthorityDialog::password_edit_KeyUp(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        cancel_button_Click();
    else if (IsEnter(event))
        ok_button_Click();
}

bool TAuthorityDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool field = watched == authority_combo_ || watched == password_edit_;
    // Each key press in a field sets or clears the mark, so another key pressed after Enter drops
    // it.
    if (field && event->type() == QEvent::KeyPress)
        keyDownOn_ = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape ||
                             IsEnter(static_cast<QKeyEvent*>(event))
                         ? watched
                         : nullptr;
    if (field && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a key pressed in this field counts: the Enter that closed a message box
        // comes up here without having gone down here.
        const bool ownKey = keyDownOn_ == watched;
        keyDownOn_ = nullptr;
        // Auto-repeat releases of a held key are not acted on; the repeated press sets the mark
        // again, so the final release still counts.
        if (!key->isAutoRepeat() && ownKey) {
            Handle([&] {
                if (watched == authority_combo_)
                    authority_combo_KeyUp(key);
                else
                    password_edit_KeyUp(key);
            });
            return true;
        }
    }
    return VclDialogBase::eventFilter(watched, event);
}
